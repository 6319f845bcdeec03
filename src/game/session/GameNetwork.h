#pragma once
// The session bootstrap. At start-up it decides the process's role (a dedicated server, a client
// that connects at once, a client that joins through the matchmaker, or a client that waits for
// the player to pick a room), sets up the network session, builds the payload a client joins with
// and judges every joining client on the server. It keeps the status line that the lobby's boards
// and the desktop overlay show. One scene singleton, on the network object beside the session, the
// matchmaker and the status responder.
//
// The join password lives in the player's own settings file, readable by its owner only; it never
// appears in the log, and the server compares it in fixed time.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/replication/NetSession.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"

namespace qm {

class NetSessionOwner;
class ShardMatchmaker;
class ShardStatusServer;

// Where an address leads: an IPv4 text and a port, or why not.
struct ResolvedAddress {
    std::string ip;
    uint16_t port = 0;
    std::string error;
    bool Ok() const { return error.empty(); }
};

class GameNetwork : public eng::Component {
public:
    static constexpr std::string_view ServerAddressKey = "quillmarch.serverAddress";
    static constexpr std::string_view PasswordKey = "quillmarch.password";
    static constexpr std::string_view k_DefaultJoinAddress = "127.0.0.1";
    static constexpr std::string_view k_AnyAddress = "0.0.0.0";
    static constexpr uint32_t k_ConnectAttemptMs = 1000;  // ms a client waits for each connection attempt
    static constexpr int k_ConnectAttempts = 8;           // attempts before a client gives up
    // Bytes of a client's protocol repeated in a version refusal; a refusal must stay short enough
    // to reach the client, whatever the client sent.
    static constexpr size_t k_MaxEchoedProtocolBytes = 64;

    static GameNetwork* Instance() { return s_Instance.Get(); }
    static void ForgetInstance() { s_Instance = nullptr; }

    // Set by the scene before the object is created; whatever is left empty is taken from the
    // network object itself.
    void SetParts(NetSessionOwner* manager, ShardMatchmaker* matchmaker, ShardStatusServer* statusServer);

    const std::string& Status() const { return m_Status; }
    const std::string& JoinError() const { return m_JoinError; }
    uint16_t Port() const { return m_Port; }
    int32_t ShardId() const { return m_ShardId; }
    int32_t MaxPlayers() const { return m_MaxPlayers; }
    // The network session; none before the object has been created.
    eng::NetSession* Session() const;

    // A session exists and is listening, as server, host or client.
    bool IsRunning() const;

    // The room server to look for rooms on: the "-matchmake" value, else the stored one, else the
    // configured one. Writing stores it at once.
    std::string ServerAddress() const;
    void SetServerAddress(std::string_view address);
    // The join password: the stored one, else the configured one. Writing stores it at once and
    // joins with it from then on.
    std::string Password() const;
    void SetPassword(std::string_view password);

    std::vector<uint8_t> Payload(std::string_view password) const;
    void SetTicket(std::string_view ticket);

    // Each starts a session in one role; false, changing nothing, while one is running.
    bool StartServer();
    // Port 0 means this process's own port.
    bool StartClient(std::string_view address, uint16_t port);
    bool StartHost();

    // A host, or a host followed by a colon and a port, as an IPv4 text and a port. Looking a name
    // up blocks for as long as the name service takes.
    static ResolvedAddress Resolve(std::string_view address, uint16_t defaultPort);

    // Joins room `shard` through the matchmaker, 0 meaning the best-ranked room.
    void JoinRoom(int32_t shard);
    void JoinLobby() { JoinRoom(0); }
    void BrowseRooms();
    void Leave();

    // The server's decision on a joining client, made at once.
    void Approve(const eng::ConnectionRequest& request, eng::ConnectionResponse& response);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    void ReadOptions();
    void ConfigureSession();
    void RefreshPayload();
    bool PasswordMatches(std::string_view received) const;

    void OnClientConnected(eng::ClientId client);
    void OnClientDisconnected(eng::ClientId client);
    void OnServerStopped(bool wasHost);
    void OnClientStopped(bool wasHost);
    void SetStatus(std::string status) { m_Status = std::move(status); }
    std::string PlayersStatus(int count) const;

    static inline eng::Ref<GameNetwork> s_Instance{};

    eng::Ref<NetSessionOwner> m_Manager;
    eng::Ref<ShardMatchmaker> m_Matchmaker;
    eng::Ref<ShardStatusServer> m_StatusServer;
    std::string m_JoinAddress{k_DefaultJoinAddress};
    std::string m_Status = "Offline";
    uint16_t m_Port = 0;
    int32_t m_ShardId = 0;
    int32_t m_MaxPlayers = 0;
    std::string m_ServerPassword;
    std::string m_Ticket;
    bool m_JoinPending = false;
    bool m_Serving = false;  // the session was last started as a server or host
    std::string m_JoinError;
    std::vector<eng::Subscription> m_Subscriptions;
};

}  // namespace qm
