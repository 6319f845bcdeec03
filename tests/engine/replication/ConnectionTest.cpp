#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string_view>
#include <thread>

#include "NetFixture.h"
#include "engine/replication/EnetLink.h"
#include "engine/system/Log.h"

namespace eng::test {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

class ConnectionTest : public NetTest {
protected:
    // A server that lets in only the payload "open sesame", and writes down what it is told.
    NetSession& GuardedServer() {
        NetSession& server = Make("server");
        server.SetApprovalCheck([this](const ConnectionRequest& request, ConnectionResponse& response) {
            m_Payloads.emplace_back(request.payload.begin(), request.payload.end());
            response.approved = std::string(request.payload.begin(), request.payload.end()) == "open sesame";
            if (!response.approved) response.reason = "Wrong password";
        });
        m_Tokens.push_back(server.ClientConnected().Subscribe([this, &server](ClientId client) {
            m_Events.push_back(fmt::format("connected {} count {}", client, server.ConnectedCount()));
        }));
        m_Tokens.push_back(server.ClientDisconnected().Subscribe([this, &server](ClientId client) {
            m_Events.push_back(fmt::format("disconnected {} counted {}", client, server.IsConnected(client)));
        }));
        EXPECT_TRUE(server.StartServer("127.0.0.1", 0));
        return server;
    }
    NetSession& Joining(const std::string& label, std::string_view payload, uint16_t port) {
        NetSession& client = Make(label);
        client.SetConnectionPayload(Bytes(payload));
        m_Tokens.push_back(
            client.ClientStopped().Subscribe([this, label](bool) { m_Events.push_back(label + " stopped"); }));
        m_Tokens.push_back(client.ClientDisconnected().Subscribe(
            [this, label](ClientId) { m_Events.push_back(label + " disconnected"); }));
        EXPECT_TRUE(client.StartClient("127.0.0.1", port));
        return client;
    }

    std::vector<std::string> m_Payloads;
    std::vector<std::string> m_Events;
    std::vector<Subscription> m_Tokens;
};

TEST_F(ConnectionTest, ApprovalReadsThePayloadAndARefusalsReasonReachesTheClient) {
    NetSession& server = GuardedServer();
    NetSession& good = Joining("good", "open sesame", server.Port());
    NetSession& bad = Joining("bad", "let me in", server.Port());
    EXPECT_EQ(good.State(), NetState::Connecting);
    ASSERT_TRUE(PumpUntil([&] { return good.IsConnectedClient() && !bad.IsRunning(); }));

    EXPECT_EQ(bad.DisconnectReason(), "Wrong password");
    EXPECT_EQ(good.DisconnectReason(), "");
    EXPECT_EQ(good.State(), NetState::Connected);
    EXPECT_EQ(server.ConnectedClients(), std::vector<ClientId>{good.LocalClientId()});
    EXPECT_THAT(m_Payloads, ::testing::UnorderedElementsAre("open sesame", "let me in"));
    EXPECT_THAT(m_Events, ::testing::Contains(fmt::format("connected {} count 1", good.LocalClientId())))
        << "an approved client counts at once";
    EXPECT_THAT(m_Events, ::testing::Contains("bad disconnected"));
    EXPECT_THAT(m_Events, ::testing::Contains("bad stopped"));
    EXPECT_EQ(server.Stats().refusedConnections, 1u);
}

TEST_F(ConnectionTest, AnOversizedPayloadReachesApprovalAsNothing) {
    NetSession& server = GuardedServer();
    std::string huge(k_MaxPayloadBytes + 1, 'x');
    NetSession& client = Joining("big", huge, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return !client.IsRunning(); }));
    ASSERT_EQ(m_Payloads.size(), 1u);
    EXPECT_EQ(m_Payloads[0], "");

    std::string largest(k_MaxPayloadBytes, 'y');
    NetSession& edge = Joining("edge", largest, server.Port());
    ASSERT_TRUE(PumpUntil([&] { return !edge.IsRunning(); }));
    ASSERT_EQ(m_Payloads.size(), 2u);
    EXPECT_EQ(m_Payloads[1].size(), k_MaxPayloadBytes);
}

TEST_F(ConnectionTest, AKickFromInsideAHandlerCompletesAfterItAndTheReasonArrives) {
    NetSession& server = GuardedServer();
    bool stillCountedAfterKick = false;
    Subscription kicker = server.ClientConnected().Subscribe([&](ClientId client) {
        server.DisconnectClient(client, "Arena full");
        stillCountedAfterKick = server.IsConnected(client);
    });
    NetSession& client = Joining("a", "open sesame", server.Port());
    ASSERT_TRUE(PumpUntil([&] { return !client.IsRunning(); }));
    EXPECT_TRUE(stillCountedAfterKick) << "the kick waits for the handler to return";
    EXPECT_EQ(client.DisconnectReason(), "Arena full");
    EXPECT_EQ(server.ConnectedCount(), 0);
    PumpFor(0.1);
    EXPECT_EQ(std::count(m_Events.begin(), m_Events.end(), "disconnected 1 counted true"), 1);
}

TEST_F(ConnectionTest, ALeaverAndATimedOutClientGetOneDisconnectEachWhileStillCounted) {
    NetSession& server = GuardedServer();
    server.Settings().linkTimeoutMs = 400;
    NetSession& leaver = Joining("leaver", "open sesame", server.Port());
    NetSession& silent = Make("silent");
    silent.SetConnectionPayload(Bytes("open sesame"));
    silent.Settings().linkTimeoutMs = 400;
    ASSERT_TRUE(silent.StartClient("127.0.0.1", server.Port()));
    ASSERT_TRUE(PumpUntil([&] { return leaver.IsConnectedClient() && silent.IsConnectedClient(); }));
    const ClientId leaverId = leaver.LocalClientId();
    const ClientId silentId = silent.LocalClientId();

    leaver.Shutdown();
    // The silent client stops answering: pump everyone else only.
    const auto others = [&] {
        server.Update();
        leaver.Update();
        server.Flush();
        leaver.Flush();
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (server.ConnectedCount() > 0 && std::chrono::steady_clock::now() < deadline) {
        others();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(server.ConnectedCount(), 0);
    EXPECT_EQ(std::count(m_Events.begin(), m_Events.end(), fmt::format("disconnected {} counted true", leaverId)), 1);
    EXPECT_EQ(std::count(m_Events.begin(), m_Events.end(), fmt::format("disconnected {} counted true", silentId)), 1);
    EXPECT_THAT(m_Events, ::testing::Not(::testing::Contains("leaver disconnected")))
        << "a client that leaves by itself is not told it was disconnected";
}

TEST_F(ConnectionTest, TheSessionStartsAgainAfterShuttingDown) {
    NetSession& server = GuardedServer();
    NetSession& client = Joining("a", "open sesame", server.Port());
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnectedClient(); }));
    int stopped = 0;
    Subscription onStop = server.ServerStopped().Subscribe([&](bool host) {
        EXPECT_FALSE(host);
        ++stopped;
    });

    server.Shutdown();
    EXPECT_EQ(server.State(), NetState::ShuttingDown);
    EXPECT_FALSE(server.StartServer("127.0.0.1", 0)) << "not while shutting down";
    ASSERT_TRUE(PumpUntil([&] { return !server.IsRunning() && !client.IsRunning(); }));
    EXPECT_EQ(stopped, 1);
    EXPECT_THAT(m_Events, ::testing::Contains("a disconnected"));

    ASSERT_TRUE(server.StartServer("127.0.0.1", 0));
    ASSERT_TRUE(client.StartClient("127.0.0.1", server.Port()));
    ASSERT_TRUE(PumpUntil([&] { return client.IsConnectedClient(); }));
    const NetObjectId id = server.Spawn("probe", {}, Quat::Identity())->Id();
    EXPECT_TRUE(PumpUntil([&] { return ProbeOf(client, id) != nullptr; }));
}

TEST_F(ConnectionTest, TheHostsOwnClientIsJudgedAndCounted) {
    NetSession& host = Make("host");
    host.SetConnectionPayload(Bytes("wrong"));
    host.SetApprovalCheck([](const ConnectionRequest& request, ConnectionResponse& response) {
        response.approved = request.clientId == k_ServerClientId && request.payload.size() == 2;
        response.reason = "Version mismatch";
    });
    LogCapture capture;
    EXPECT_FALSE(host.StartHost("127.0.0.1", 0));
    EXPECT_EQ(host.DisconnectReason(), "Version mismatch");
    EXPECT_FALSE(host.IsRunning());

    host.SetConnectionPayload(Bytes("ok"));
    ASSERT_TRUE(host.StartHost("127.0.0.1", 0));
    EXPECT_TRUE(host.IsHost());
    EXPECT_TRUE(host.IsConnectedClient());
    EXPECT_EQ(host.ConnectedClients(), std::vector<ClientId>{k_ServerClientId});
}

TEST_F(ConnectionTest, AClientGivesUpAfterItsAttempts) {
    NetSession& client = Make("lonely");
    client.Settings().connectAttemptMs = 50;
    client.Settings().connectAttempts = 3;
    int disconnects = 0;
    Subscription onGone = client.ClientDisconnected().Subscribe([&](ClientId) { ++disconnects; });
    LogCapture capture;
    // A port with nobody behind it: a server that came and went.
    NetSession& gone = Make("gone");
    ASSERT_TRUE(gone.StartServer("127.0.0.1", 0));
    const uint16_t port = gone.Port();
    gone.Shutdown();
    ASSERT_TRUE(PumpUntil([&] { return !gone.IsRunning(); }));
    ASSERT_TRUE(client.StartClient("127.0.0.1", port));
    ASSERT_TRUE(PumpUntil([&] { return !client.IsRunning(); }));
    EXPECT_EQ(disconnects, 1);
    EXPECT_TRUE(capture.Contains("after 3 attempts"));
}

// A client whose every frame lasts longer than one attempt's wait (a slow machine, a sanitized
// build): its request leaves at the end of a frame and the answer can only be read at the start of a
// later one, so an attempt must not be over before it has had a whole wait after leaving.
TEST_F(ConnectionTest, AClientWhoseFramesOutlastTheWaitStillConnects) {
    NetSession& server = Make("server");
    NetSession& client = Make("slow");
    client.Settings().connectAttemptMs = 50;
    client.Settings().connectAttempts = 3;
    constexpr double k_Frame = 0.15;  // s of the client's frame, three waits long
    ASSERT_TRUE(server.StartServer("127.0.0.1", 0));
    // The room stays lively while the client is busy drawing its frame.
    const auto frameOfTheClient = [&server] {
        const double end = Time::RealNow() + k_Frame;
        while (Time::RealNow() < end) {
            server.Update();
            server.Flush();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    };
    LogCapture capture;
    ASSERT_TRUE(client.StartClient("127.0.0.1", server.Port()));
    // The connection is asked for in the middle of a frame, as a scene's start does.
    frameOfTheClient();
    client.Flush();
    for (int frame = 0; frame < 20 && client.IsRunning() && !client.IsConnectedClient(); ++frame) {
        client.Update();
        frameOfTheClient();
        client.Flush();
    }
    EXPECT_TRUE(client.IsConnectedClient());
    EXPECT_FALSE(capture.Contains("No answer from the server"));
}

// A link polled as its thread ends, the way a session shut down from an exit handler is, after the
// thread's own variables have been destroyed, still takes in what has arrived.
TEST(LinkAtThreadEndTest, APollAfterTheThreadsVariablesAreGoneStillReceives) {
    std::string error;
    std::unique_ptr<EnetLink> server = EnetLink::Listen("127.0.0.1", 0, 4, error);
    ASSERT_TRUE(server) << error;
    std::unique_ptr<EnetLink> client;
    size_t lastEvents = 0;
    std::thread([&] {
        struct PollAtThreadEnd {
            EnetLink* link = nullptr;
            size_t* events = nullptr;
            ~PollAtThreadEnd() { *events = link->Poll().size(); }
        };
        // Made before the link's own thread variables, so it is destroyed after them.
        thread_local PollAtThreadEnd last;
        last.link = server.get();
        last.events = &lastEvents;
        client = EnetLink::Connect("127.0.0.1", server->Port(), error);
        ASSERT_TRUE(client) << error;
        bool linked = false;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!linked && std::chrono::steady_clock::now() < deadline) {
            client->Poll();
            for (const LinkEvent& event : server->Poll()) linked = linked || event.kind == LinkEvent::Kind::Connected;
        }
        ASSERT_TRUE(linked);
        const std::vector<uint8_t> word = {1, 2, 3};
        client->Send(client->ServerPeer(), k_ReliableChannel, word);
        client->Flush();
    }).join();
    EXPECT_EQ(lastEvents, 1u) << "the client's last word";
}

// Polls a fresh pair until each end has seen the link come up; gives the client's peer number on
// the server's side.
std::optional<uint32_t> LinkUp(EnetLink& client, EnetLink& server) {
    std::optional<uint32_t> peer;
    bool clientLinked = false;
    const auto linkBy = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(peer && clientLinked) && std::chrono::steady_clock::now() < linkBy) {
        for (const LinkEvent& event : client.Poll())
            clientLinked = clientLinked || event.kind == LinkEvent::Kind::Connected;
        for (const LinkEvent& event : server.Poll()) {
            if (event.kind == LinkEvent::Kind::Connected) peer = event.peer;
        }
    }
    return clientLinked ? peer : std::nullopt;
}

// A goodbye can run out of time (its datagram lost, the retry not yet due) before the socket closes;
// the peer must still hear of the end at once, not after its minute of allowed silence.
TEST(LinkAtThreadEndTest, APeerHearsALinkThatClosesWithoutItsGoodbye) {
    std::string error;
    std::unique_ptr<EnetLink> server = EnetLink::Listen("127.0.0.1", 0, 4, error);
    ASSERT_TRUE(server) << error;
    std::unique_ptr<EnetLink> client = EnetLink::Connect("127.0.0.1", server->Port(), error);
    ASSERT_TRUE(client) << error;
    constexpr uint32_t k_LongSilenceMs = 60000;
    const std::optional<uint32_t> peer = LinkUp(*client, *server);
    ASSERT_TRUE(peer);
    server->SetTimeout(*peer, k_LongSilenceMs);
    client.reset();
    bool ended = false;
    const auto start = std::chrono::steady_clock::now();
    while (!ended && std::chrono::steady_clock::now() - start < std::chrono::seconds(20)) {
        for (const LinkEvent& event : server->Poll()) ended = ended || event.kind == LinkEvent::Kind::Disconnected;
    }
    EXPECT_TRUE(ended) << "heard only after the silence limit";
}

// Acknowledgements that come back ever later, as from a peer whose frames stall, must not make the
// link thin out the pose streams that follow: on loopback every datagram sent arrives.
TEST(LinkAtThreadEndTest, SlowerRoundTripsDropNoUnreliableDatagram) {
    std::string error;
    std::unique_ptr<EnetLink> server = EnetLink::Listen("127.0.0.1", 0, 4, error);
    ASSERT_TRUE(server) << error;
    std::unique_ptr<EnetLink> client = EnetLink::Connect("127.0.0.1", server->Port(), error);
    ASSERT_TRUE(client) << error;
    ASSERT_TRUE(LinkUp(*client, *server));
    const std::vector<uint8_t> word = {7};
    for (int stall = 5; stall <= 160; stall *= 2) {
        // The server answers each reliable word only after a stall twice the last.
        ASSERT_TRUE(client->Send(client->ServerPeer(), k_ReliableChannel, word));
        client->Flush();
        std::this_thread::sleep_for(std::chrono::milliseconds(stall));
        server->Poll();
        server->Flush();
        client->Poll();
    }
    constexpr int k_Datagrams = 64;
    for (int i = 0; i < k_Datagrams; ++i) ASSERT_TRUE(client->Send(client->ServerPeer(), k_UnreliableChannel, word));
    client->Flush();
    int arrived = 0;
    const auto readBy = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (arrived < k_Datagrams && std::chrono::steady_clock::now() < readBy) {
        for (const LinkEvent& event : server->Poll()) {
            if (event.kind == LinkEvent::Kind::Packet && event.channel == k_UnreliableChannel) ++arrived;
        }
    }
    EXPECT_EQ(arrived, k_Datagrams);
}

}  // namespace
}  // namespace eng::test
