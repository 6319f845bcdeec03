// Messages from a server into a client: a bare session in the game's scene, linked to a stand-in
// server on loopback that first hands it what the live room really sent a joining client (its
// players and their items, spawned from the game's own templates, one of them the client's own),
// then one packet an input (the first byte picks the channel, the rest is the packet). Whatever it
// holds, the client goes on and reads the reason sent behind it.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/system/Stream.h"
#include "support/FuzzCheck.h"
#include "support/LiveRoom.h"

namespace {

using namespace qm::fuzz;

constexpr int k_JoinFrames = 900;     // frames the client may take to join the stand-in server
constexpr int k_DeliverFrames = 120;  // frames the client may take to read one delivery
constexpr int k_OpeningFrames = 30;   // frames the room is given to send a joiner the room
constexpr double k_Linger = 0.05;     // s the client waits for its goodbye to leave

// What the room sent a joining client on the reliable channel, its own welcome taken out, and the
// ids of the objects it spawned.
struct Opening {
    eng::ClientId client = 0;
    std::vector<std::vector<uint8_t>> packets;
    std::set<uint32_t> objects;
};

Opening WatchRoomOpening(LiveRoom& room) {
    static RogueClient watcher(room);
    QM_FUZZ_CHECK(watcher.Ready());
    for (int i = 0; i < k_OpeningFrames; ++i) room.Step();
    Opening opening;
    opening.client = watcher.Id();
    for (const std::vector<uint8_t>& packet : watcher.ReliableReceived()) {
        eng::Outbox box(eng::k_MaxPacketBytes);
        for (const eng::MessageView& message : eng::SplitMessages(packet).messages) {
            if (message.kind == eng::MessageKind::Welcome) continue;
            if (message.kind == eng::MessageKind::Spawn) {
                eng::ReadStream stream(message.body);
                uint32_t id = 0;
                stream.Value(id);
                if (stream.Ok()) opening.objects.insert(id);
            }
            box.Add(message.kind, message.body);
        }
        for (std::vector<uint8_t>& framed : box.Take()) opening.packets.push_back(std::move(framed));
    }
    QM_FUZZ_CHECK(!opening.objects.empty());
    return opening;
}

class StandInServer {
public:
    StandInServer(LiveRoom& room, Opening opening) : m_Room(room), m_Opening(std::move(opening)) {
        std::string error;
        m_Link = eng::EnetLink::Listen("127.0.0.1", 0, 4, error);
        QM_FUZZ_CHECK(m_Link != nullptr);
        m_Client.Settings().shutdownLinger = k_Linger;
        room.Pump([this] { Poll(); });
    }

    eng::NetSession& Client() { return m_Client; }

    // The client linked, welcomed and holding every object of the opening; joins afresh first
    // when it is not.
    bool Ready() {
        if (m_Client.IsConnectedClient() && HoldsOpening()) return true;
        if (m_Client.IsRunning()) {
            m_Client.Shutdown();
            if (!m_Room.StepUntil([this] { return !m_Client.IsRunning(); }, k_JoinFrames)) return false;
        }
        m_Peer = 0;
        if (!m_Client.StartClient("127.0.0.1", m_Link->Port())) return false;
        return m_Room.StepUntil([this] { return m_Client.IsConnectedClient() && HoldsOpening(); }, k_JoinFrames);
    }

    // Sends the packet, a reason behind it on the reliable channel, and steps until the client has
    // read the reason or is gone.
    void Deliver(uint8_t channel, std::span<const uint8_t> packet) {
        m_Link->Send(m_Peer, channel, packet);
        std::string mark = "delivery " + std::to_string(++m_Deliveries);
        eng::WriteStream reason;
        reason.Text(mark, eng::k_MaxTextBytes);
        m_Link->Send(m_Peer, eng::k_ReliableChannel, OneMessage(eng::MessageKind::Goodbye, reason.Data()));
        m_Link->Flush();
        m_Room.StepUntil([this, &mark] { return m_Client.DisconnectReason() == mark || !m_Client.IsRunning(); },
                         k_DeliverFrames);
    }

private:
    bool HoldsOpening() const {
        for (const uint32_t id : m_Opening.objects) {
            if (!m_Client.FindObject(id)) return false;
        }
        return true;
    }

    void Poll() {
        for (const eng::LinkEvent& event : m_Link->Poll()) {
            if (event.kind == eng::LinkEvent::Kind::Connected) m_Peer = event.peer;
            if (event.kind != eng::LinkEvent::Kind::Packet || event.peer != m_Peer || m_Welcomed == m_Peer) continue;
            const eng::SplitPacket split = eng::SplitMessages(event.data);
            if (split.messages.empty() || split.messages.front().kind != eng::MessageKind::Hello) continue;
            m_Welcomed = m_Peer;
            eng::WriteStream welcome;
            welcome.Value(m_Opening.client);
            welcome.Value(m_Room.Session().ServerTime());
            m_Link->Send(m_Peer, eng::k_ReliableChannel, OneMessage(eng::MessageKind::Welcome, welcome.Data()));
            for (const std::vector<uint8_t>& packet : m_Opening.packets) {
                m_Link->Send(m_Peer, eng::k_ReliableChannel, packet);
            }
            m_Link->Flush();
        }
    }

    LiveRoom& m_Room;
    Opening m_Opening;
    std::unique_ptr<eng::EnetLink> m_Link;
    eng::NetSession m_Client;
    uint32_t m_Peer = 0;
    uint32_t m_Welcomed = 0;  // the peer that has been welcomed
    uint64_t m_Deliveries = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static LiveRoom& room = LiveRoom::Get();
    static StandInServer server(room, WatchRoomOpening(room));
    if (size == 0) return 0;
    QM_FUZZ_CHECK(server.Ready());
    const uint8_t channel = (data[0] & 1) != 0 ? eng::k_UnreliableChannel : eng::k_ReliableChannel;
    server.Deliver(channel, {data + 1, size - 1});
    QM_FUZZ_CHECK(server.Client().IsRunning());
    return 0;
}
