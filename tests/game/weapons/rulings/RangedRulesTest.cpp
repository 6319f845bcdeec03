// The scene-free pieces of bow and crossbow handling: grip and trigger hysteresis, the quiver over
// the shoulder, the draw byte every peer sees and the stamp window the server accepts.

#include <gtest/gtest.h>

#include <limits>

#include "game/weapons/rulings/RangedRules.h"

namespace qm {
namespace {

using eng::Vec3;

// NaN compares false with everything, itself included, so a range check made only of rejections
// would let it through.
constexpr double k_NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double k_Inf = std::numeric_limits<double>::infinity();

// Both functions take the previous state, since a value between the thresholds keeps whatever was
// there. The grip closes from 0.6 and opens at 0.35, the trigger closes from 0.7 and opens at 0.4,
// so a held 0.4 keeps the grip but lets the trigger go.
TEST(RangedRules, GripAndTriggerCloseHighAndOpenLow) {
    struct Case {
        float value;
        bool was;
        bool grip;
        bool trigger;
    };
    const Case cases[] = {
        {0.6f, false, true, false},  {0.59f, false, false, false}, {0.36f, true, true, false},
        {0.35f, true, false, false}, {0.7f, false, true, true},    {0.41f, true, true, true},
        {0.4f, true, true, false},   {0.69f, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << (c.was ? " held" : " open"));
        EXPECT_EQ(RangedRules::FreeGrip(c.value, c.was), c.grip);
        EXPECT_EQ(RangedRules::Trigger(c.value, c.was), c.trigger);
    }
}

TEST(RangedRules, TheQuiverIsOverTheShoulderNotInFrontOrBelow) {
    const Vec3 head(0.0f, 1.7f, 0.0f);
    const Vec3 forward(0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(RangedRules::InQuiver(head, forward, head + Vec3(0.15f, 0.1f, -0.12f)));
    EXPECT_TRUE(RangedRules::InQuiver(head, forward, head + Vec3(0.0f, 0.0f, 0.049f)));
    // With the row above, this brackets the front limit between 4.9 and 5.1 cm ahead of the head.
    EXPECT_FALSE(RangedRules::InQuiver(head, forward, head + Vec3(0.0f, 0.0f, 0.051f))) << "in front of the face";
    EXPECT_FALSE(RangedRules::InQuiver(head, forward, head + Vec3(0.0f, -0.41f, -0.1f))) << "at the hip";
    EXPECT_FALSE(RangedRules::InQuiver(head, forward, head + Vec3(0.0f, 0.2f, -0.7f))) << "out of reach";
    // A head looking down still finds the quiver behind it, flat on the ground's plane.
    const Vec3 down = eng::Normalized(Vec3(0.0f, -1.0f, 0.3f));
    EXPECT_TRUE(RangedRules::InQuiver(head, down, head + Vec3(0.0f, 0.1f, -0.1f)));
    // Flattened, the gaze is +z and the hand is 0.2 m ahead. Along the tilted gaze it would
    // measure about -0.04 m and pass as behind.
    EXPECT_FALSE(RangedRules::InQuiver(head, down, head + Vec3(0.0f, 0.1f, 0.2f)));
    // Straight down has no horizontal forward: the world's stands in for it.
    EXPECT_FALSE(RangedRules::InQuiver(head, Vec3(0.0f, -1.0f, 0.0f), head + Vec3(0.0f, 0.1f, 0.2f)));
}

TEST(RangedRules, TheDrawByteRoundsHalvesToEvenAndClamps) {
    EXPECT_EQ(RangedRules::DrawByte(0.62f, 0.62f), 255);
    EXPECT_EQ(RangedRules::DrawByte(0.7f, 0.62f), 255);
    EXPECT_EQ(RangedRules::DrawByte(-0.1f, 0.62f), 0);
    // A full scale of 255 makes the draw equal the byte before rounding, so exact halves can be
    // fed in.
    EXPECT_EQ(RangedRules::DrawByte(0.5f, 255.0f), 0) << "half a step rounds to the even 0";
    EXPECT_EQ(RangedRules::DrawByte(1.5f, 255.0f), 2) << "one and a half rounds to the even 2";
    EXPECT_EQ(RangedRules::DrawByte(2.5f, 255.0f), 2);
    // 0.005 / 0.01 * 255 = 127.5, which goes to the even 128.
    EXPECT_EQ(RangedRules::DrawByte(0.005f, 0.0f), 128) << "a full scale below 1 cm counts as 1 cm";
    EXPECT_EQ(RangedRules::DrawByte(std::numeric_limits<float>::quiet_NaN(), 0.62f), 0);
    // Infinity gives 0 like NaN, while a finite overlong draw such as 0.7 clamps to 255.
    EXPECT_EQ(RangedRules::DrawByte(std::numeric_limits<float>::infinity(), 0.62f), 0);
}

TEST(RangedRules, StampsOutsideTheWindowOrNotNumbersAreRefused) {
    // t1 must lie from 99 to 100.25, edges included, and t0 must not come after it. t0 has no
    // lower limit of its own: minus infinity passes, while 98 .. 98.99 fails on its t1.
    constexpr double now = 100.0, future = 0.25, past = 1.0;
    struct Case {
        double t0, t1;
        bool accepted;
    };
    const Case cases[] = {
        {100.0, 100.0, true},  {99.0, 100.25, true},  {99.0, 99.0, true},    {98.0, 100.26, false},
        {98.0, 98.99, false},  {100.1, 100.0, false}, {k_NaN, 100.0, false}, {100.0, k_NaN, false},
        {k_NaN, k_NaN, false}, {-k_Inf, 100.0, true}, {100.0, k_Inf, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.t0 << " .. " << c.t1);
        EXPECT_EQ(RangedRules::StampsInRange(c.t0, c.t1, now, future, past), c.accepted);
    }
}

}  // namespace
}  // namespace qm
