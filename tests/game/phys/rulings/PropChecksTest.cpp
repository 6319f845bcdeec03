// The server's checks on a prop owner's reports, and the owner's test of a prop at rest.

#include "game/phys/rulings/PropChecks.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/math/Rotation.h"
#include "game/core/Enums.h"

namespace qm {
namespace {

using eng::Quat;
using eng::Vec3;

// Every ordered comparison with NaN is false, so a check written as "greater than the limit" would
// let it through.
constexpr float k_Nan = std::numeric_limits<float>::quiet_NaN();
constexpr float k_Inf = std::numeric_limits<float>::infinity();

// The limits themselves pass: 150 m sideways, -30 and 80 m in height, 30 m/s. The clock is
// stricter, since a report exactly 1.5 s early or late is refused while 1.49 s late passes. The
// 18, 18, 18 case has every axis under 30, so it fails only if the length of the velocity is
// tested.
TEST(PropChecks, PlausibleReportsStayInsideTheArenaTheSpeedLimitAndTheClock) {
    struct Case {
        Vec3 position;
        Vec3 velocity;
        double time;
        bool plausible;
    };
    const double now = 100.0;
    const Case cases[] = {
        {{0, 1, 0}, {0, 0, 0}, now, true},        {{150, 80, -150}, {0, 0, 0}, now, true},
        {{150.1f, 1, 0}, {0, 0, 0}, now, false},  {{0, 1, -150.1f}, {0, 0, 0}, now, false},
        {{0, -30, 0}, {0, 0, 0}, now, true},      {{0, -30.1f, 0}, {0, 0, 0}, now, false},
        {{0, 80.1f, 0}, {0, 0, 0}, now, false},   {{0, 1, 0}, {30, 0, 0}, now, true},
        {{0, 1, 0}, {18, 18, 18}, now, false},  // 31.2 m/s
        {{k_Nan, 1, 0}, {0, 0, 0}, now, false},   {{0, 1, 0}, {0, k_Inf, 0}, now, false},
        {{0, 1, 0}, {0, 0, 0}, now - 1.49, true}, {{0, 1, 0}, {0, 0, 0}, now + 1.5, false},
        {{0, 1, 0}, {0, 0, 0}, now - 1.5, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PropChecks::Plausible(c.position, c.velocity, c.time, now), c.plausible)
            << c.position.x << "," << c.position.y << "," << c.position.z << " v " << c.velocity.x << " t " << c.time;
    }
}

TEST(PropChecks, AReportMayMoveAsFarAsItsIntervalAllows) {
    // The figures fit 0.6 m plus 30 m/s times the interval, with the interval held between 0.005
    // and 0.5 s: 0.6 + 30 * 0.1 = 3.6, and 3 s gives no more than 0.5 s does.
    EXPECT_FLOAT_EQ(PropChecks::AllowedStep(0.0), 0.75f);
    EXPECT_FLOAT_EQ(PropChecks::AllowedStep(0.0049), 0.75f);
    EXPECT_FLOAT_EQ(PropChecks::AllowedStep(0.1), 3.6f);
    EXPECT_FLOAT_EQ(PropChecks::AllowedStep(0.5), 15.6f);
    EXPECT_FLOAT_EQ(PropChecks::AllowedStep(3.0), 15.6f);
}

TEST(PropChecks, RotationsAreNormalisedAndBrokenOnesDropTheReport) {
    const std::optional<Quat> doubled = PropChecks::CheckedRotation(Quat(0, 0, 0, 2), false);
    ASSERT_TRUE(doubled);
    EXPECT_FLOAT_EQ(doubled->w, 1.0f);
    // The length of (0, 3, 0, 4) is 5, so y becomes 3 / 5 and w becomes 4 / 5.
    const std::optional<Quat> turned = PropChecks::CheckedRotation(Quat(0, 3, 0, 4), false);
    ASSERT_TRUE(turned);
    EXPECT_FLOAT_EQ(turned->y, 0.6f);
    EXPECT_FLOAT_EQ(turned->w, 0.8f);

    EXPECT_FALSE(PropChecks::CheckedRotation(Quat(0, 0, 0, 0), false));
    // Not zero, but only about 0.00064 long, which is too short to be normalised into a rotation.
    EXPECT_FALSE(PropChecks::CheckedRotation(Quat(0, 0.0004f, 0, 0.0005f), false));
    EXPECT_FALSE(PropChecks::CheckedRotation(Quat(0, k_Nan, 0, 1), false));
    // The flag that permits an unused rotation excuses exact zero only, not a value that isn't
    // finite.
    EXPECT_FALSE(PropChecks::CheckedRotation(Quat(0, 0, 0, k_Inf), true));
    // Where a rotation is unused, exactly zero is what the owner sends; a tiny one is still broken.
    const std::optional<Quat> unused = PropChecks::CheckedRotation(Quat(0, 0, 0, 0), true);
    ASSERT_TRUE(unused);
    EXPECT_EQ(unused->w, 0.0f);
    EXPECT_FALSE(PropChecks::CheckedRotation(Quat(0, 0, 0, 0.0001f), true));
}

// A valid hold that the tests below start from. Its hand rotation has length 3 so that normalising
// shows, and the support fields keep their defaults.
PropHold OneHanded() {
    PropHold h;
    h.holder = 7;
    h.hand = static_cast<uint8_t>(Hand::Right);
    h.handPos = {0.1f, 0.2f, 0.0f};
    h.handRot = Quat(0, 0, 0, 3);
    return h;
}

TEST(PropChecks, AOneHandedHoldPassesWithItsUnusedSupportZeroAndItsHandRotationNormalised) {
    const std::optional<PropHold> checked = PropChecks::CheckedHold(OneHanded());
    ASSERT_TRUE(checked);
    EXPECT_FLOAT_EQ(checked->handRot.w, 1.0f);
    EXPECT_EQ(checked->supportRot.w, 0.0f);
    EXPECT_EQ(checked->holder, 7u);

    // The same zero hand rotation is refused below when a hand holds the prop, so the exemption
    // depends on the hold being empty.
    PropHold cleared;
    EXPECT_TRUE(PropChecks::CheckedHold(cleared)) << "a cleared hold carries no rotation at all";
}

TEST(PropChecks, BrokenHoldReportsAreIgnored) {
    struct Case {
        const char* what;
        // Lambdas without captures convert to plain function pointers, so each row can carry its
        // own edit.
        void (*spoil)(PropHold&);
    };
    const Case cases[] = {
        {"hand 2.1 m away",
         [](PropHold& h) {
             h.handPos = {0, 2.1f, 0};
         }},
        {"support 2.1 m away",
         [](PropHold& h) {
             // No support hand is set here, so the reach limit applies to the support position
             // even when it's unused.
             h.supportPos = {2.1f, 0, 0};
         }},
        {"hand not finite",
         [](PropHold& h) {
             h.handPos = {k_Nan, 0, 0};
         }},
        {"zero hand rotation", [](PropHold& h) { h.handRot = Quat(0, 0, 0, 0); }},
        {"non-finite hand rotation", [](PropHold& h) { h.handRot = Quat(k_Inf, 0, 0, 1); }},
        {"hand byte out of range", [](PropHold& h) { h.hand = 3; }},
        {"support byte out of range", [](PropHold& h) { h.supportHand = 200; }},
        {"support with zero rotation",
         [](PropHold& h) {
             // The position is well within reach, so only the rotation left at zero can fail this
             // row.
             h.supportHand = static_cast<uint8_t>(Hand::Left);
             h.supportPos = {0, 0.3f, 0};
         }},
    };
    for (const Case& c : cases) {
        // Each row spoils a fresh copy, so a failure comes from that row's edit alone.
        PropHold h = OneHanded();
        c.spoil(h);
        EXPECT_FALSE(PropChecks::CheckedHold(h)) << c.what;
    }
    PropHold twoHanded = OneHanded();
    twoHanded.supportHand = static_cast<uint8_t>(Hand::Left);
    twoHanded.supportPos = {0, 2.0f, 0};
    // Half length on purpose: the support rotation is normalised too once a support hand is named,
    // giving z = 1.
    twoHanded.supportRot = Quat(0, 0, 0.5f, 0);
    const std::optional<PropHold> checked = PropChecks::CheckedHold(twoHanded);
    ASSERT_TRUE(checked) << "a support hand exactly 2 m out is within reach";
    EXPECT_FLOAT_EQ(checked->supportRot.z, 1.0f);
}

TEST(PropChecks, AHitIsCutToWhatTheServerSaw) {
    // The claimed speed is the first argument, and the flag picks which seen speed bounds it: 4 *
    // 1.35 + 1.5 = 6.9 when true, 1 * 1.35 + 1.5 = 2.85 when false. A claim of 3 under the 6.9
    // bound is kept as it is.
    EXPECT_FLOAT_EQ(PropChecks::HitSpeed(20.0f, 4.0f, 1.0f, true), 4.0f * 1.35f + 1.5f);
    EXPECT_FLOAT_EQ(PropChecks::HitSpeed(20.0f, 4.0f, 1.0f, false), 1.0f * 1.35f + 1.5f);
    EXPECT_FLOAT_EQ(PropChecks::HitSpeed(3.0f, 4.0f, 1.0f, true), 3.0f);
    // The bound here would be 25 * 1.35 + 1.5 = 35.25, so the flat cap of 18 decides.
    EXPECT_FLOAT_EQ(PropChecks::HitSpeed(40.0f, 25.0f, 25.0f, true), 18.0f);
}

TEST(PropChecks, AHolderCountsAsDownFromTheBlowUntilItHasRisen) {
    const double start = 10.0;
    const float downFor = 2.0f;  // down until 10 + 0.45 + 2 + 1 = 13.45
    EXPECT_FALSE(PropChecks::HolderDown(start, downFor, 9.9));
    // The moment of the blow already counts as down.
    EXPECT_TRUE(PropChecks::HolderDown(start, downFor, 10.0));
    EXPECT_TRUE(PropChecks::HolderDown(start, downFor, 13.4));
    EXPECT_FALSE(PropChecks::HolderDown(start, downFor, 13.5));
    // A start of zero means no blow was recorded; taken as a real time, 1.0 would fall inside the
    // 3.45 s that follow it.
    EXPECT_FALSE(PropChecks::HolderDown(0.0, downFor, 1.0)) << "no knock-down";
}

TEST(PropChecks, APropIsStillOnlyWhenNoHandHoldsItAndItBarelyMoves) {
    // The two vectors have separate limits: 0.04 passes in the second, while 0.031 already fails
    // in the first.
    EXPECT_TRUE(PropChecks::Still(false, false, {0.02f, 0, 0}, {0, 0.04f, 0}));
    EXPECT_FALSE(PropChecks::Still(false, false, {0.031f, 0, 0}, {0, 0, 0}));
    EXPECT_FALSE(PropChecks::Still(false, false, {0, 0, 0}, {0.051f, 0, 0}));
    // Sleep overrides the speeds, even 5 in the first vector, but the next case shows that being
    // held overrides sleep.
    EXPECT_TRUE(PropChecks::Still(false, true, {5, 0, 0}, {0, 0, 0})) << "an asleep body is still";
    EXPECT_FALSE(PropChecks::Still(true, true, {0, 0, 0}, {0, 0, 0})) << "never while held";
}

}  // namespace
}  // namespace qm
