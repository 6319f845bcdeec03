#pragma once
// The UDP link under a session: a thin owner of one ENet host and its peers, with ENet kept out of
// every header. Channel 0 is reliable and ordered, channel 1 unreliable and sequenced. Peers are
// named by a serial number that is never reused, so a late word about a gone peer finds nothing.
// Both ends cap packet size and waiting data alike, so neither can be made to allocate at will.
// A link is judged alive by whether anything is heard from the peer, not by how long one lost
// command has waited for its acknowledgement: over a lossy line the latter grows by doubling while
// the peer goes on talking.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

constexpr uint8_t k_ReliableChannel = 0;
constexpr uint8_t k_UnreliableChannel = 1;

struct LinkEvent {
    enum class Kind : uint8_t { Connected, Disconnected, Packet };
    Kind kind = Kind::Packet;
    uint32_t peer = 0;
    uint8_t channel = 0;
    std::vector<uint8_t> data;
};

class EnetLink {
public:
    // A host that accepts up to `maxPeers` links on the address and port (0: any free port).
    static std::unique_ptr<EnetLink> Listen(std::string_view address, uint16_t port, int maxPeers, std::string& error);
    // A host with one outgoing link, the first attempt under way.
    static std::unique_ptr<EnetLink> Connect(std::string_view address, uint16_t port, std::string& error);

    ~EnetLink();
    EnetLink(const EnetLink&) = delete;
    EnetLink& operator=(const EnetLink&) = delete;

    uint16_t Port() const { return m_Port; }
    // The serial of the outgoing link (clients).
    uint32_t ServerPeer() const { return m_ServerPeer; }
    // Drops the outgoing link and tries again; gives the new serial.
    uint32_t Reconnect();

    // Everything that has happened since the last poll, without waiting.
    std::vector<LinkEvent> Poll();
    bool Send(uint32_t peer, uint8_t channel, std::span<const uint8_t> data, bool fragmentUnreliable = false);
    // Sends what is queued now rather than at the next poll.
    void Flush();
    // Closes once what is queued for the peer has been delivered.
    void DisconnectLater(uint32_t peer);
    // Forgets the peer at once, telling it once without waiting.
    void DisconnectNow(uint32_t peer);
    // From now on the peer is dropped (a Disconnected event) once nothing has been heard from it for
    // this long; 0 leaves the peer to ENet's own defaults.
    void SetTimeout(uint32_t peer, uint32_t milliseconds);
    // Seconds; 0 for an unknown peer.
    double RoundTrip(uint32_t peer) const;
    bool Has(uint32_t peer) const { return m_Peers.count(peer) > 0; }
    int PeerCount() const { return static_cast<int>(m_Peers.size()); }
    // UDP payload sent and received by this host so far, in bytes.
    uint64_t BytesSent() const;
    uint64_t BytesReceived() const;

private:
    struct Host;
    struct Tracked {
        void* peer = nullptr;       // ENet owns the peers
        uint32_t silenceLimit = 0;  // ms without a word before the peer is dropped; 0 unwatched
        uint32_t heardAt = 0;       // ENet's clock, ms: the last datagram or event from the peer
    };
    explicit EnetLink(std::unique_ptr<Host> host);
    uint32_t Track(void* peer);
    // Marks as heard now every tracked peer a datagram came from during this poll.
    void StampHeard();
    void DropSilent(std::vector<LinkEvent>& events);

    std::unique_ptr<Host> m_Host;
    std::map<uint32_t, Tracked> m_Peers;  // by serial
    uint32_t m_NextSerial = 1;
    uint32_t m_ServerPeer = 0;
    uint16_t m_Port = 0;
    std::string m_Address;  // where the outgoing link goes
    uint16_t m_RemotePort = 0;
};

}  // namespace eng
