// Peers that do not play by the rules, spoken for by a bare link that sends whatever it is told.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "NetFixture.h"
#include "engine/replication/EnetLink.h"
#include "engine/replication/NetMessages.h"

namespace eng::test {
namespace {

std::vector<uint8_t> Packet(MessageKind kind, const std::vector<uint8_t>& body) {
    Outbox box(k_MaxPacketBytes);
    box.Add(kind, body);
    return box.Take().front();
}

std::vector<uint8_t> CallBody(NetObjectId object, uint8_t component, uint8_t call, std::vector<uint8_t> arguments) {
    WriteStream stream;
    stream.Value(static_cast<uint32_t>(object));
    stream(component, call);
    stream.Raw(arguments);
    return stream.Take();
}

template <class... T>
std::vector<uint8_t> Args(T... values) {
    WriteStream stream;
    (stream.Value(values), ...);
    return stream.Take();
}

class HostilePeerTest : public NetTest {
protected:
    // A bare link to the server, pumped along with the sessions.
    struct Rogue {
        std::unique_ptr<EnetLink> link;
        bool connected = false;
        bool gone = false;
        bool welcomed = false;
    };

    Rogue& Connect(uint16_t port) {
        auto rogue = std::make_unique<Rogue>();
        std::string error;
        rogue->link = EnetLink::Connect("127.0.0.1", port, error);
        EXPECT_TRUE(rogue->link) << error;
        m_Rogues.push_back(std::move(rogue));
        Rogue& made = *m_Rogues.back();
        m_AlsoPump = [this] {
            for (auto& each : m_Rogues) {
                if (!each->link) continue;
                for (const LinkEvent& event : each->link->Poll()) {
                    if (event.kind == LinkEvent::Kind::Connected) each->connected = true;
                    if (event.kind == LinkEvent::Kind::Disconnected) each->gone = true;
                    if (event.kind == LinkEvent::Kind::Packet) {
                        for (const MessageView& message : SplitMessages(event.data).messages) {
                            if (message.kind == MessageKind::Welcome) each->welcomed = true;
                        }
                    }
                }
            }
        };
        EXPECT_TRUE(PumpUntil([&made] { return made.connected; }));
        return made;
    }
    void Send(Rogue& rogue, uint8_t channel, const std::vector<uint8_t>& packet) {
        rogue.link->Send(rogue.link->ServerPeer(), channel, packet);
        rogue.link->Flush();
    }
    // A rogue that has been let in like any client.
    Rogue& Admitted(uint16_t port) {
        Rogue& rogue = Connect(port);
        Send(rogue, k_ReliableChannel, Packet(MessageKind::Hello, {}));
        EXPECT_TRUE(PumpUntil([&rogue] { return rogue.welcomed; }));
        return rogue;
    }

    std::vector<std::unique_ptr<Rogue>> m_Rogues;
};

TEST_F(HostilePeerTest, NothingButThePayloadIsReadBeforeApproval) {
    NetSession& server = Server();
    int approvals = 0;
    server.SetApprovalCheck([&](const ConnectionRequest&, ConnectionResponse& response) {
        ++approvals;
        response.approved = true;
    });
    const NetObjectId id = server.Spawn("probe", {}, Quat::Identity())->Id();
    m_Journal.clear();

    Rogue& early = Connect(server.Port());
    Send(early, k_ReliableChannel, Packet(MessageKind::Call, CallBody(id, 0, 1, Args(int32_t{5}))));
    ASSERT_TRUE(PumpUntil([&] { return early.gone; }));

    Rogue& sideways = Connect(server.Port());
    Send(sideways, k_UnreliableChannel, Packet(MessageKind::Hello, {}));
    ASSERT_TRUE(PumpUntil([&] { return sideways.gone; }));

    EXPECT_EQ(approvals, 0);
    EXPECT_TRUE(m_Journal.empty());
    EXPECT_EQ(server.Stats().droppedBeforeApproval, 2u);
    EXPECT_EQ(server.ConnectedCount(), 0);
}

TEST_F(HostilePeerTest, SilentLinksTimeOutAndCannotKeepPlayersOut) {
    NetSession& server = Make("server");
    server.Settings().maxConnections = 2;
    server.Settings().approvalTimeout = 0.3;
    ASSERT_TRUE(server.StartServer("127.0.0.1", 0));
    Rogue& first = Connect(server.Port());
    Rogue& second = Connect(server.Port());
    // Every place is taken by a link that never says who it is...
    NetSession& player = Client("player", server.Port(), false);
    ASSERT_TRUE(PumpUntil([&] { return first.gone && second.gone; }));
    // ...but only until the approval time-out, after which the player gets in.
    EXPECT_TRUE(PumpUntil([&] { return player.IsConnectedClient(); }));
    EXPECT_EQ(server.Stats().refusedConnections, 2u);
}

TEST_F(HostilePeerTest, ForgedShortAndUnknownMessagesAreDroppedAndCounted) {
    NetSession& host = Make("host");
    ASSERT_TRUE(host.StartHost("127.0.0.1", 0));
    NetSession& owner = Client("a", host.Port());
    NetEntity* object = host.Spawn("probe", {}, Quat::Identity(), owner.LocalClientId());
    const NetObjectId id = object->Id();
    Probe& probe = *object->GetComponent<Probe>();
    probe.Health.Set(50);
    Rogue& rogue = Admitted(host.Port());
    ASSERT_TRUE(PumpUntil([&] { return ProbeOf(owner, id) != nullptr; }));
    m_Journal.clear();
    // Call numbers on the probe: 0 to the server (owner only), 1 from anyone, 2 owner, 3 everyone,
    // 4 all but the owner, 5 a list, 6 the stream. Variables: 0 health, 1 meter, 2 label, 3 aim.
    const std::vector<std::vector<uint8_t>> notAllowed = {
        Packet(MessageKind::Call, CallBody(id, 0, 3, Args(int32_t{1}, Vec3{0, 0, 0}))),  // everyone
        Packet(MessageKind::Call, CallBody(id, 0, 2, Args(uint16_t{0}))),                // to the owner
        Packet(MessageKind::Call, CallBody(id, 0, 0, Args(int32_t{2}))),                 // not its owner
        Packet(MessageKind::Variables,
               [&] {
                   WriteStream stream;  // the server's own variable
                   stream.Value(static_cast<uint32_t>(id));
                   stream.Raw(Args(uint8_t{0}, uint8_t{0}, int32_t{1}));
                   return stream.Take();
               }()),
        Packet(MessageKind::Variables,
               [&] {
                   WriteStream stream;  // an owner's variable, but not this sender's object
                   stream.Value(static_cast<uint32_t>(id));
                   stream.Raw(Args(uint8_t{0}, uint8_t{3}, Vec3{9, 9, 9}));
                   return stream.Take();
               }()),
    };
    for (const auto& packet : notAllowed) Send(rogue, k_ReliableChannel, packet);
    ASSERT_TRUE(PumpUntil([&] { return host.Stats().droppedNotAllowed == notAllowed.size(); }));

    const std::vector<std::vector<uint8_t>> unknown = {
        Packet(MessageKind::Call, CallBody(id + 100, 0, 1, Args(int32_t{3}))),  // no such object
        Packet(MessageKind::Call, CallBody(id, 7, 1, Args(int32_t{3}))),        // no such component
        Packet(MessageKind::Call, CallBody(id, 0, 42, Args(int32_t{3}))),       // no such call
    };
    for (const auto& packet : unknown) Send(rogue, k_ReliableChannel, packet);
    ASSERT_TRUE(PumpUntil([&] { return host.Stats().droppedUnknownObject == unknown.size(); }));

    std::vector<uint8_t> brokenFrame = Packet(MessageKind::Call, CallBody(id, 0, 1, Args(int32_t{4})));
    brokenFrame.pop_back();  // the length now runs past the end
    const std::vector<std::vector<uint8_t>> malformed = {
        Packet(MessageKind::Call, {1, 0}),                                            // header cut short
        Packet(MessageKind::Call, CallBody(id, 0, 1, Args(uint16_t{4}))),             // argument cut short
        Packet(MessageKind::Call, CallBody(id, 0, 1, Args(int32_t{4}, int32_t{5}))),  // bytes left over
        Packet(MessageKind::Spawn, CallBody(id, 0, 0, {})),                           // not a client's to send
        Packet(static_cast<MessageKind>(200), {}),                                    // no such kind
        brokenFrame,
    };
    for (const auto& packet : malformed) Send(rogue, k_ReliableChannel, packet);
    ASSERT_TRUE(PumpUntil([&] { return host.Stats().droppedMalformed == malformed.size(); }));

    PumpFor(0.05);
    EXPECT_TRUE(m_Journal.empty()) << m_Journal.front();
    EXPECT_EQ(probe.Health.Value(), 50);
    EXPECT_EQ(probe.Aim.Value(), Vec3(0, 0, 0));
    EXPECT_EQ(host.ConnectedCount(), 3) << "the host keeps going, and so does the rogue";

    // A well-formed call from anyone still goes through, with the sender the link shows.
    Send(rogue, k_ReliableChannel, Packet(MessageKind::Call, CallBody(id, 0, 1, Args(int32_t{6}))));
    ASSERT_TRUE(PumpUntil([&] { return !m_Journal.empty(); }));
    EXPECT_EQ(m_Journal.front(), fmt::format("host: anyone-call 6 from {}", host.ConnectedClients().back()));
}

}  // namespace
}  // namespace eng::test
