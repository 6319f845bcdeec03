// The small scene parts that go with the network object: the client-only switch and the network
// clock's frame step.

#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "game/net/NetClock.h"
#include "game/net/clock/NetClockComponent.h"
#include "game/session/ClientOnly.h"
#include "support/RoomPorts.h"

namespace qm::test {
namespace {

// Counts starts in a static, so the figure belongs to the class and not to one object. It outlives
// each pass of the loop below and has to be set back to zero there.
class Counter : public eng::Component {
public:
    static inline int s_Started = 0;

protected:
    void OnStart() override { ++s_Started; }
};

using SceneSwitchesTest = SessionTest;

TEST_F(SceneSwitchesTest, AClientOnlyObjectIsSwitchedOffOnADedicatedServerBeforeAnythingOnItStarts) {
    for (const bool server : {false, true}) {
        Counter::s_Started = 0;
        const std::optional<uint16_t> port = eng::test::FreeRoomPorts(1, 100);
        ASSERT_TRUE(port);
        std::vector<std::string> args = {"-port", std::to_string(*port)};
        if (server) args.push_back("-server");
        Start(args);
        eng::GameObject& panel = eng::Scene::CreateObject("Panel");
        // Counter goes on ahead of ClientOnly. A count of zero on the server therefore shows that
        // the switch also holds back components added before it.
        panel.AddComponent<Counter>();
        panel.AddComponent<ClientOnly>();
        Step();
        EXPECT_EQ(panel.ActiveSelf(), !server);
        EXPECT_EQ(Counter::s_Started, server ? 0 : 1);
        Stop();
    }
}

TEST_F(SceneSwitchesTest, TheClockTakesServerTimeWhileASessionServesAndDropsItWhenItStops) {
    const std::optional<uint16_t> port = eng::test::FreeRoomPorts(1, 100);
    ASSERT_TRUE(port);
    Start({"-port", std::to_string(*port)});
    eng::Scene::CreateObject("Clock").AddComponent<NetClockComponent>();
    Step();
    // Start was given no -server, so no session serves yet, and the clock component alone does not
    // make the clock valid.
    EXPECT_FALSE(NetClock::Valid());
    ASSERT_TRUE(Network().StartServer());
    Step();
    EXPECT_TRUE(NetClock::Valid());
    // The offset brings local frame time to the server's clock, which started with the session.
    EXPECT_NEAR(NetClock::Now(), Session().ServerTime(), 0.05);
    Network().Leave();
    ASSERT_TRUE(PumpUntil([] { return !Session().IsRunning(); }));
    // One more frame after the session has ended lets the clock drop the server's time. From then
    // on Now is exactly the local frame time, hence the comparison without a tolerance.
    Step();
    EXPECT_FALSE(NetClock::Valid());
    EXPECT_DOUBLE_EQ(NetClock::Now(), eng::Time::Now());
}

}  // namespace
}  // namespace qm::test
