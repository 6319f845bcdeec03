/*
 * Pins down the numbers behind a fighter's condition: when a blow opens a hand, how injuries
 * weaken grip and movement, how held supplies change the reported health, and when breath runs
 * out. The PlayerVitals calls are static and take all they need as arguments, so each expectation
 * stands alone. BreathModel keeps its exertion and winded flag between steps, so its test depends
 * on the order of the calls.
 */
#include "game/player/rulings/PlayerVitals.h"

#include <gtest/gtest.h>

#include <limits>

#include "game/config/GameConfig.h"

namespace qm {
namespace {

// The forearm rows bracket 1.6 times the threshold, 14.4, and the fully hurt hand rows bracket
// 0.45 times it, 4.05. NaN damage must disarm nobody.
TEST(PlayerVitalsTest, ABlowDisarmsAtItsThresholdAndAForearmNeedsMore) {
    constexpr float threshold = 9.0f;
    struct Case {
        Bone bone;
        float damage;
        float armImpairment;
        Hand expected;
    };
    const Case cases[] = {
        {Bone::HandL, 9.0f, 0.0f, Hand::Left},
        {Bone::HandR, 8.99f, 0.0f, Hand::None},
        {Bone::ForearmR, 14.41f, 0.0f, Hand::Right},
        {Bone::ForearmR, 14.39f, 0.0f, Hand::None},
        // A fully hurt arm lets go at 0.45 of the threshold.
        {Bone::HandR, 4.06f, 1.0f, Hand::Right},
        {Bone::HandR, 4.0f, 1.0f, Hand::None},
        {Bone::Chest, 100.0f, 0.0f, Hand::None},
        {Bone::HandL, std::numeric_limits<float>::quiet_NaN(), 0.0f, Hand::None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.bone));
        EXPECT_EQ(PlayerVitals::DisarmedHand(c.bone, c.damage, threshold, c.armImpairment), c.expected);
    }
    // A threshold of zero turns disarming off, even for a blow of 50.
    EXPECT_EQ(PlayerVitals::DisarmedHand(Bone::HandL, 50.0f, 0.0f, 0.0f), Hand::None);
}

TEST(PlayerVitalsTest, GripMovementAndViewDelay) {
    EXPECT_FLOAT_EQ(PlayerVitals::GripStrength(Hand::None, Hand::None, 0.2f, 0.3f, true), 1.0f);
    EXPECT_FLOAT_EQ(PlayerVitals::GripStrength(Hand::Right, Hand::None, 0.2f, 0.4f, false), 0.4f);
    // Two hands on the weapon average their arms: (1.0 + 0.4) / 2 = 0.7.
    EXPECT_FLOAT_EQ(PlayerVitals::GripStrength(Hand::Right, Hand::Left, 1.0f, 0.4f, false), 0.7f);
    EXPECT_FLOAT_EQ(PlayerVitals::GripStrength(Hand::Left, Hand::Right, 1.0f, 0.4f, true), 0.6f);

    PlayerVitals::MoveFactors f;
    f.legs = 0.5f;
    f.gutsOut = 1.0f;
    f.winded = true;
    EXPECT_FLOAT_EQ(PlayerVitals::MoveScale(f, 0.55f, 0.4f, 0.6f), 0.5f * 0.55f * 0.75f);

    // The result is whole milliseconds held to 1..1000: 0.2 ms still gives 1, and 2 s is cut to
    // 1000.
    EXPECT_EQ(PlayerVitals::ViewDelayMs(0.0002f), 1);
    EXPECT_EQ(PlayerVitals::ViewDelayMs(0.0004f), 1);
    EXPECT_EQ(PlayerVitals::ViewDelayMs(0.1004f), 100);
    EXPECT_EQ(PlayerVitals::ViewDelayMs(2.0f), 1000);
    // Reaching 90 counts as a crossing; rising further from it does not.
    EXPECT_TRUE(PlayerVitals::Crossed(89, 90));
    EXPECT_FALSE(PlayerVitals::Crossed(90, 95));
}

TEST(PlayerVitalsTest, SuppliesInHandsLeaveTheBeltCount) {
    const AnatomyConfig anatomy = GameConfig::CreateDefault().anatomy;
    const HealthModel model(anatomy, 100.0f);
    const HealthState none = PlayerVitals::StateOf(model, Supply::None, Supply::None);
    const HealthState one = PlayerVitals::StateOf(model, Supply::Bandage, Supply::None);
    const HealthState two = PlayerVitals::StateOf(model, Supply::Bandage, Supply::Bandage);
    // Needs a default belt with at least one bandage, while the next check also allows for a count
    // that stops at zero.
    EXPECT_EQ(one.bandages, none.bandages - 1);
    EXPECT_EQ(two.bandages, none.bandages >= 2 ? none.bandages - 2 : 0);
    EXPECT_EQ(two.tourniquets, none.tourniquets);
    EXPECT_EQ(two.supplyLeft, static_cast<uint8_t>(Supply::Bandage));
}

TEST(BreathModelTest, AWindedFighterRecoversOnlyWellBelowCapacity) {
    BreathModel breath;
    const float loss = 1.0f;  // capacity 3.5
    // Fast hands for long enough fill the capacity.
    while (!breath.winded) ASSERT_FALSE(breath.Step(loss, 8.0f, 0.1f, false) && !breath.winded);
    EXPECT_GE(breath.exertion, 3.5f);
    // Resting recovers 0.7 per second: still winded above 0.35 of the capacity.
    while (breath.exertion > 0.35f * 3.5f + 0.1f) {
        // A step recovers 0.07 and the loop ends 0.1 above the 1.225 mark, so no step here can
        // reach it and clear the flag early.
        breath.Step(loss, 0.0f, 0.1f, false);
        ASSERT_TRUE(breath.winded) << breath.exertion;
    }
    while (breath.exertion > 0.35f * 3.5f) breath.Step(loss, 0.0f, 0.1f, false);
    EXPECT_FALSE(breath.winded);
    // A healthy chest never runs out of breath.
    BreathModel healthy;
    for (int i = 0; i < 100; ++i) healthy.Step(0.0f, 8.0f, 0.1f, false);
    EXPECT_FALSE(healthy.winded);
    EXPECT_EQ(healthy.exertion, 0.0f);
}

}  // namespace
}  // namespace qm
