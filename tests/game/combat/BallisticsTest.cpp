/*
 * Checks the flight and launch maths against values worked out independently from the same
 * formulas. The flight tests cover position, velocity and energy under gravity, then the judge
 * that decides whether two sampled states of a thrown weapon can belong to one flight. The bow and
 * crossbow tests pose a weapon in the world, ask for its shot and compare the origin, direction
 * and speed with points carried over from the weapon's local frame. Lengths and offsets are mostly
 * read from a default SwordDefinition, so those checks follow its values, while a few launch
 * speeds are pinned as numbers.
 */
#include "game/combat/Ballistics.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/config/SwordDefinition.h"

namespace qm {
namespace {

// Compares each axis on its own, so a failure names the component that is off.
void ExpectNear(eng::Vec3 a, eng::Vec3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

SwordDefinition Bow() {
    SwordDefinition d;
    d.kind = ItemKind::Bow;
    return d;
}

TEST(BallisticsFlight, FollowsTheClosedForm) {
    const eng::Vec3 g = Ballistics::Gravity();
    EXPECT_EQ(g, eng::Vec3(0.0f, -9.81f, 0.0f));
    const eng::Vec3 origin(1.0f, 2.0f, 3.0f);
    const eng::Vec3 v0(10.0f, 5.0f, -2.0f);
    // Highest point after v0.y / g seconds, at v0.y² / 2g above the start.
    const float apex = 5.0f / 9.81f;
    // With these numbers the apex comes at about 0.51 s, near (6.10, 3.27, 1.98).
    ExpectNear(Ballistics::Position(origin, v0, apex),
               {1.0f + 10.0f * apex, 2.0f + 25.0f / (2 * 9.81f), 3.0f - 2 * apex});
    ExpectNear(Ballistics::Velocity(v0, apex), {10.0f, 0.0f, -2.0f});
    // After 2 s gravity has taken 0.5 * 9.81 * 4 = 19.62 m off the straight line.
    ExpectNear(Ballistics::Position(origin, v0, 2.0f), origin + v0 * 2.0f + eng::Vec3(0.0f, -19.62f, 0.0f));
    ExpectNear(Ballistics::Velocity(v0, 0.0f), v0);
    EXPECT_FLOAT_EQ(Ballistics::Energy(0.045f, 49.7f), 0.5f * 0.045f * 49.7f * 49.7f);
    EXPECT_FLOAT_EQ(Ballistics::Energy(2.0f, 0.0f), 0.0f);
}

TEST(BallisticsFlight, ThrownFlightPlausibility) {
    const eng::Vec3 top(0.0f, 10.0f, 0.0f);
    const eng::Vec3 g = Ballistics::Gravity();
    // Start and end state of one step, with the verdict expected for it.
    struct Case {
        const char* name;
        eng::Vec3 p0, v0, p1, v1;
        float dt;
        bool nearContact;
        const char* reason;  // null: plausible
    };
    // Energy is judged per kilogram, height included. A 1 s fall from rest drops 4.905 m and ends
    // at 9.81 m/s, so the 48.1 J/kg gained in speed equals the height lost. Doubling the end speed
    // gives 192.5 J/kg, far over the allowance. The sideways turn keeps its 15 m/s, so only the
    // steering rule can reject it, and contact lifts that rule but not the energy one.
    const Case cases[] = {
        {"free fall from rest for 1 s", top, {}, top + 0.5f * g, g, 1.0f, false, nullptr},
        {"free fall, end speed doubled", top, {}, top + 0.5f * g, 2.0f * g, 1.0f, false, "thrown weapon gained energy"},
        {"doubled speed near contact", top, {}, top + 0.5f * g, 2.0f * g, 1.0f, true, "thrown weapon gained energy"},
        {"throw along its parabola",
         top,
         {12.0f, 4.0f, 0.0f},
         Ballistics::Position(top, {12.0f, 4.0f, 0.0f}, 0.1f),
         Ballistics::Velocity({12.0f, 4.0f, 0.0f}, 0.1f),
         0.1f,
         false,
         nullptr},
        {"turned sideways in flight",
         top,
         {15.0f, 0.0f, 0.0f},
         top,
         {0.0f, 0.0f, 15.0f},
         0.1f,
         false,
         "thrown weapon steered in flight"},
        {"turned sideways off a wall", top, {15.0f, 0.0f, 0.0f}, top, {0.0f, 0.0f, 15.0f}, 0.1f, true, nullptr},
        {"slowed by a hit", top, {15.0f, 0.0f, 0.0f}, top, {2.0f, 0.0f, 0.0f}, 0.011f, true, nullptr},
        {"tiny step says nothing", top, {}, top + eng::Vec3(0, 50, 0), {0, 100, 0}, 0.0001f, false, nullptr},
    };
    for (const Case& c : cases) {
        // Starts as a non-null text so that a plausible verdict has to clear it; a reason left
        // untouched would fail the null check below.
        const char* reason = "stale";
        const bool plausible = Ballistics::FlightPlausible(c.p0, c.v0, c.p1, c.v1, c.dt, c.nearContact, reason);
        EXPECT_EQ(plausible, c.reason == nullptr) << c.name;
        if (c.reason == nullptr) {
            EXPECT_EQ(reason, nullptr) << c.name;
        } else {
            EXPECT_STREQ(reason, c.reason) << c.name;
        }
    }
}

TEST(BallisticsFlight, EnergyAllowanceGrowsWithSpeed) {
    // 2.5 J/kg of slack plus 7.5 % of the start speed squared.
    const eng::Vec3 p(0.0f, 5.0f, 0.0f);
    // Start and end share one position, so height cancels out and only the change in speed counts.
    const eng::Vec3 v0(20.0f, 0.0f, 0.0f);
    const float allowed = 0.075f * 400.0f + 2.5f;  // J/kg
    // Solves v1² = v0² + 2e for the end speed. The allowance is 30 + 2.5 = 32.5 J/kg, so the two
    // speeds are about 21.56 and 21.57 m/s, just either side of the limit.
    const float within = std::sqrt(400.0f + 2.0f * (allowed - 0.1f));
    const float beyond = std::sqrt(400.0f + 2.0f * (allowed + 0.1f));
    const char* reason = nullptr;
    // Passed as near contact, so the steering rule stays out of it and energy alone decides.
    EXPECT_TRUE(Ballistics::FlightPlausible(p, v0, p, {within, 0.0f, 0.0f}, 0.5f, true, reason));
    EXPECT_FALSE(Ballistics::FlightPlausible(p, v0, p, {beyond, 0.0f, 0.0f}, 0.5f, true, reason));
    EXPECT_STREQ(reason, "thrown weapon gained energy");
}

TEST(BallisticsBow, DrawComesFromTheHandBehindTheNock) {
    const SwordDefinition d = Bow();
    const eng::Vec3 bowPos(0.5f, 1.4f, 0.2f);
    const eng::Quat bowRot = eng::AngleAxis(90.0f, eng::k_Up);  // shooting along +x
    const eng::Vec3 forward = bowRot * eng::k_Forward;
    // The nock is a point in the bow's frame; rotating it and adding the bow's position puts it in
    // the world, where the hand is given.
    const eng::Vec3 nock = bowPos + bowRot * d.nockLocal;

    // Hand on the nock: nothing drawn, no shot.
    BowShotResult atNock = Ballistics::BowShot(d, bowPos, bowRot, nock);
    EXPECT_NEAR(atNock.draw, 0.0f, 1e-6f);
    EXPECT_NEAR(atNock.lateral, 0.0f, 1e-6f);
    EXPECT_FALSE(atNock.valid);

    // Hand in front of the nock and off to the side: the raw draw is negative and clamped, the
    // lateral distance is measured from the nock's line.
    const eng::Vec3 side = bowRot * eng::k_Up;
    // The raw draw here is -0.1 m. The sideways 0.03 m is perpendicular to the shot, so it must
    // show up in the lateral distance alone.
    BowShotResult inFront = Ballistics::BowShot(d, bowPos, bowRot, nock + forward * 0.1f + side * 0.03f);
    // Compared exactly, because the clamp yields zero itself and not a rounded result.
    EXPECT_EQ(inFront.draw, 0.0f);
    EXPECT_NEAR(inFront.lateral, 0.03f, 1e-5f);
    EXPECT_FALSE(inFront.valid);

    // Drawn to full and beyond: clamped to the longest draw, about 49.7 m/s.
    BowShotResult full = Ballistics::BowShot(d, bowPos, bowRot, nock - forward * 0.8f);
    EXPECT_FLOAT_EQ(full.draw, d.maxDraw);
    EXPECT_NEAR(full.lateral, 0.0f, 1e-5f);
    EXPECT_TRUE(full.valid);
    const float speed = d.LaunchSpeed(d.maxDraw);
    EXPECT_NEAR(speed, 49.7f, 0.1f);
    EXPECT_NEAR(eng::Length(full.shot.velocity), speed, 1e-3f);
    // The arrow leaves from the drawn nock toward the rest, its tip one arrow length ahead.
    const eng::Vec3 drawn = Ballistics::DrawnNock(d, bowPos, bowRot, d.maxDraw);
    ExpectNear(drawn, nock - forward * d.maxDraw);
    // The direction runs from the drawn nock to the rest, not along the bow's forward axis, so it
    // tilts whenever the two are at different heights.
    const eng::Vec3 toRest = eng::Normalized(bowPos + bowRot * d.restLocal - drawn);
    ExpectNear(eng::Normalized(full.shot.velocity), toRest, 1e-5f);
    ExpectNear(full.shot.origin, drawn + toRest * d.projectileLength);

    // Just under the shortest draw: no shot; just over it: a slow one.
    EXPECT_FALSE(Ballistics::BowShot(d, bowPos, bowRot, nock - forward * (d.minDraw - 0.001f)).valid);
    EXPECT_TRUE(Ballistics::BowShot(d, bowPos, bowRot, nock - forward * (d.minDraw + 0.001f)).valid);
}

TEST(BallisticsBow, NockOnTheRestShootsAlongTheBow) {
    SwordDefinition d = Bow();
    // At this draw the nock-to-rest vector shrinks to nothing and gives no direction to normalize,
    // so the shot has to take the bow's forward axis instead.
    d.restLocal = d.nockLocal - eng::k_Forward * 0.3f;  // the drawn nock reaches the rest at 0.3 m
    const eng::Vec3 bowPos(0.0f, 1.5f, 0.0f);
    // Pitch and yaw together make a fallback to a fixed world axis fail the direction check.
    const eng::Quat bowRot = eng::Euler(-20.0f, 30.0f, 0.0f);
    const eng::Vec3 forward = bowRot * eng::k_Forward;
    const eng::Vec3 nock = bowPos + bowRot * d.nockLocal;
    const BowShotResult shot = Ballistics::BowShot(d, bowPos, bowRot, nock - forward * 0.3f);
    EXPECT_TRUE(shot.valid);
    ExpectNear(eng::Normalized(shot.shot.velocity), forward, 1e-5f);
}

TEST(BallisticsCrossbow, BoltLeavesFromItsSeatAlongTheStock) {
    SwordDefinition d;
    d.kind = ItemKind::Crossbow;
    // The bolt's tail sits at the latch and its tip one bolt length ahead, centred sideways and at
    // the height of the rest.
    ExpectNear(Ballistics::SeatedBoltTip(d), {0.0f, d.restLocal.y, d.latchLocal.z + d.projectileLength});
    const eng::Vec3 pos(2.0f, 1.3f, -1.0f);
    const eng::Quat rot = eng::Euler(10.0f, -45.0f, 5.0f);
    const LaunchShot shot = Ballistics::CrossbowShot(d, pos, rot);
    ExpectNear(shot.origin, pos + rot * Ballistics::SeatedBoltTip(d));
    ExpectNear(eng::Normalized(shot.velocity), rot * eng::k_Forward, 1e-5f);
    // Speed follows from v = sqrt(2E / m), here sqrt(190 / 0.045), about 64.98 m/s.
    EXPECT_NEAR(eng::Length(shot.velocity), std::sqrt(2.0f * 95.0f / 0.045f), 0.01f);
}

}  // namespace
}  // namespace qm
