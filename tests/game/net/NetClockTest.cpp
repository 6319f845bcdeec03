#include "game/net/NetClock.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/config/GameConfig.h"

namespace qm {
namespace {

class NetClockTest : public ::testing::Test {
protected:
    void SetUp() override { UseNet(GameConfig::CreateDefault().net); }
    void TearDown() override { eng::ResetProcessState(); }

    static void UseNet(const NetConfig& net) {
        eng::ResetProcessState();
        GameConfig config = GameConfig::CreateDefault();
        config.net = net;
        GameConfig::SetInstance(config);
        eng::Time::SetMaxFrameStep(1.0f);
    }

    // One frame of `dt` seconds in which the network reads server time `ahead` seconds past local
    // time, or reports no listening session.
    static void Frame(double dt, std::optional<double> ahead) {
        eng::Time::BeginFrame(dt);
        NetClock::Sync(ahead ? std::optional<double>(eng::Time::Now() + *ahead) : std::nullopt);
    }

    // Frames until the delay settles, with the offset held at `ahead`.
    static void Settle(double ahead) {
        for (int i = 0; i < 2000; ++i) Frame(0.1, ahead);
    }
};

TEST_F(NetClockTest, OfflineItRunsOnLocalTimeAndTheConfiguredDelay) {
    Frame(0.5, std::nullopt);
    EXPECT_FALSE(NetClock::Valid());
    EXPECT_DOUBLE_EQ(NetClock::Now(), eng::Time::Now());
    EXPECT_FLOAT_EQ(NetClock::InterpolationDelay(), 0.1f);
    EXPECT_DOUBLE_EQ(NetClock::RenderTime(), eng::Time::Now() - 0.1f);
    NetClock::ObserveRemoteSample(0.0);
    EXPECT_EQ(NetClock::RemoteLag(), 0.0f) << "samples are not measured offline";
}

TEST_F(NetClockTest, TheOffsetSnapsOnceThenFollowsSmallChangesAndSnapsOnJumps) {
    Frame(0.02, 100.0);
    ASSERT_TRUE(NetClock::Valid());
    EXPECT_NEAR(NetClock::Now() - eng::Time::Now(), 100.0, 1e-9);

    Frame(0.02, 100.2);  // 0.2 s off: a tenth of it is taken
    EXPECT_NEAR(NetClock::Now() - eng::Time::Now(), 100.02, 1e-9);
    Frame(0.02, 100.32);  // 0.3 s off: taken whole
    EXPECT_NEAR(NetClock::Now() - eng::Time::Now(), 100.32, 1e-9);

    eng::Time::SetFixedStep(0.01f);
    eng::Time::BeginPhysicsStep();
    EXPECT_NEAR(NetClock::FixedNow() - eng::Time::FixedNow(), 100.32, 1e-9);
    eng::Time::EndPhysicsStep();

    Frame(0.02, std::nullopt);  // the session ends
    EXPECT_FALSE(NetClock::Valid());
    EXPECT_DOUBLE_EQ(NetClock::Now(), eng::Time::Now());
    Frame(0.02, 50.0);  // a new one snaps again
    EXPECT_NEAR(NetClock::Now() - eng::Time::Now(), 50.0, 1e-9);
}

TEST_F(NetClockTest, SampleAgesAreClampedAndANaNStampIsIgnored) {
    struct Row {
        double age;  // how old the stamp is when it arrives, s
        float lag;
    };
    for (const Row& row : {Row{-0.5, 0.0f}, Row{3.0, 1.0f}, Row{0.04, 0.04f}}) {
        SCOPED_TRACE(row.age);
        Frame(0.02, std::nullopt);  // each row in a fresh session
        Frame(0.02, 10.0);
        NetClock::ObserveRemoteSample(NetClock::Now() - row.age);
        EXPECT_NEAR(NetClock::RemoteLag(), row.lag, 1e-6f);
        NetClock::ObserveRemoteSample(std::numeric_limits<double>::quiet_NaN());
        EXPECT_NEAR(NetClock::RemoteLag(), row.lag, 1e-6f);
    }
    // Later ages are averaged in by a twentieth.
    NetClock::ObserveRemoteSample(NetClock::Now() - 0.24);
    EXPECT_NEAR(NetClock::RemoteLag(), 0.04f + 0.2f * 0.05f, 1e-6f);
}

TEST_F(NetClockTest, TheDelayAdaptsToLagJitterAndTickWithinItsBounds) {
    struct Row {
        uint32_t tickRate;
        float maxDelay;
        double age;
        float delay;
    };
    const Row rows[] = {
        {60, 0.3f, 0.04, 0.04f + 0.025f + 1.0f / 60.0f},  // 0.081667, inside 0.07..0.3
        {60, 0.3f, 0.5, 0.3f},                            // capped
        {60, 0.3f, 0.0, 0.07f},                           // floored
        {0, 2.0f, 0.04, 0.04f + 0.025f + 1.0f},           // no tick rate counts as one a second
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.delay);
        NetConfig net = GameConfig::CreateDefault().net;
        net.tickRate = row.tickRate;
        net.maxInterpolationDelay = row.maxDelay;
        UseNet(net);
        Frame(0.1, 3.0);
        Settle(3.0);
        EXPECT_FLOAT_EQ(NetClock::InterpolationDelay(), 0.1f) << "no sample seen, no change";
        NetClock::ObserveRemoteSample(NetClock::Now() - row.age);
        Settle(3.0);
        EXPECT_NEAR(NetClock::InterpolationDelay(), row.delay, 1e-6f);
        EXPECT_NEAR(NetClock::RenderTime(), NetClock::Now() - row.delay, 1e-6);
    }
}

TEST_F(NetClockTest, TheDelayMovesAtMostAFiftiethOfASecondPerSecond) {
    eng::Time::SetScale(0.25f);  // slowed game time does not slow the delay's change
    Frame(1.0 / 72.0, 1.0);
    NetClock::ObserveRemoteSample(NetClock::Now() - 0.5);
    float before = NetClock::InterpolationDelay();
    for (int frame = 0; frame < 3; ++frame) {
        Frame(1.0 / 72.0, 1.0);
        EXPECT_NEAR(NetClock::InterpolationDelay() - before, 0.05f / 72.0f, 1e-7f);  // about 0.000694 s
        before = NetClock::InterpolationDelay();
    }
}

}  // namespace
}  // namespace qm
