// The small derived answers of the combat, network and gore settings.

#include <gtest/gtest.h>

#include "game/config/BuildChannel.h"
#include "game/config/CombatConfig.h"
#include "game/config/GoreConfig.h"
#include "game/config/NetConfig.h"

namespace qm {
namespace {

// The impact type picks both a pair of minimum and full speeds and a damage per joule. The cast
// value 9 matches neither Flat nor Thrust and must still get a usable pair, (1.5, 6.0), rather
// than zeros.
TEST(CombatConfigTest, ImpactChoosesItsSpeedsAndDamage) {
    const CombatConfig combat;
    EXPECT_EQ(combat.SpeedMinFull(ImpactType::Flat), eng::Vec2(2.0f, 8.0f));
    EXPECT_EQ(combat.SpeedMinFull(ImpactType::Thrust), eng::Vec2(1.0f, 4.0f));
    EXPECT_EQ(combat.SpeedMinFull(static_cast<ImpactType>(9)), eng::Vec2(1.5f, 6.0f));
    EXPECT_FLOAT_EQ(combat.DamagePerJoule(ImpactType::Thrust), 2.0f);
    EXPECT_FLOAT_EQ(combat.DamagePerJoule(ImpactType::Flat), 0.25f);
    EXPECT_FLOAT_EQ(combat.DamagePerJoule(ImpactType::Slash), 0.9f);
}

TEST(NetConfigTest, ArenaBoundsGrowByTheMargin) {
    const NetConfig net;
    // The margin is added to each extent, so 1 turns 16.5 into 17.5 and 4 into 5, while a margin
    // of 0 gives the bare arena.
    const ArenaBox box = net.ArenaBounds(1.0f);
    EXPECT_EQ(box.center, eng::Vec3(0.0f, 2.0f, 0.0f));
    EXPECT_EQ(box.extents, eng::Vec3(17.5f, 5.0f, 17.5f));
    EXPECT_EQ(net.ArenaBounds(0.0f).extents, eng::Vec3(16.5f, 4.0f, 16.5f));
}

TEST(NetConfigTest, RegularBuildReadsTheSettings) {
    // An ASSERT ends the test here in a playtest build, because the values expected below are
    // those of a regular build.
    ASSERT_FALSE(BuildChannel::Playtest);
    NetConfig net;
    EXPECT_EQ(net.Protocol(), "quillmarch-proto-11");
    EXPECT_EQ(net.FirstShard(), 1);
    EXPECT_TRUE(net.AntiCheat());
    net.antiCheat = false;
    EXPECT_FALSE(net.AntiCheat());
    // The count is held to at least 1 when it is read, not when the field is written: 4 stays 4,
    // while 0 and -3 both answer 1.
    for (const auto& [count, expected] : {std::pair{4, 4}, std::pair{0, 1}, std::pair{-3, 1}, std::pair{1, 1}}) {
        net.shardCount = count;
        EXPECT_EQ(net.ShardCount(), expected) << count;
    }
}

TEST(NetConfigTest, DeploymentDefaultsStayOnThisMachine) {
    const NetConfig net;
    EXPECT_EQ(net.serverAddress, "127.0.0.1");
    EXPECT_EQ(net.backendUrl, "https://127.0.0.1:8787");
    EXPECT_TRUE(net.backendCertSha256.empty());
    EXPECT_EQ(net.backendCertSha256, NetConfig::DeployedCertPin);
    EXPECT_TRUE(net.joinPassword.empty());
}

TEST(GoreConfigTest, BloodColorFollowsTheBleeding) {
    const GoreConfig gore;
    EXPECT_EQ(gore.BloodColor(BleedKind::Capillary), gore.bloodColor);
    EXPECT_EQ(gore.BloodColor(BleedKind::Venous), gore.venousColor);
    EXPECT_EQ(gore.BloodColor(BleedKind::Arterial), gore.arterialColor);
    // A kind outside the named ones falls back to the capillary colour.
    EXPECT_EQ(gore.BloodColor(static_cast<BleedKind>(5)), gore.bloodColor);
    // Were these two equal, the checks above could not tell venous from arterial.
    EXPECT_NE(gore.venousColor, gore.arterialColor);
}

}  // namespace
}  // namespace qm
