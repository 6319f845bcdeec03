#pragma once
// The client's room finder. Given one server address it asks every room of that address for its
// status, ranks the rooms that answered, and either only publishes the list (browsing, for the
// room board and the overlay) or connects to the rooms in turn until one lets the player in. One
// timed routine on real time does it all. An answer counts only when it comes from the very
// address and port its query went to, so nobody else can speak for a room.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include "engine/scene/Ref.h"

#include "engine/net/UdpSocket.h"
#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

namespace qm {

class ShardMatchmaker : public eng::Component {
public:
    enum class Phase : int32_t { Idle = 0, Querying = 1, Connecting = 2, Connected = 3, Failed = 4 };

    struct ShardInfo {
        static constexpr float k_NoPing = 9999.0f;  // ms, until the room answers

        int32_t shard = 0;
        uint16_t port = 0;  // game port
        int32_t players = 0;
        int32_t max = 0;
        float pingMs = k_NoPing;  // fastest answer, ms
        bool responded = false;
        bool Full() const { return players >= max; }
    };

    static constexpr std::string_view QueryTag = "QMQ";
    static constexpr std::string_view AnswerTag = "QMA";
    static constexpr int k_QueryPasses = 3;
    static constexpr double k_PassSeconds = 0.25;     // s of real time each query pass listens
    static constexpr double k_TailSeconds = 0.3;      // s listened after the last pass
    static constexpr double k_JoinSeconds = 12.0;     // s a room has to let the player in
    static constexpr float k_NeverBrowsed = -100.0f;  // s; a room board's first refresh is due at once
    static constexpr size_t k_DatagramBytes = 512;    // bytes read of one answer

    static ShardMatchmaker* Instance() { return s_Instance.Get(); }
    static void ForgetInstance() { s_Instance = nullptr; }

    // Queries the address's rooms and joins the best (preferredShard 0 or below) or only that one.
    void Join(std::string_view address, int32_t preferredShard = 0);
    // Queries only; nothing happens while connecting or connected.
    void Browse(std::string_view address);
    // Stops the routine; a connected phase stays connected until the client stops.
    void Cancel();
    // The client's session has stopped: a room joined here is left.
    void ClientStopped();

    // The rooms that answered and have room, most players first, then the fastest.
    static std::vector<ShardInfo> Rank(const std::vector<ShardInfo>& shards);

    Phase Current() const { return m_Current; }
    const std::string& Status() const { return m_Status; }
    const std::vector<ShardInfo>& Shards() const { return m_Shards; }
    bool HasJoined() const { return m_HasJoined; }
    const ShardInfo& Joined() const { return m_Joined; }
    bool Browsing() const { return m_Browsing; }
    float LastBrowseTime() const { return m_LastBrowseTime; }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    struct PendingQuery {
        size_t shardIndex = 0;
        double sentMs = 0;
        eng::UdpEndpoint to;
    };

    void Start(std::string address, int32_t preferredShard, bool connect);
    eng::Routine Run(std::string address, int32_t preferredShard, bool connect);
    eng::Routine ConnectInTurn(std::string address, std::string ip, std::vector<ShardInfo> candidates);
    // False when the routine has ended in failure.
    bool PrepareRooms(const std::string& address, std::string& ip, uint16_t& firstPort);
    void SendQueries();
    void Poll();
    void Accept(std::string_view text, const eng::UdpEndpoint& from);
    void Fail(std::string message);
    // The player is in a room the search did not find: it ends without joining.
    void EndElsewhere();
    void CloseSocket();
    double ElapsedMs() const;

    static inline eng::Ref<ShardMatchmaker> s_Instance{};

    Phase m_Current = Phase::Idle;
    std::string m_Status;
    bool m_HasJoined = false;
    ShardInfo m_Joined;
    std::vector<ShardInfo> m_Shards;
    std::vector<std::optional<uint16_t>> m_StatusPorts;  // per room; none past the last port
    std::map<int32_t, PendingQuery> m_Pending;
    double m_ClockStart = 0;  // s on the wall clock when the matchmaker was made
    eng::UdpSocket m_Udp;
    std::string m_Ip;
    int32_t m_Nonce = 0;  // the last nonce sent; never reset
    bool m_Browsing = false;
    float m_LastBrowseTime = k_NeverBrowsed;
};

}  // namespace qm
