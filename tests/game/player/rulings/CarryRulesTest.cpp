// The checks on carry and drop poses from other peers.

#include <gtest/gtest.h>

#include <limits>

#include "game/net/records/Reports.h"
#include "game/player/rulings/CarryRules.h"

namespace qm {
namespace {

constexpr float k_Nan = std::numeric_limits<float>::quiet_NaN();
constexpr float k_Inf = std::numeric_limits<float>::infinity();

// One pose and the verdict that all three checks must share on it; the name is printed when a row
// fails.
struct PoseCase {
    const char* name;
    eng::Vec3 pos;
    eng::Quat rot;
    bool usable;
};

// The rotation's length decides, not whether it is a unit: 0.0005 in two components is about
// 0.0007 long and refused, while 0.0011 in one passes, so the limit lies between. The huge
// rotation has finite components, but 3e38 squared overflows a float, so a test of the components
// alone would let it through.
TEST(CarryRulesTest, APoseIsUsableOnlyWhenFiniteWithARotationLongEnoughToNormalise) {
    const PoseCase cases[] = {
        {"identity", {0.1f, 0.2f, 0.3f}, eng::Quat::Identity(), true},
        {"unnormalised but long", {0.0f, 0.0f, 0.0f}, eng::Quat(2.0f, 0.0f, 0.0f, 0.0f), true},
        {"zero rotation", {0.0f, 0.0f, 0.0f}, eng::Quat(0.0f, 0.0f, 0.0f, 0.0f), false},
        {"near-zero rotation", {0.0f, 0.0f, 0.0f}, eng::Quat(0.0005f, 0.0f, 0.0005f, 0.0f), false},
        {"rotation just long enough", {0.0f, 0.0f, 0.0f}, eng::Quat(0.0011f, 0.0f, 0.0f, 0.0f), true},
        {"nan position", {k_Nan, 0.0f, 0.0f}, eng::Quat::Identity(), false},
        {"infinite position", {0.0f, -k_Inf, 0.0f}, eng::Quat::Identity(), false},
        {"nan rotation", {0.0f, 0.0f, 0.0f}, eng::Quat(1.0f, k_Nan, 0.0f, 0.0f), false},
        {"huge rotation", {0.0f, 0.0f, 0.0f}, eng::Quat(3e38f, 3e38f, 0.0f, 0.0f), false},
    };
    for (const PoseCase& c : cases) {
        EXPECT_EQ(CarryRules::PoseUsable(c.pos, c.rot), c.usable) << c.name;
        // With a valid hand and default velocities only the pose can fail, so the carry and drop
        // checks must agree with PoseUsable.
        GoreCarry carry;
        carry.hand = Hand::Right;
        carry.localPos = c.pos;
        carry.localRot = c.rot;
        EXPECT_EQ(CarryRules::CarryUsable(carry), c.usable) << c.name;
        EXPECT_EQ(CarryRules::DropPlaceable(c.pos, c.rot, {}, {}), c.usable) << c.name;
    }
}

TEST(CarryRulesTest, ACarryNeedsASideHandAndADropNeedsFiniteVelocities) {
    GoreCarry carry;
    carry.localRot = eng::Quat::Identity();
    // None is a named value but no side, and 7 is outside the enumeration, as a cast byte can be;
    // both must be refused.
    for (Hand hand : {Hand::None, static_cast<Hand>(7)}) {
        carry.hand = hand;
        EXPECT_FALSE(CarryRules::CarryUsable(carry));
    }
    carry.hand = Hand::Left;
    EXPECT_TRUE(CarryRules::CarryUsable(carry));
    const eng::Quat r = eng::Quat::Identity();
    EXPECT_FALSE(CarryRules::DropPlaceable({}, r, {k_Inf, 0.0f, 0.0f}, {}));
    EXPECT_FALSE(CarryRules::DropPlaceable({}, r, {}, {0.0f, k_Nan, 0.0f}));
    // A speed of 20 is over the drop limit of 14 and still placeable: only a velocity that is not
    // finite refuses a drop.
    EXPECT_TRUE(CarryRules::DropPlaceable({}, r, {20.0f, 0.0f, 0.0f}, {0.0f, 50.0f, 0.0f}));
}

// A huge but finite offset would overflow once the hand's frame or the spring takes it.
TEST(CarryRulesTest, ACarryHoldsItsPieceNoFartherOffThanAPieceIsLong) {
    // The second offset is about 1.46 long and passes, 1.6 does not, so the limit falls between.
    const struct {
        eng::Vec3 offset;
        bool usable;
    } cases[] = {
        {{0.0f, 0.0f, 0.0f}, true},
        {{0.0f, -1.45f, 0.2f}, true},
        {{0.0f, 0.0f, -1.6f}, false},
        {{3e38f, 1.0f, 0.5f}, false},
        {{-3e38f, 0.0f, 0.0f}, false},
    };
    for (const auto& c : cases) {
        GoreCarry carry;
        carry.hand = Hand::Left;
        carry.localPos = c.offset;
        carry.localRot = eng::Quat::Identity();
        EXPECT_EQ(CarryRules::CarryUsable(carry), c.usable) << c.offset.x << " " << c.offset.y << " " << c.offset.z;
    }
}

TEST(CarryRulesTest, ClampingKeepsTheDirectionAndOnlyShortens) {
    // The length is 20, so a scale of 0.7 gives (0, 8.4, 11.2), with y / z still 0.75.
    const eng::Vec3 fast = CarryRules::ClampLength({0.0f, 12.0f, 16.0f}, CarryRules::k_MaxDropSpeed);
    EXPECT_NEAR(eng::Length(fast), 14.0f, 1e-4f);
    EXPECT_NEAR(fast.y / fast.z, 0.75f, 1e-5f);
    // About 3.74 long, under the limit, so it must come back exactly equal, not rescaled.
    const eng::Vec3 slow{1.0f, 2.0f, 3.0f};
    EXPECT_EQ(CarryRules::ClampLength(slow, CarryRules::k_MaxDropSpeed), slow);
}

}  // namespace
}  // namespace qm
