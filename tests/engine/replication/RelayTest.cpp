#include <gmock/gmock.h>
#include <gtest/gtest.h>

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
    NetEntity* object = server.Spawn("probe", {}, Quat::Identity(), a.LocalClientId());
    const NetObjectId id = object->Id();
    Probe& onServer = *object->GetComponent<Probe>();
    ASSERT_TRUE(PumpUntil([&] { return ProbeOf(a, id) && ProbeOf(b, id); }, 10));
    m_Journal.clear();

    constexpr int k_Rounds = 120;
    for (int i = 1; i <= k_Rounds; ++i) {
        onServer.Health.Set(i);
        onServer.ToEveryone(i, {});
        onServer.Stream(static_cast<uint32_t>(i));
        ProbeOf(a, id)->Aim.Set({static_cast<float>(i), 0, 0});
        Pump();
    }
    const auto settled = [&] {
        return ProbeOf(a, id)->Health.Value() == k_Rounds && ProbeOf(b, id)->Health.Value() == k_Rounds &&
               ProbeOf(b, id)->Aim.Value().x == k_Rounds && onServer.Aim.Value().x == k_Rounds &&
               Numbers("b: everyone-call ").size() == k_Rounds;
    };
    ASSERT_TRUE(PumpUntil(settled, 20)) << "relay passed " << relay.Passed() << ", dropped " << relay.Dropped();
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

TEST_F(RelayTest, AForgedOwnerOnlyCallOverABadLineChangesNothing) {
    NetSession& server = Server();
    UdpRelay& relay = Relay(server.Port(), 11);
    ASSERT_TRUE(relay.Ok());
    NetSession& a = Client("a", relay.Port());
    NetSession& b = Client("b", relay.Port());
    const NetObjectId id = server.Spawn("probe", {}, Quat::Identity(), a.LocalClientId())->Id();
    ASSERT_TRUE(PumpUntil([&] { return ProbeOf(a, id) && ProbeOf(b, id); }, 10));
    m_Journal.clear();
    for (int i = 0; i < 20; ++i) ProbeOf(b, id)->ToServer(i);
    ASSERT_TRUE(PumpUntil([&] { return server.Stats().droppedNotAllowed == 20; }, 10));
    EXPECT_TRUE(m_Journal.empty());
}

}  // namespace
}  // namespace eng::test
