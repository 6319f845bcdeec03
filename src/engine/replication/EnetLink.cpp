#include "engine/replication/EnetLink.h"

#include <enet/enet.h>
#include <enet/time.h>
#include <fmt/format.h>

#include <algorithm>
#include <array>
#include <limits>
#include <mutex>

#include "engine/replication/NetTypes.h"

namespace eng {

namespace {

constexpr size_t k_ChannelCount = 2;

// ENet starts every fresh peer at a half-second round trip, so the first commands (the payload,
// the welcome, the first pings) wait that long for a retry and double the wait with each loss: a
// few unlucky losses hold the whole ordered channel for many seconds. A fresh peer is taken to be
// as far away as a typical player across the internet instead; from the first acknowledgement on,
// the estimate follows what is measured, and a farther peer merely sees a retry too many early on.
constexpr uint32_t k_FreshRoundTripMs = 100;         // ms
constexpr uint32_t k_FreshRoundTripVarianceMs = 25;  // ms

// ENet ends a peer whose oldest unacknowledged command has waited past its limit. Over a lossy line
// that wait doubles with each loss while the peer goes on talking, so the limit lies well beyond
// the silence limit: it is left to end only a peer that is heard from yet acknowledges nothing.
constexpr uint64_t k_UnacknowledgedGrace = 6;  // times the silence limit

// ENet wants one start for the process; it is never undone, since hosts may come and go at will.
void StartEnet() {
    static std::once_flag once;
    std::call_once(once, [] { enet_initialize(); });
}

ENetPeer* AsPeer(void* peer) { return static_cast<ENetPeer*>(peer); }

// Where the datagrams came from since a poll began taking them in, each sender once. ENet's hosts
// carry no word of their own to reach the link, and a poll never spans threads. Plain data with no
// destructor, so that a session shut down while its thread or the process ends (from a static's
// destructor or an exit handler) can still poll after the thread's other variables have gone.
constexpr size_t k_MaxHeardSenders = 256;  // senders between two stamps, far more than a room's links
struct HeardSenders {
    std::array<ENetAddress, k_MaxHeardSenders> from;
    size_t count = 0;
};
thread_local HeardSenders t_Heard;

// Sees every datagram before ENet reads it and lets ENet read it as before. A datagram held back in
// the ordered channel behind a lost one, a repeat or a bare acknowledgement delivers nothing, yet
// it shows the peer is there: over a lossy line those may be all that arrives for a while. Past
// the limit a sender is heard again at the next stamp, long before its silence counts.
int ENET_CALLBACK NoteSender(ENetHost* host, ENetEvent*) {
    const ENetAddress& sender = host->receivedAddress;
    for (size_t i = 0; i < t_Heard.count; ++i) {
        if (t_Heard.from[i].host == sender.host && t_Heard.from[i].port == sender.port) return 0;
    }
    if (t_Heard.count < k_MaxHeardSenders) t_Heard.from[t_Heard.count++] = sender;
    return 0;
}

uint32_t SerialOf(const ENetPeer* peer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(peer->data)); }

bool MakeAddress(std::string_view text, uint16_t port, ENetAddress& address, std::string& error) {
    address.port = port;
    if (text.empty() || text == "0.0.0.0") {
        address.host = ENET_HOST_ANY;
        return true;
    }
    const std::string host(text);
    if (enet_address_set_host_ip(&address, host.c_str()) == 0) return true;
    if (enet_address_set_host(&address, host.c_str()) == 0) return true;
    error = fmt::format("cannot resolve {}", host);
    return false;
}

void Bound(ENetHost* host) {
    host->maximumPacketSize = k_MaxPacketBytes;
    host->maximumWaitingData = k_MaxWaitingBytes;
    host->intercept = &NoteSender;
}

// Lowers ENet's opening guess, never a round trip already measured to be shorter.
void Freshen(ENetPeer* peer) {
    peer->roundTripTime = std::min<enet_uint32>(peer->roundTripTime, k_FreshRoundTripMs);
    peer->roundTripTimeVariance = std::min<enet_uint32>(peer->roundTripTimeVariance, k_FreshRoundTripVarianceMs);
}

// ENet thins a peer's unreliable datagrams whenever a round trip comes back slower than the last
// ones, as if the line were congested. Our unreliable streams are poses at the tick rate: one
// stalled frame would then drop the very samples the server rewinds to judge a hit or a draw. The
// throttle is pinned at full, on both ends of the link.
void SendEveryDatagram(ENetPeer* peer) {
    enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, 0, 0);
}

}  // namespace

struct EnetLink::Host {
    ENetHost* host = nullptr;
    ~Host() {
        if (host) enet_host_destroy(host);
    }
};

EnetLink::EnetLink(std::unique_ptr<Host> host) : m_Host(std::move(host)) {}

uint64_t EnetLink::BytesSent() const { return m_Host->host->totalSentData; }

uint64_t EnetLink::BytesReceived() const { return m_Host->host->totalReceivedData; }

EnetLink::~EnetLink() {
    // A peer whose goodbye ran out of time (a lost datagram waiting out its retry) still hears a
    // last word as the socket closes, rather than holding the link open until its silence limit.
    ENetHost* host = m_Host ? m_Host->host : nullptr;
    for (size_t i = 0; host && i < host->peerCount; ++i) {
        ENetPeer& peer = host->peers[i];
        if (peer.state == ENET_PEER_STATE_DISCONNECTED || peer.state == ENET_PEER_STATE_ZOMBIE) continue;
        peer.data = nullptr;
        enet_peer_disconnect_now(&peer, 0);
    }
}

std::unique_ptr<EnetLink> EnetLink::Listen(std::string_view address, uint16_t port, int maxPeers, std::string& error) {
    StartEnet();
    ENetAddress bind{};
    if (!MakeAddress(address, port, bind, error)) return nullptr;
    auto host = std::make_unique<Host>();
    host->host = enet_host_create(&bind, static_cast<size_t>(std::max(1, maxPeers)), k_ChannelCount, 0, 0);
    if (!host->host) {
        error = fmt::format("cannot listen on UDP {}", port);
        return nullptr;
    }
    Bound(host->host);
    std::unique_ptr<EnetLink> link(new EnetLink(std::move(host)));
    link->m_Port = link->m_Host->host->address.port;
    return link;
}

std::unique_ptr<EnetLink> EnetLink::Connect(std::string_view address, uint16_t port, std::string& error) {
    StartEnet();
    ENetAddress remote{};
    if (!MakeAddress(address, port, remote, error)) return nullptr;
    if (remote.host == ENET_HOST_ANY) {
        error = "no address";
        return nullptr;
    }
    auto host = std::make_unique<Host>();
    host->host = enet_host_create(nullptr, 1, k_ChannelCount, 0, 0);
    if (!host->host) {
        error = "cannot open a UDP socket";
        return nullptr;
    }
    Bound(host->host);
    std::unique_ptr<EnetLink> link(new EnetLink(std::move(host)));
    link->m_Address = std::string(address);
    link->m_RemotePort = port;
    if (link->Reconnect() == 0) {
        error = "cannot start the connection";
        return nullptr;
    }
    return link;
}

uint32_t EnetLink::Track(void* peer) {
    const uint32_t serial = m_NextSerial++;
    AsPeer(peer)->data = reinterpret_cast<void*>(static_cast<uintptr_t>(serial));
    m_Peers[serial] = Tracked{peer, 0, enet_time_get()};
    return serial;
}

uint32_t EnetLink::Reconnect() {
    if (m_ServerPeer != 0) {
        auto it = m_Peers.find(m_ServerPeer);
        if (it != m_Peers.end()) {
            AsPeer(it->second.peer)->data = nullptr;
            enet_peer_reset(AsPeer(it->second.peer));
            m_Peers.erase(it);
        }
        m_ServerPeer = 0;
    }
    ENetAddress remote{};
    std::string error;
    if (!MakeAddress(m_Address, m_RemotePort, remote, error)) return 0;
    ENetPeer* peer = enet_host_connect(m_Host->host, &remote, k_ChannelCount, 0);
    if (!peer) return 0;
    // Before the connect command first leaves, so that it too is retried at a sensible pace.
    Freshen(peer);
    m_ServerPeer = Track(peer);
    return m_ServerPeer;
}

void EnetLink::StampHeard() {
    const enet_uint32 now = enet_time_get();
    for (size_t i = 0; i < t_Heard.count; ++i) {
        const ENetAddress& from = t_Heard.from[i];
        for (auto& [serial, tracked] : m_Peers) {
            const ENetPeer* peer = AsPeer(tracked.peer);
            if (peer->address.host == from.host && peer->address.port == from.port) {
                tracked.heardAt = now;
                break;
            }
        }
    }
    t_Heard.count = 0;
}

std::vector<LinkEvent> EnetLink::Poll() {
    std::vector<LinkEvent> events;
    ENetEvent event;
    t_Heard.count = 0;
    while (enet_host_service(m_Host->host, &event, 0) > 0) {
        // Before the event is handled, which may forget the peer.
        StampHeard();
        switch (event.type) {
            case ENET_EVENT_TYPE_CONNECT: {
                // An incoming link gets its serial now; an outgoing one has it from the start.
                uint32_t serial = SerialOf(event.peer);
                if (serial == 0) serial = Track(event.peer);
                Freshen(event.peer);
                SendEveryDatagram(event.peer);
                auto tracked = m_Peers.find(serial);
                if (tracked != m_Peers.end()) tracked->second.heardAt = enet_time_get();
                events.push_back({LinkEvent::Kind::Connected, serial, 0, {}});
                break;
            }
            case ENET_EVENT_TYPE_DISCONNECT: {
                const uint32_t serial = SerialOf(event.peer);
                event.peer->data = nullptr;
                if (serial != 0 && m_Peers.erase(serial) > 0) {
                    if (serial == m_ServerPeer) m_ServerPeer = 0;
                    events.push_back({LinkEvent::Kind::Disconnected, serial, 0, {}});
                }
                break;
            }
            case ENET_EVENT_TYPE_RECEIVE: {
                const uint32_t serial = SerialOf(event.peer);
                auto tracked = m_Peers.find(serial);
                if (tracked != m_Peers.end()) tracked->second.heardAt = enet_time_get();
                if (serial != 0) {
                    LinkEvent received{LinkEvent::Kind::Packet, serial, event.channelID, {}};
                    received.data.assign(event.packet->data, event.packet->data + event.packet->dataLength);
                    events.push_back(std::move(received));
                }
                enet_packet_destroy(event.packet);
                break;
            }
            case ENET_EVENT_TYPE_NONE:
                break;
        }
    }
    StampHeard();
    DropSilent(events);
    return events;
}

void EnetLink::DropSilent(std::vector<LinkEvent>& events) {
    const enet_uint32 now = enet_time_get();
    for (auto it = m_Peers.begin(); it != m_Peers.end();) {
        const Tracked& tracked = it->second;
        ENetPeer* peer = AsPeer(tracked.peer);
        // Every datagram from the peer's address stamps it, its keep-alive pings included, so an
        // idle but living peer is heard too.
        const enet_uint32 heardAt = tracked.heardAt;
        if (tracked.silenceLimit == 0 || ENET_TIME_DIFFERENCE(now, heardAt) < tracked.silenceLimit) {
            ++it;
            continue;
        }
        const uint32_t serial = it->first;
        peer->data = nullptr;
        enet_peer_disconnect_now(peer, 0);  // a word in case it still listens, without waiting
        if (serial == m_ServerPeer) m_ServerPeer = 0;
        it = m_Peers.erase(it);
        events.push_back({LinkEvent::Kind::Disconnected, serial, 0, {}});
    }
}

bool EnetLink::Send(uint32_t peer, uint8_t channel, std::span<const uint8_t> data, bool fragmentUnreliable) {
    auto it = m_Peers.find(peer);
    if (it == m_Peers.end() || data.empty() || data.size() > k_MaxPacketBytes) return false;
    enet_uint32 flags = 0;
    if (channel == k_ReliableChannel) {
        flags = ENET_PACKET_FLAG_RELIABLE;
    } else if (fragmentUnreliable) {
        flags = ENET_PACKET_FLAG_UNRELIABLE_FRAGMENT;  // above the MTU it would silently turn reliable
    }
    ENetPacket* packet = enet_packet_create(data.data(), data.size(), flags);
    if (!packet) return false;
    if (enet_peer_send(AsPeer(it->second.peer), channel, packet) != 0) {
        enet_packet_destroy(packet);
        return false;
    }
    return true;
}

void EnetLink::Flush() { enet_host_flush(m_Host->host); }

void EnetLink::DisconnectLater(uint32_t peer) {
    auto it = m_Peers.find(peer);
    if (it != m_Peers.end()) enet_peer_disconnect_later(AsPeer(it->second.peer), 0);
}

void EnetLink::DisconnectNow(uint32_t peer) {
    auto it = m_Peers.find(peer);
    if (it == m_Peers.end()) return;
    AsPeer(it->second.peer)->data = nullptr;
    enet_peer_disconnect_now(AsPeer(it->second.peer), 0);
    if (peer == m_ServerPeer) m_ServerPeer = 0;
    m_Peers.erase(it);
}

void EnetLink::SetTimeout(uint32_t peer, uint32_t milliseconds) {
    auto it = m_Peers.find(peer);
    if (it == m_Peers.end()) return;
    it->second.silenceLimit = milliseconds;
    it->second.heardAt = enet_time_get();  // the watch starts now, whatever came before
    const uint64_t unacknowledged =
        std::min<uint64_t>(uint64_t{milliseconds} * k_UnacknowledgedGrace, std::numeric_limits<uint32_t>::max());
    // Minimum and maximum alike: ENet's own limit is then this many ms, however it retries.
    enet_peer_timeout(AsPeer(it->second.peer), 0, static_cast<enet_uint32>(unacknowledged),
                      static_cast<enet_uint32>(unacknowledged));
}

double EnetLink::RoundTrip(uint32_t peer) const {
    auto it = m_Peers.find(peer);
    if (it == m_Peers.end()) return 0;
    return static_cast<double>(AsPeer(it->second.peer)->roundTripTime) / 1000.0;
}

}  // namespace eng
