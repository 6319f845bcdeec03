// The server's path for one player's poses: count the message, validate, score what is refused.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "game/server/validation/CheatMonitor.h"
#include "game/server/validation/PoseValidator.h"

namespace qm {
namespace {

struct Outcome {
    std::vector<double> flags;
    std::vector<double> kicks;
    int accepted = 0;
};

// Ninety poses a second for `seconds`, standing at the origin; `spoil` may break a pose.
template <class Spoil>
Outcome Play(int seconds, Spoil spoil) {
    const NetConfig cfg;
    const PoseValidator validator(cfg);
    CheatMonitor monitor(cfg);
    PoseValidator::BodyStream stream;
    const double start = 500.0;
    PoseValidator::BeginLife(stream, 1, eng::Vec3(), start);
    monitor.BeginLife();
    Outcome outcome;
    for (int i = 0; i < seconds * 90; ++i) {
        const double now = start + i / 90.0;
        PoseSnapshot s;
        s.time = now;
        s.lifeId = 1;
        s.headPos = {0.0f, 1.7f, 0.0f};
        s.headRot = s.leftRot = s.rightRot = eng::Quat::Identity();
        s.leftPos = {-0.3f, 1.2f, 0.3f};
        s.rightPos = {0.3f, 1.2f, 0.3f};
        s.pelvisPos = {0.0f, 1.0f, 0.0f};
        s.leftFoot = {-0.1f, 0.07f, 0.0f};
        s.rightFoot = {0.1f, 0.07f, 0.0f};
        spoil(i, s);

        CheatVerdict verdict;
        if (!monitor.Message(now, verdict)) continue;
        const char* reason = nullptr;
        if (validator.ValidateBody(stream, s, now, reason)) {
            ++outcome.accepted;
            verdict = monitor.Moved(s.headPos, s.time, now);
        } else {
            verdict = monitor.Refused(CheatMonitor::Classify(reason), now, reason);
        }
        if (verdict.flag) outcome.flags.push_back(std::floor(now - start));
        if (verdict.kick) outcome.kicks.push_back(std::floor(now - start));
    }
    return outcome;
}

TEST(RefusalFlow, RepeatedMalformedPosesFlagThenKick) {
    // One pose in ten carries a NaN hand: that is three points every second.
    const Outcome outcome = Play(12, [](int i, PoseSnapshot& s) {
        if (i % 10 == 0) s.leftPos.x = std::nanf("");
    });
    ASSERT_EQ(outcome.flags.size(), 1u);
    EXPECT_EQ(outcome.flags[0], 3.0);  // the fourth second reaches 12
    ASSERT_FALSE(outcome.kicks.empty());
    EXPECT_EQ(outcome.kicks[0], 9.0);  // the tenth reaches 30
    EXPECT_EQ(outcome.accepted, 12 * 90 - 12 * 9);
}

TEST(RefusalFlow, OccasionalNetworkTroubleNeverFlags) {
    // A late pose now and then scores only 0.2 a second.
    const Outcome outcome = Play(120, [](int i, PoseSnapshot& s) {
        if (i % 45 == 44) s.time -= 2.0;
    });
    EXPECT_TRUE(outcome.flags.empty());
    EXPECT_TRUE(outcome.kicks.empty());
    EXPECT_EQ(outcome.accepted, 120 * 90 - 240);
}

TEST(RefusalFlow, APlausibleStreamIsNeverScored) {
    const Outcome outcome = Play(10, [](int i, PoseSnapshot& s) {
        // Pacing back and forth at walking speed, the hands following.
        const float z = 1.2f * std::sin(static_cast<float>(i) / 90.0f);
        for (eng::Vec3* p : {&s.headPos, &s.leftPos, &s.rightPos, &s.pelvisPos, &s.leftFoot, &s.rightFoot}) p->z += z;
    });
    EXPECT_TRUE(outcome.flags.empty());
    EXPECT_TRUE(outcome.kicks.empty());
    EXPECT_EQ(outcome.accepted, 900);
}

}  // namespace
}  // namespace qm
