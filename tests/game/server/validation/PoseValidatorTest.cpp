/*
 * Feeds hand-built body and blade samples to the server's pose validator on a clock the tests set
 * themselves, so every stamp and allowance is exact and repeatable. A test opens a life on a
 * stream with BeginLife, then passes samples one at a time to ValidateBody or ValidateBlade. The
 * stream carries the last accepted sample and the counters from call to call, and an accepted
 * sample may be rewritten on the way in. The table tests break one thing in a plausible sample and
 * compare the refusal text, which pins both the wording and which check answers first. Samples
 * must carry the life id given to BeginLife.
 */
#include "game/server/validation/PoseValidator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Scalar.h"
#include "game/server/validation/CheatMonitor.h"
#include "support/PoseBuilder.h"

namespace qm {
namespace {

// Sets how far a body part may move between poses. At 7 m/s plus 0.05 m of slack the head gets
// 7/90 + 0.05 = 0.128 m in one step, which is why a 0.2 m jump is refused.
constexpr double k_Step = 1.0 / 90.0;  // s between two samples
constexpr float k_Nan = std::numeric_limits<float>::quiet_NaN();
constexpr float k_Inf = std::numeric_limits<float>::infinity();
// Lies about 3.6 m from the world origin, so a spawn check that measured from the origin by
// mistake would refuse even an unmoved first pose.
const eng::Vec3 k_Spawn{2.0f, 0.0f, -3.0f};

// A player standing upright at the spawn point, hands in front, feet under the hips.
PoseSnapshot StandingPose(double time, uint16_t lifeId) {
    PoseSnapshot s;
    s.time = time;
    s.lifeId = lifeId;
    // The offsets stay well inside the body limits, so a case trips only on what it changes: each
    // hand is about 0.63 m from the head and each foot about 1.63 m, against refusals at 1.16 m
    // and 2.21 m.
    s.headPos = k_Spawn + eng::Vec3(0.0f, 1.7f, 0.0f);
    s.headRot = eng::Quat::Identity();
    s.leftPos = k_Spawn + eng::Vec3(-0.25f, 1.2f, 0.3f);
    s.leftRot = eng::Quat::Identity();
    s.rightPos = k_Spawn + eng::Vec3(0.25f, 1.2f, 0.3f);
    s.rightRot = eng::Quat::Identity();
    s.pelvisPos = k_Spawn + eng::Vec3(0.0f, 1.0f, 0.0f);
    s.torsoYaw = 0.0f;
    s.leftFoot = k_Spawn + eng::Vec3(-0.11f, 0.075f, 0.0f);
    s.rightFoot = k_Spawn + eng::Vec3(0.11f, 0.075f, 0.0f);
    return s;
}

// The whole body moved by an offset.
void Shift(PoseSnapshot& s, eng::Vec3 offset) {
    // The list holds pointers because a list of the vectors themselves would hold copies and leave
    // the pose where it was. Moving all six points together keeps their distances, so a shift
    // cannot cause a reach or spread refusal.
    for (eng::Vec3* p : {&s.headPos, &s.leftPos, &s.rightPos, &s.pelvisPos, &s.leftFoot, &s.rightFoot}) *p += offset;
}

// The lodge fields keep their defaults here. They are judged only once the Lodged flag is set, so
// a case that sets it decides what they contain.
BladeSample HeldBlade(double time, uint16_t lifeId, eng::Vec3 position) {
    BladeSample b;
    b.time = time;
    b.lifeId = lifeId;
    b.flags = BladeFlags::Held | BladeFlags::Trusted;
    b.position = position;
    b.rotation = eng::Quat::Identity();
    return b;
}

class PoseValidatorTest : public ::testing::Test {
protected:
    NetConfig m_Cfg;
    // Built from m_Cfg, so it has to stay declared below it: members are initialised in the order
    // of declaration.
    PoseValidator m_Validator{m_Cfg};
    PoseValidator::BodyStream m_Body;
    PoseValidator::BladeStream m_Blade;
    // Current server time in seconds, as the validator sees it. It moves only when a test adds to
    // it.
    double m_Now = 100.0;
    const char* m_Reason = nullptr;

    // A life that began at `now`, with one pose at the spawn point already accepted.
    void StartLifeWithOnePose() {
        PoseValidator::BeginLife(m_Body, 7, k_Spawn, m_Now);
        PoseSnapshot first = StandingPose(m_Now, 7);
        ASSERT_TRUE(m_Validator.ValidateBody(m_Body, first, m_Now, m_Reason)) << m_Reason;
        // Steps past the accepted pose, because a second pose with the same stamp is refused as
        // out of order. Callers can then build their next pose at m_Now, with life id 7.
        m_Now += k_Step;
    }
};

struct BodyCase {
    const char* name;
    bool firstOfLife;  // judged against the spawn point rather than a previous pose
    // Applied to a finished, plausible pose stamped m_Now, so a change to the time is relative to
    // the current clock.
    std::function<void(PoseSnapshot&)> change;
    const char* reason;
};

// Some rows break more than one limit, and the expected text then fixes the order of the checks.
// Moving the head to x = 17.6 is also 15.6 m from the spawn point, yet the arena check must
// answer. Dropping the head from 1.7 m to 0.1 m in one step is also far too fast, yet the height
// check must answer.
TEST_F(PoseValidatorTest, EachImplausiblePoseIsRefusedWithItsOwnReason) {
    const std::vector<BodyCase> cases = {
        {"previous life", false, [](PoseSnapshot& s) { s.lifeId = 6; }, "stale life"},
        {"far future", false, [](PoseSnapshot& s) { s.time += 0.3; }, "timestamp out of range"},
        {"far past", false, [](PoseSnapshot& s) { s.time -= 1.1; }, "timestamp out of range"},
        {"time not a number", false, [](PoseSnapshot& s) { s.time = std::nan(""); }, "timestamp out of range"},
        {"same time as last", false, [](PoseSnapshot& s) { s.time -= k_Step; }, "out of order"},
        {"older than last", false, [](PoseSnapshot& s) { s.time -= 2 * k_Step; }, "out of order"},
        {"head NaN", false, [](PoseSnapshot& s) { s.headPos.y = k_Nan; }, "non-finite"},
        {"left hand infinite", false, [](PoseSnapshot& s) { s.leftPos.x = k_Inf; }, "non-finite"},
        {"right hand NaN", false, [](PoseSnapshot& s) { s.rightPos.z = k_Nan; }, "non-finite"},
        {"pelvis NaN", false, [](PoseSnapshot& s) { s.pelvisPos.x = k_Nan; }, "non-finite"},
        {"left foot infinite", false, [](PoseSnapshot& s) { s.leftFoot.y = -k_Inf; }, "non-finite"},
        {"right foot NaN", false, [](PoseSnapshot& s) { s.rightFoot.y = k_Nan; }, "non-finite"},
        {"torso yaw infinite", false, [](PoseSnapshot& s) { s.torsoYaw = k_Inf; }, "non-finite"},
        {"head rotation zero", false, [](PoseSnapshot& s) { s.headRot = eng::Quat(); }, "bad rotation"},
        {"left rotation too short", false, [](PoseSnapshot& s) { s.leftRot = eng::Quat(0, 0, 0, 0.00005f); },
         "bad rotation"},
        {"right rotation NaN", false, [](PoseSnapshot& s) { s.rightRot.w = k_Nan; }, "bad rotation"},
        {"head beyond the arena's side", true,
         [](PoseSnapshot& s) { Shift(s, eng::Vec3(17.6f - s.headPos.x, 0.0f, 0.0f)); }, "head outside arena"},
        {"head too low", false, [](PoseSnapshot& s) { s.headPos.y = 0.1f; }, "head height"},
        {"head too high", false, [](PoseSnapshot& s) { s.headPos.y = 3.5f; }, "head height"},
        {"left hand too far", false, [](PoseSnapshot& s) { s.leftPos = s.headPos + eng::Vec3(-1.16f, 0, 0); },
         "hand out of reach"},
        {"right hand too far", false, [](PoseSnapshot& s) { s.rightPos = s.headPos + eng::Vec3(0, 0, 1.16f); },
         "hand out of reach"},
        {"pelvis too far", false, [](PoseSnapshot& s) { s.pelvisPos = s.headPos - eng::Vec3(0, 2.21f, 0); },
         "body spread"},
        {"foot too far", false, [](PoseSnapshot& s) { s.rightFoot = s.headPos + eng::Vec3(2.21f, 0, 0); },
         "body spread"},
        {"first pose away from spawn", true, [](PoseSnapshot& s) { Shift(s, eng::Vec3(1.6f, 0.0f, 0.0f)); },
         "not at spawn"},
        {"head jumped", false, [](PoseSnapshot& s) { s.headPos.z += 0.2f; }, "head speed"},
        {"left hand jumped", false, [](PoseSnapshot& s) { s.leftPos.y += 0.5f; }, "hand speed"},
        {"right hand jumped", false, [](PoseSnapshot& s) { s.rightPos.x -= 0.5f; }, "hand speed"},
    };
    for (const BodyCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each row gets an empty stream and the starting clock; otherwise the counters and the
        // last pose of one row would decide the outcome of the next.
        m_Body = {};
        m_Now = 100.0;
        PoseSnapshot s;
        // With no accepted pose in the stream there is nothing to measure speed from, so the spawn
        // point is the reference. The other rows need an accepted pose first, or the order and
        // speed checks would have nothing to compare with.
        if (c.firstOfLife) {
            PoseValidator::BeginLife(m_Body, 7, k_Spawn, m_Now);
            s = StandingPose(m_Now, 7);
        } else {
            StartLifeWithOnePose();
            s = StandingPose(m_Now, 7);
        }
        // Copied before the call to show that a refusal raises the rejected count by one and
        // leaves the rest compared below untouched. If a refused pose replaced the last one, it
        // would become the base for judging the next.
        const PoseValidator::BodyStream before = m_Body;
        c.change(s);
        EXPECT_FALSE(m_Validator.ValidateBody(m_Body, s, m_Now, m_Reason));
        ASSERT_NE(m_Reason, nullptr);
        EXPECT_STREQ(m_Reason, c.reason);
        // Classify works from the reason text alone, so a new or reworded refusal has to be made
        // known to CheatMonitor as well, or it would score as nothing.
        EXPECT_NE(CheatMonitor::Classify(m_Reason), CheatKind::None);
        EXPECT_EQ(m_Body.rejected, before.rejected + 1);
        EXPECT_EQ(m_Body.accepted, before.accepted);
        EXPECT_EQ(m_Body.has, before.has);
        EXPECT_EQ(m_Body.awaitingSpawn, before.awaitingSpawn);
        EXPECT_EQ(m_Body.last.time, before.last.time);
    }
}

TEST_F(PoseValidatorTest, PlausibleStreamIsAcceptedAndStoredNormalised) {
    PoseValidator::BeginLife(m_Body, 3, k_Spawn, m_Now);
    // Walking forward at 1.5 m/s while swinging the right hand hard, with rotations off unit length.
    constexpr int k_Poses = 180;
    for (int i = 0; i < k_Poses; ++i) {
        // Computed from the index instead of summed, so rounding does not build up over the two
        // seconds.
        const double t = m_Now + i * k_Step;
        PoseSnapshot s = StandingPose(t, 3);
        // By the last pose the player is 179/90 × 1.5 = 2.98 m from the spawn point, past the 1.5
        // m tolerance. That is accepted because only the first pose of a life is held to it.
        Shift(s, eng::Vec3(0.0f, 0.0f, 1.5f * static_cast<float>(i * k_Step)));
        const float swing = static_cast<float>(i) * 0.15f;  // rad per pose: ~13 rad/s, ~9 m/s at the hand
        // The hand circles 0.4 m below the head at a radius of 0.7 m, so its reach stays at √(0.49
        // + 0.16) = 0.81 m and only its speed is put to the test.
        s.rightPos = s.headPos + eng::Vec3(0.7f * std::sin(swing), -0.4f, 0.7f * std::cos(swing));
        // This has length √(0.04 + 0.81) = 0.92, off unit length but far from the near-zero
        // lengths that are refused.
        s.headRot = eng::Quat(0.0f, 0.2f, 0.0f, 0.9f);
        s.rightRot = eng::Quat(0.0f, 0.0f, 0.0f, 0.5f);
        ASSERT_TRUE(m_Validator.ValidateBody(m_Body, s, t, m_Reason)) << "pose " << i << ": " << m_Reason;
        EXPECT_EQ(m_Reason, nullptr);
    }
    EXPECT_EQ(m_Body.accepted, k_Poses);
    EXPECT_EQ(m_Body.rejected, 0);
    EXPECT_FALSE(m_Body.awaitingSpawn);
    EXPECT_TRUE(m_Body.has);
    // A rotation of length 0.5 is kept at unit length, and the stored pose is the rewritten one.
    EXPECT_FLOAT_EQ(m_Body.last.rightRot.w, 1.0f);
    const float headLength = std::sqrt(eng::Dot(m_Body.last.headRot, m_Body.last.headRot));
    EXPECT_NEAR(headLength, 1.0f, 1e-6f);
}

TEST_F(PoseValidatorTest, StampLimitsAreInclusive) {
    // The limits fall on 100.25 and 99.0, which a double holds exactly, so rounding cannot blur
    // the test of equality.
    EXPECT_TRUE(m_Validator.StampOk(m_Now + 0.25, m_Now));
    EXPECT_TRUE(m_Validator.StampOk(m_Now - 1.0, m_Now));
    EXPECT_FALSE(m_Validator.StampOk(m_Now + 0.2501, m_Now));
    EXPECT_FALSE(m_Validator.StampOk(m_Now - 1.0001, m_Now));
    // Comparisons with NaN are false, so a check that refused only when a limit is exceeded would
    // let these two through. The check has to accept only what is proved to be in range.
    EXPECT_FALSE(m_Validator.StampOk(std::nan(""), m_Now));
    EXPECT_FALSE(m_Validator.StampOk(m_Now, std::nan("")));
}

TEST_F(PoseValidatorTest, FirstPoseAllowanceGrowsWithTimeSinceSpawnAndIgnoresHeight) {
    auto shifted = [](double t, float dx, float dy) {
        PoseSnapshot s = StandingPose(t, 1);
        Shift(s, eng::Vec3(dx, dy, 0.0f));
        return s;
    };
    PoseValidator::BeginLife(m_Body, 1, k_Spawn, m_Now);
    PoseSnapshot early = shifted(m_Now, 3.0f, 0.0f);
    // No time has passed since the spawn, so only the bare 1.5 m counts and 3 m is refused. The
    // refusal leaves the stream waiting for its first pose, so the later one is still judged
    // against the spawn point.
    EXPECT_FALSE(m_Validator.ValidateBody(m_Body, early, m_Now, m_Reason));
    EXPECT_STREQ(m_Reason, "not at spawn");
    // 1.5 m + 0.3 s at 7 m/s allows 3.6 m.
    PoseSnapshot later = shifted(m_Now + 0.3, 3.0f, 0.0f);
    EXPECT_TRUE(m_Validator.ValidateBody(m_Body, later, m_Now + 0.3, m_Reason)) << m_Reason;

    PoseValidator::BeginLife(m_Body, 2, k_Spawn, m_Now);
    // The head ends 1.7 + 1.5 = 3.2 m up, below the 3.5 m that counts as too high, and straight
    // above the spawn point, so its level distance is zero.
    PoseSnapshot high = shifted(m_Now, 0.0f, 1.5f);
    high.lifeId = 2;
    EXPECT_TRUE(m_Validator.ValidateBody(m_Body, high, m_Now, m_Reason)) << m_Reason;

    // A spawn time that is not a number leaves the bare tolerance, not an unlimited one.
    PoseValidator::BeginLife(m_Body, 3, k_Spawn, std::nan(""));
    // With a usable spawn time 0.2 s earlier, the allowance would be 1.5 + 0.2 × 7 = 2.9 m and
    // this pose would pass. Without one the growth is dropped, so 1.6 m fails and 1.4 m below
    // passes.
    PoseSnapshot far = shifted(m_Now + 0.2, 1.6f, 0.0f);
    far.lifeId = 3;
    EXPECT_FALSE(m_Validator.ValidateBody(m_Body, far, m_Now + 0.2, m_Reason));
    EXPECT_STREQ(m_Reason, "not at spawn");
    PoseSnapshot near = shifted(m_Now + 0.2, 1.4f, 0.0f);
    near.lifeId = 3;
    EXPECT_TRUE(m_Validator.ValidateBody(m_Body, near, m_Now + 0.2, m_Reason)) << m_Reason;
}

TEST_F(PoseValidatorTest, NextPoseIsMeasuredAgainstTheLastAcceptedOne) {
    StartLifeWithOnePose();
    PoseSnapshot jump = StandingPose(m_Now, 7);
    jump.headPos.z += 0.3f;
    EXPECT_FALSE(m_Validator.ValidateBody(m_Body, jump, m_Now, m_Reason));
    EXPECT_STREQ(m_Reason, "head speed");
    // The same place two steps after the accepted pose is still too far from it (7 m/s × 2/90 s
    // + 0.05 m = 0.2 m), but back at the accepted place it passes.
    m_Now += k_Step;
    // If the refused jump had been stored as the last pose, this repeat would show no movement at
    // all and pass.
    PoseSnapshot again = jump;
    again.time = m_Now;
    EXPECT_FALSE(m_Validator.ValidateBody(m_Body, again, m_Now, m_Reason));
    PoseSnapshot back = StandingPose(m_Now, 7);
    EXPECT_TRUE(m_Validator.ValidateBody(m_Body, back, m_Now, m_Reason)) << m_Reason;
    EXPECT_EQ(m_Body.rejected, 2);
    // The pose accepted by StartLifeWithOnePose and `back`.
    EXPECT_EQ(m_Body.accepted, 2);
}

struct BladeCase {
    const char* name;
    std::function<void(BladeSample&)> change;
    // Tells the validator whether the hand position passed along is known. Without it the distance
    // from grip to hand is not judged.
    bool hasHand;
    const char* reason;  // null: accepted
};

TEST_F(PoseValidatorTest, EachImplausibleBladeSampleIsRefusedWithItsOwnReason) {
    const eng::Vec3 hand(0.3f, 1.2f, 0.4f);
    // About 0.11 m from the hand, well inside the grip limit; the row that fails on it uses 0.91
    // m.
    const eng::Vec3 grip = hand + eng::Vec3(0.0f, 0.1f, 0.05f);
    const std::vector<BladeCase> cases = {
        {"previous life", [](BladeSample& b) { b.lifeId = 4; }, true, "stale life"},
        {"far future", [](BladeSample& b) { b.time += 0.5; }, true, "timestamp out of range"},
        {"time not a number", [](BladeSample& b) { b.time = std::nan(""); }, true, "timestamp out of range"},
        {"same time as last", [](BladeSample& b) { b.time -= k_Step; }, true, "out of order"},
        {"position NaN", [](BladeSample& b) { b.position.x = k_Nan; }, true, "non-finite"},
        {"rotation infinite", [](BladeSample& b) { b.rotation.y = k_Inf; }, true, "non-finite"},
        {"rotation too short", [](BladeSample& b) { b.rotation = eng::Quat(0, 0, 0, 0.00005f); }, true, "non-finite"},
        {"lodge position NaN",
         [](BladeSample& b) {
             b.flags = b.flags | BladeFlags::Lodged;
             // The rotation set next is valid, so the position is the only lodge field that can
             // cause the refusal.
             b.lodgePos = eng::Vec3(0.0f, k_Nan, 0.0f);
             b.lodgeRot = eng::Quat::Identity();
         },
         true, "non-finite"},
        {"lodge rotation zero",
         [](BladeSample& b) {
             b.flags = b.flags | BladeFlags::Lodged;
             b.lodgePos = eng::Vec3(0.0f, 0.1f, 0.0f);
             b.lodgeRot = eng::Quat();
         },
         true, "non-finite"},
        {"lodge rotation infinite",
         [](BladeSample& b) {
             b.flags = b.flags | BladeFlags::Lodged;
             b.lodgeRot = eng::Quat(0.0f, -k_Inf, 0.0f, 1.0f);
         },
         true, "non-finite"},
        {"lodge fields unused without the flag", [](BladeSample& b) { b.lodgePos.x = k_Nan; }, true, nullptr},
        {"outside the arena",
         [](BladeSample& b) {
             // The flags are replaced, so the blade no longer counts as held. The climb of about
             // 6.8 m in one step would break the speed limit too, so the expected text shows that
             // the arena check comes first.
             b.flags = BladeFlags::Thrown;
             b.position = eng::Vec3(0.0f, 8.1f, 0.0f);
         },
         true, "outside arena"},
        {"far from its hand", [&](BladeSample& b) { b.position = hand + eng::Vec3(0.0f, 0.0f, 0.91f); }, true,
         "grip far from hand"},
        {"far from an unknown hand",
         [&](BladeSample& b) {
             b.position = hand + eng::Vec3(0.0f, 0.0f, 1.0f);
             // Gives the move enough time to be plausible: about 0.96 m over 11 steps (0.122 s) is
             // some 7.8 m/s. In a single step it would be refused for speed and say nothing about
             // the hand.
             b.time += 10 * k_Step;
         },
         false, nullptr},
        {"moved too fast", [](BladeSample& b) { b.position.x += 0.4f; }, true, "sword speed"},
        {"turned half round", [](BladeSample& b) { b.rotation = eng::AngleAxis(180.0f, eng::k_Up); }, true,
         "sword angular speed"},
        {"teleported 10 m away",
         [](BladeSample& b) {
             // Teleported lifts the limits on speed and turning, so 10 m and half a turn in one
             // step pass. The hand is unknown here because the grip distance still applies, as the
             // next row shows.
             b.flags = BladeFlags::Held | BladeFlags::Teleported;
             b.position.x += 10.0f;
             b.rotation = eng::AngleAxis(180.0f, eng::k_Up);
         },
         false, nullptr},
        {"teleported still faces the hand",
         [&](BladeSample& b) {
             b.flags = BladeFlags::Held | BladeFlags::Teleported;
             b.position = hand + eng::Vec3(0.0f, 0.0f, 1.0f);
         },
         true, "grip far from hand"},
    };
    for (const BladeCase& c : cases) {
        SCOPED_TRACE(c.name);
        m_Now = 100.0;
        m_Blade = {};
        PoseValidator::BeginLife(m_Blade, 5);
        BladeSample first = HeldBlade(m_Now, 5, grip);
        ASSERT_TRUE(m_Validator.ValidateBlade(m_Blade, first, m_Now, true, hand, m_Reason)) << m_Reason;
        m_Now += k_Step;
        BladeSample s = HeldBlade(m_Now, 5, grip);
        c.change(s);
        // The validator's clock runs 0.1 s ahead of the unchanged sample, so a row that adds 0.5 s
        // lands 0.4 s in the future, beyond the 0.25 s allowed.
        const bool accepted = m_Validator.ValidateBlade(m_Blade, s, m_Now + 0.1, c.hasHand, hand, m_Reason);
        if (c.reason == nullptr) {
            EXPECT_TRUE(accepted) << m_Reason;
            EXPECT_EQ(m_Blade.accepted, 2);
            // An accepted sample becomes the reference for the next one; a refused one, in the
            // other branch, leaves the first sample in place.
            EXPECT_EQ(m_Blade.last.position, s.position);
        } else {
            EXPECT_FALSE(accepted);
            ASSERT_NE(m_Reason, nullptr);
            EXPECT_STREQ(m_Reason, c.reason);
            EXPECT_NE(CheatMonitor::Classify(m_Reason), CheatKind::None);
            EXPECT_EQ(m_Blade.rejected, 1);
            EXPECT_EQ(m_Blade.last.time, first.time);
        }
    }
}

TEST_F(PoseValidatorTest, ScriptedSwingPassesAndLodgePoseIsNormalised) {
    // The shared scripted fighter: a fast level cut across the front, the right hand on the grip.
    test::PoseBuilder player;
    player.Standing(k_Spawn, 30.0f).LifeId(2);
    const test::SwingArc arc = test::LevelSwing(player, Hand::Right, 1.3f, -70.0f, 80.0f, m_Now, 0.2);
    PoseValidator::BeginLife(m_Body, 2, k_Spawn, m_Now);
    PoseValidator::BeginLife(m_Blade, 2);
    const std::vector<BladeSample> samples = arc.Samples();
    // Taken by value, since the life id is set here and the validator may rewrite the sample,
    // while the list is constant.
    for (BladeSample blade : samples) {
        blade.lifeId = 2;
        // The hand is placed from the same blade sample, so the right hand passed to ValidateBlade
        // follows the grip through the whole cut.
        PoseSnapshot pose = player.Time(blade.time).HandHolding(Hand::Right, blade).Build();
        ASSERT_TRUE(m_Validator.ValidateBody(m_Body, pose, blade.time, m_Reason)) << blade.time << ": " << m_Reason;
        ASSERT_TRUE(m_Validator.ValidateBlade(m_Blade, blade, blade.time, true, pose.rightPos, m_Reason))
            << blade.time << ": " << m_Reason;
    }
    EXPECT_EQ(m_Blade.accepted, static_cast<int32_t>(samples.size()));
    EXPECT_EQ(m_Body.accepted, static_cast<int32_t>(samples.size()));

    BladeSample lodged = m_Blade.last;
    // Starts as a copy of the last accepted sample, so its stamp has to move on or it would be
    // refused as out of order.
    lodged.time += k_Step;
    lodged.flags = BladeFlags::Lodged;
    lodged.lodgeRot = eng::Quat(0.0f, 0.0f, 0.0f, 3.0f);
    ASSERT_TRUE(m_Validator.ValidateBlade(m_Blade, lodged, lodged.time, false, {}, m_Reason)) << m_Reason;
    EXPECT_FLOAT_EQ(m_Blade.last.lodgeRot.w, 1.0f);

    // The same cut ten times faster is beyond any arm.
    test::SwingArc tooFast = arc;
    tooFast.startTime = lodged.time + k_Step;
    tooFast.duration = 0.02;
    PoseValidator::BeginLife(m_Blade, 2);
    bool refused = false;
    // Samples 5 ms apart give the 0.02 s cut four intervals; at 90 a second it would span fewer
    // than two.
    for (BladeSample blade : tooFast.Samples(0.005)) {
        blade.lifeId = 2;
        // One refusal is enough, but every refusal must be for speed. A refused sample is not
        // stored, so the following ones are measured from the last accepted one over a longer
        // time.
        if (!m_Validator.ValidateBlade(m_Blade, blade, blade.time, false, {}, m_Reason)) {
            refused = true;
            EXPECT_STREQ(m_Reason, "sword speed");
        }
    }
    EXPECT_TRUE(refused);
}

TEST(PoseValidatorAngle, MatchesTheTurnBetweenRotations) {
    EXPECT_EQ(PoseValidator::AngleRadians(eng::Quat::Identity(), eng::Quat::Identity()), 0.0f);
    EXPECT_NEAR(PoseValidator::AngleRadians(eng::Quat::Identity(), eng::AngleAxis(90.0f, eng::k_Right)),
                eng::k_Pi / 2.0f, 1e-4f);
    // Opposite signs describe the same rotation.
    const eng::Quat q = eng::AngleAxis(40.0f, eng::k_Up);
    const eng::Quat negated(-q.x, -q.y, -q.z, -q.w);
    // The two quaternions have a dot product of about -1, for which 2·acos(dot) would report a
    // full turn. Only its magnitude may count, and rounding must not push it above 1, where acos
    // gives NaN.
    EXPECT_EQ(PoseValidator::AngleRadians(q, negated), 0.0f);
}

}  // namespace
}  // namespace qm
