// The owner's rules of a held item: sliding grips, support heights, the disarm fling, the throw
// watch, holster thinning and the support hand another peer shows.

#include "game/weapons/rulings/HeldItemRules.h"

#include <gtest/gtest.h>

#include "engine/math/Rotation.h"

namespace qm {
namespace {

using eng::Quat;
using eng::Vec3;

void ExpectNear(Vec3 a, Vec3 b, float tolerance = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(HeldItemRules, GripsSlideOnlyWithinTheirRangeAndSupportStaysOnTheItem) {
    SwordDefinition def;
    EXPECT_FALSE(HeldItemRules::SlidingGrip(def));
    def.gripSlideMin = -0.1f;
    def.gripSlideMax = -0.1f + 0.0009f;
    EXPECT_FALSE(HeldItemRules::SlidingGrip(def)) << "less than a millimetre is no slide";
    def.gripSlideMax = 0.6f;
    EXPECT_TRUE(HeldItemRules::SlidingGrip(def));
    EXPECT_FLOAT_EQ(HeldItemRules::GripShift(def, 0.3f), 0.3f);
    EXPECT_FLOAT_EQ(HeldItemRules::GripShift(def, -0.5f), -0.1f);
    EXPECT_FLOAT_EQ(HeldItemRules::GripShift(def, 0.9f), 0.6f);
    EXPECT_FLOAT_EQ(HeldItemRules::SupportHeight(def, -1.0f), def.pommelY);
    EXPECT_FLOAT_EQ(HeldItemRules::SupportHeight(def, 5.0f), def.TipY());
}

TEST(HeldItemRules, ADisarmFlingsAlongTheBlowWithALiftAndAZeroBlowDropsTheItem) {
    // 2 kg: 2 x 2.2 = 4.4 N·s per unit of direction.
    ExpectNear(HeldItemRules::DisarmImpulse({3, 0, 0}, 2.0f), Vec3(4.4f, 0.25f * 4.4f, 0));
    ExpectNear(HeldItemRules::DisarmImpulse({0, 0, 0}, 2.0f), Vec3(0, -0.75f * 4.4f, 0));
    ExpectNear(HeldItemRules::DisarmImpulse({0.009f, 0, 0}, 2.0f), Vec3(0, -0.75f * 4.4f, 0));
    // A light item is flung as if it weighed half a kilogram.
    ExpectNear(HeldItemRules::DisarmImpulse({0, 0, -1}, 0.1f), Vec3(0, 0.25f * 1.1f, -1.1f));
}

TEST(HeldItemRules, AThrowEndsAfterRestingAfterItsFlightAtARegrabOrOnTheArena) {
    ThrowWatch slowed;
    slowed.Throw(1.0f);
    slowed.Step(0.5f, 0.1f, 1.1f, false);
    slowed.Step(0.5f, 0.1f, 1.2f, false);
    EXPECT_TRUE(slowed.thrown);
    slowed.Step(5.0f, 0.1f, 1.3f, false);  // a bounce starts the rest over
    slowed.Step(0.5f, 0.2f, 1.5f, false);
    EXPECT_TRUE(slowed.thrown);
    slowed.Step(0.5f, 0.1f, 1.6f, false);
    EXPECT_FALSE(slowed.thrown) << "0.3 s below the rest speed";

    ThrowWatch flying;
    flying.Throw(1.0f);
    flying.Step(8.0f, 0.1f, 5.0f, false);
    EXPECT_TRUE(flying.thrown);
    flying.Step(8.0f, 0.1f, 5.01f, false);
    EXPECT_FALSE(flying.thrown) << "over 4 s of flight";

    ThrowWatch caught;
    caught.Throw(1.0f);
    caught.Step(8.0f, 0.1f, 1.1f, true);
    EXPECT_FALSE(caught.thrown);

    ThrowWatch grazed;
    grazed.Throw(1.0f);
    grazed.Touched(1.04f);
    EXPECT_TRUE(grazed.thrown) << "the arena right at the throw is where it left the hand";
    grazed.Touched(1.06f);
    EXPECT_FALSE(grazed.thrown);
}

TEST(HeldItemRules, HolsteredSamplesAreThinnedToOneInSixAndATeleportRestartsTheCount) {
    int skip = 0;
    int queued = 0;
    for (int step = 0; step < 18; ++step) {
        skip = HeldItemRules::NextHolsterSkip(skip, true, false);
        if (skip == 0) ++queued;
    }
    EXPECT_EQ(queued, 3);
    skip = HeldItemRules::NextHolsterSkip(3, true, true);
    EXPECT_EQ(skip, 0);
    EXPECT_EQ(HeldItemRules::NextHolsterSkip(4, false, false), 0) << "held items send every step";
}

TEST(HeldItemRules, AShownSupportHandMustLieOnTheItemAndIsTurnedOntoItsAxis) {
    SwordDefinition def;  // pommel at -0.13 m, tip at TipY
    GripPose grip;
    grip.position = {0.0f, -0.02f, 0.03f};
    // The item lies along world +x; the hand's rotation puts the item's axis along world +z.
    const Quat itemRot = eng::AngleAxis(-90.0f, {0, 0, 1});
    const Vec3 itemPos{1, 1, 1};
    const Quat handRot = eng::AngleAxis(90.0f, {1, 0, 0});
    Vec3 pose;
    Quat rotation;

    struct Case {
        Vec3 local;  // hand position in the item's frame
        bool shown;
    };
    const Case cases[] = {
        {{0.1f, 0.3f, 0.0f}, true},
        {{0.0f, 0.3f, 0.141f}, false},
        {{0.1f, 0.0f, 0.1f}, false},  // 0.141 m from the axis
        {{0.0f, def.pommelY - 0.079f, 0.0f}, true},
        {{0.0f, def.pommelY - 0.081f, 0.0f}, false},
        {{0.0f, def.TipY() + 0.081f, 0.0f}, false},
    };
    for (const Case& c : cases) {
        const Vec3 hand = itemPos + itemRot * c.local;
        EXPECT_EQ(HeldItemRules::SupportGripPose(def, grip, itemPos, itemRot, hand, handRot, pose, rotation), c.shown)
            << c.local.x << "," << c.local.y << "," << c.local.z;
    }

    const Vec3 hand = itemPos + itemRot * Vec3(0.05f, 0.3f, 0.0f);
    ASSERT_TRUE(HeldItemRules::SupportGripPose(def, grip, itemPos, itemRot, hand, handRot, pose, rotation));
    // The turned hand holds the item's axis, and its grip point sits on the axis at the hand's height.
    ExpectNear(rotation * (grip.rotation * eng::k_Up), itemRot * eng::k_Up);
    ExpectNear(pose + rotation * grip.position, itemPos + itemRot * Vec3(0, 0.3f, 0));
}

}  // namespace
}  // namespace qm
