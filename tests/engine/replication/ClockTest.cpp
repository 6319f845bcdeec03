/*
 * Checks the clock a session reports: a connected client must agree with its server on time, tick
 * and round trip, while a session that was never started reads zero for all three.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

#include "NetFixture.h"

namespace eng::test {
namespace {

using ClockTest = NetTest;

TEST_F(ClockTest, AClientKnowsTheServersClockTickAndRoundTrip) {
    NetSession& server = Make("server");
    server.Settings().tickRate = 30;
    ASSERT_TRUE(server.StartServer("127.0.0.1", 0));
    PumpFor(0.2);  // so the server's clock is well away from the client's
    NetSession& client = Client("a", server.Port());
    client.Settings().tickRate = 30;
    ASSERT_TRUE(PumpUntil([&] { return client.RoundTripTime() > 0; }));
    PumpFor(0.6);  // a ping or two more

    // The server had already run for 0.2 s when the client was made, so a clock counted from the
    // client's own start would miss this 0.01 s tolerance.
    EXPECT_NEAR(client.ServerTime(), server.ServerTime(), 0.01);
    EXPECT_GE(server.ServerTime(), 0.2);
    EXPECT_LT(client.RoundTripTime(), 0.05);
    EXPECT_GT(server.RoundTripTime(client.LocalClientId()), 0.0);
    const double time = server.ServerTime();
    const int64_t tick = server.Tick();
    // At 30 ticks a second, 0.8 s gives 24, so 23 to 25 pass.
    EXPECT_NEAR(static_cast<double>(tick), std::floor(time * 30), 1.0);
    EXPECT_LE(std::llabs(client.Tick() - tick), 1);
    EXPECT_EQ(client.RoundTripTime(12345), client.RoundTripTime()) << "a client only knows the way to the server";
}

TEST_F(ClockTest, OfflineThereIsNoServerClock) {
    NetSession& idle = Make("idle");
    EXPECT_FALSE(idle.IsListening());
    EXPECT_EQ(idle.ServerTime(), 0.0);
    EXPECT_EQ(idle.Tick(), 0);
    EXPECT_EQ(idle.RoundTripTime(), 0.0);
}

}  // namespace
}  // namespace eng::test
