#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <initializer_list>
#include <string>

#include "NetFixture.h"
#include "support/UdpRelay.h"

namespace eng::test {
namespace {

// Every datagram either way: a fifth lost, a tenth repeated, and each held back by up to 30 ms, so
// that many overtake one another.
constexpr RelayFaults k_Rough{0.2, 0.1, 0.0, 0.03};

class RelayTest : public NetTest {
protected:
    // Held by the fixture: the peers still talk through it while they shut down after the test.
    UdpRelay& Relay(uint16_t serverPort, uint32_t seed) {
        m_Relay = std::make_unique<UdpRelay>(serverPort, k_Rough, seed);
        m_AlsoPump = [this] { m_Relay->Pump(); };
        return *m_Relay;
    }

    std::unique_ptr<UdpRelay> m_Relay;

    // A link can still drop over this line (the peer's time-out runs out while it waits for
    // acknowledgements), and every copy goes with it: the server's when it drops the owner, a
    // client's when it loses the server. The probe is looked up afresh each time, never held.
    bool AllHold(std::initializer_list<NetSession*> sessions, NetObjectId id) const {
        return std::all_of(sessions.begin(), sessions.end(), [id](NetSession* s) { return ProbeOf(*s, id); });
    }
    std::string Whereabouts(std::initializer_list<NetSession*> sessions, NetObjectId id) const {
        std::string text;
        for (NetSession* session : sessions) {
            text += fmt::format("{}: {}, {}; ", m_Labels.at(session), ProbeOf(*session, id) ? "holds it" : "lost it",
                                session->IsServer() ? fmt::format("{} clients", session->ConnectedCount())
                                                    : (session->IsConnectedClient() ? "connected" : "link gone"));
        }
        return text;
    }

    // A session that drops a peer after this much silence, whatever the peer says of its own.
    NetSession& Within(const std::string& label, uint32_t linkTimeoutMs) {
        NetSession& session = Make(label);
        session.Settings().linkTimeoutMs = linkTimeoutMs;
        return session;
    }
    NetSession& LinkedClient(const std::string& label, uint16_t port, uint32_t linkTimeoutMs) {
        NetSession& client = Within(label, linkTimeoutMs);
        EXPECT_TRUE(client.StartClient("127.0.0.1", port));
        EXPECT_TRUE(PumpUntil([&client] { return client.IsConnectedClient(); }, 10));
        return client;
    }

    std::vector<int> Numbers(const std::string& prefix) const {
        std::vector<int> numbers;
        for (const std::string& line : m_Journal) {
            if (line.starts_with(prefix)) numbers.push_back(std::stoi(line.substr(prefix.size())));
        }
        return numbers;
    }
};

TEST_F(RelayTest, OverABadLineVariablesConvergeAndReliableCallsArriveOnceInOrder) {
    NetSession& server = Server();
    UdpRelay& relay = Relay(server.Port(), 7);
    ASSERT_TRUE(relay.Ok());
    NetSession& a = Client("a", relay.Port());
    NetSession& b = Client("b", relay.Port());
    ASSERT_TRUE(a.IsConnectedClient() && b.IsConnectedClient());
    NetEntity* object = server.Spawn("probe", {}, Quat::Identity(), a.LocalClientId());
    ASSERT_NE(object, nullptr);
    const NetObjectId id = object->Id();
    const auto everyone = {&server, &a, &b};
    ASSERT_TRUE(PumpUntil([&] { return AllHold(everyone, id); }, 10)) << Whereabouts(everyone, id);
    m_Journal.clear();

    constexpr int k_Rounds = 120;
    for (int i = 1; i <= k_Rounds; ++i) {
        ASSERT_TRUE(AllHold(everyone, id)) << "round " << i << ": " << Whereabouts(everyone, id);
        Probe& onServer = *ProbeOf(server, id);
        onServer.Health.Set(i);
        onServer.ToEveryone(i, {});
        onServer.Stream(static_cast<uint32_t>(i));
        ProbeOf(a, id)->Aim.Set({static_cast<float>(i), 0, 0});
        Pump();
    }
    const auto settled = [&] {
        return AllHold(everyone, id) && ProbeOf(a, id)->Health.Value() == k_Rounds &&
               ProbeOf(b, id)->Health.Value() == k_Rounds && ProbeOf(b, id)->Aim.Value().x == k_Rounds &&
               ProbeOf(server, id)->Aim.Value().x == k_Rounds && Numbers("b: everyone-call ").size() == k_Rounds;
    };
    // A lost copy ends the wait at once: it cannot come back, and the failure names who lost it.
    PumpUntil([&] { return !AllHold(everyone, id) || settled(); }, 20);
    ASSERT_TRUE(settled()) << Whereabouts(everyone, id) << "relay passed " << relay.Passed() << ", dropped "
                           << relay.Dropped();
    EXPECT_GT(relay.Dropped(), 0u);
    EXPECT_GT(relay.Duplicated(), 0u);

    std::vector<int> expected(k_Rounds);
    for (int i = 0; i < k_Rounds; ++i) expected[i] = i + 1;
    EXPECT_EQ(Numbers("a: everyone-call "), expected);
    EXPECT_EQ(Numbers("b: everyone-call "), expected);
    // Each change the client saw moved forward; none came twice or went back.
    for (const char* peer : {"a: stream ", "b: stream "}) {
        const std::vector<int> stream = Numbers(peer);
        EXPECT_FALSE(stream.empty());
        EXPECT_TRUE(std::is_sorted(stream.begin(), stream.end()));
        EXPECT_EQ(std::adjacent_find(stream.begin(), stream.end()), stream.end()) << peer << " saw a repeat";
    }
}

// The time-out is short against this line: a command and its acknowledgements can well be lost
// three or four times running, so a link judged by its slowest acknowledgement would drop here. Both
// ends keep hearing each other all along, and so the link holds.
TEST_F(RelayTest, ALossyLinkThatKeepsTalkingOutlastsAShortTimeOut) {
    constexpr uint32_t k_TimeoutMs = 1500;
    NetSession& server = Within("server", k_TimeoutMs);
    ASSERT_TRUE(server.StartServer("127.0.0.1", 0));
    UdpRelay& relay = Relay(server.Port(), 23);
    ASSERT_TRUE(relay.Ok());
    NetSession& a = LinkedClient("a", relay.Port(), k_TimeoutMs);
    NetSession& b = LinkedClient("b", relay.Port(), k_TimeoutMs);
    ASSERT_TRUE(a.IsConnectedClient() && b.IsConnectedClient());
    NetEntity* object = server.Spawn("probe", {}, Quat::Identity(), a.LocalClientId());
    ASSERT_NE(object, nullptr);
    const NetObjectId id = object->Id();
    const auto everyone = {&server, &a, &b};
    ASSERT_TRUE(PumpUntil([&] { return AllHold(everyone, id); }, 10)) << Whereabouts(everyone, id);
    m_Journal.clear();

    // A call every 30 ms for six seconds: four time-outs' worth of reliable traffic.
    constexpr int k_Rounds = 200;
    for (int i = 1; i <= k_Rounds; ++i) {
        ASSERT_TRUE(AllHold(everyone, id)) << "round " << i << ": " << Whereabouts(everyone, id);
        ProbeOf(server, id)->ToEveryone(i, {});
        PumpFor(0.03);
    }
    const auto settled = [&] {
        return AllHold(everyone, id) && Numbers("a: everyone-call ").size() == k_Rounds &&
               Numbers("b: everyone-call ").size() == k_Rounds;
    };
    PumpUntil([&] { return !AllHold(everyone, id) || settled(); }, 20);
    ASSERT_TRUE(settled()) << Whereabouts(everyone, id);
    EXPECT_EQ(server.ConnectedCount(), 2);
    std::vector<int> expected(k_Rounds);
    for (int i = 0; i < k_Rounds; ++i) expected[i] = i + 1;
    EXPECT_EQ(Numbers("a: everyone-call "), expected);
    EXPECT_EQ(Numbers("b: everyone-call "), expected);
}

// An idle link lives on its keep-alives; once nothing at all gets through, each end lets the other
// go when the time-out has passed, not before and not much after.
TEST_F(RelayTest, ASilentLinkIsDroppedAtBothEndsOnceItsTimeOutHasPassed) {
    constexpr uint32_t k_TimeoutMs = 1200;
    NetSession& server = Within("server", k_TimeoutMs);
    ASSERT_TRUE(server.StartServer("127.0.0.1", 0));
    UdpRelay& relay = Relay(server.Port(), 5);
    relay.SetFaults({});
    NetSession& client = LinkedClient("a", relay.Port(), k_TimeoutMs);
    PumpFor(3 * k_TimeoutMs / 1000.0);
    ASSERT_TRUE(client.IsConnectedClient());
    ASSERT_EQ(server.ConnectedCount(), 1);

    relay.SetFaults({1.0, 0, 0, 0});
    const auto silentSince = std::chrono::steady_clock::now();
    const auto serverGone = [&] { return server.ConnectedCount() == 0; };
    const auto clientGone = [&] { return !client.IsConnectedClient(); };
    PumpUntil([&] { return serverGone() || clientGone(); }, 4);
    const double firstGone = std::chrono::duration<double>(std::chrono::steady_clock::now() - silentSince).count();
    // The last word may have come up to a keep-alive interval before the line went dead.
    EXPECT_GE(firstGone, 0.5 * k_TimeoutMs / 1000.0) << "dropped long before the time-out";
    // Well inside the much longer limit left to unacknowledged commands, so the silence did it.
    ASSERT_TRUE(PumpUntil([&] { return serverGone() && clientGone(); }, 4))
        << "server: " << server.ConnectedCount() << " clients, client " << (clientGone() ? "gone" : "connected");
}

TEST_F(RelayTest, AForgedOwnerOnlyCallOverABadLineChangesNothing) {
    NetSession& server = Server();
    UdpRelay& relay = Relay(server.Port(), 11);
    ASSERT_TRUE(relay.Ok());
    NetSession& a = Client("a", relay.Port());
    NetSession& b = Client("b", relay.Port());
    ASSERT_TRUE(a.IsConnectedClient() && b.IsConnectedClient());
    NetEntity* object = server.Spawn("probe", {}, Quat::Identity(), a.LocalClientId());
    ASSERT_NE(object, nullptr);
    const NetObjectId id = object->Id();
    const auto everyone = {&server, &a, &b};
    ASSERT_TRUE(PumpUntil([&] { return AllHold(everyone, id); }, 10)) << Whereabouts(everyone, id);
    m_Journal.clear();
    Probe& onB = *ProbeOf(b, id);
    for (int i = 0; i < 20; ++i) onB.ToServer(i);
    ASSERT_TRUE(PumpUntil([&] { return server.Stats().droppedNotAllowed == 20; }, 10)) << Whereabouts(everyone, id);
    EXPECT_TRUE(m_Journal.empty());
}

}  // namespace
}  // namespace eng::test
