#include "game/server/validation/CheatMonitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace qm {
namespace {

TEST(CheatMonitorClassify, EveryReasonTextHasItsKindByExactText) {
    struct Case {
        const char* text;
        CheatKind kind;
    };
    const std::vector<Case> cases = {
        {"non-finite", CheatKind::Malformed},
        {"bad rotation", CheatKind::Malformed},
        {"head speed", CheatKind::Speed},
        {"hand speed", CheatKind::Speed},
        {"sword speed", CheatKind::Speed},
        {"sword angular speed", CheatKind::Speed},
        {"hand out of reach", CheatKind::Reach},
        {"body spread", CheatKind::Reach},
        {"grip far from hand", CheatKind::Reach},
        {"head outside arena", CheatKind::Bounds},
        {"head height", CheatKind::Bounds},
        {"outside arena", CheatKind::Bounds},
        {"timestamp out of range", CheatKind::Timestamp},
        {"out of order", CheatKind::Timestamp},
        {"stale life", CheatKind::Timestamp},
        {"not at spawn", CheatKind::Timestamp},
        {"Head speed", CheatKind::None},
        {"head speed ", CheatKind::None},
        {"", CheatKind::None},
        {nullptr, CheatKind::None},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheatMonitor::Classify(c.text), c.kind) << (c.text ? c.text : "null");
    }
}

TEST(CheatMonitorScore, AKindAddsItsWeightOncePerSecond) {
    NetConfig cfg;
    struct Case {
        const char* name;
        std::vector<const char*> reasons;  // all within one second
        float score;
    };
    const std::vector<Case> cases = {
        {"same reason twice", {"head speed", "head speed"}, 1.0f},
        {"two reasons of one kind", {"head speed", "hand speed"}, 1.0f},
        {"two kinds", {"head speed", "bad rotation"}, 4.0f},
        {"timestamp trouble", {"stale life", "out of order", "not at spawn"}, 0.2f},
    };
    for (const Case& c : cases) {
        CheatMonitor monitor(cfg);
        CheatVerdict last;
        double now = 50.2;
        for (const char* reason : c.reasons) {
            last = monitor.Refused(CheatMonitor::Classify(reason), now, reason);
            now += 0.1;
        }
        EXPECT_FLOAT_EQ(last.score, c.score) << c.name;
        EXPECT_FLOAT_EQ(monitor.Score(now), c.score) << c.name;
        EXPECT_EQ(last.detail, c.reasons.back()) << c.name;
    }
}

TEST(CheatMonitorScore, RepeatedMalformedInputFlagsThenKicks) {
    CheatMonitor monitor{NetConfig{}};
    for (int second = 1; second <= 10; ++second) {
        const CheatVerdict v = monitor.Refused(CheatKind::Malformed, 1000.0 + second + 0.5, "non-finite");
        EXPECT_EQ(v.kind, CheatKind::Malformed);
        EXPECT_FLOAT_EQ(v.score, 3.0f * static_cast<float>(second));
        EXPECT_EQ(v.flag, second == 4) << "second " << second;
        EXPECT_EQ(v.kick, second == 10) << "second " << second;
    }
    EXPECT_EQ(monitor.counts[static_cast<size_t>(CheatKind::Malformed)], 10);
    EXPECT_EQ(monitor.Summary(), "Malformed 10");
}

TEST(CheatMonitorScore, FlagsAreSpacedAndKickCanBeSwitchedOff) {
    NetConfig cfg;
    cfg.cheatKick = false;
    CheatMonitor monitor(cfg);
    // Four seconds of malformed input reach the flag score; keeping it up stays above it.
    std::vector<double> flaggedAt;
    for (int second = 0; second < 400; ++second) {
        const double now = 10.0 + second;
        const CheatVerdict v = monitor.Refused(CheatKind::Malformed, now, "bad rotation");
        EXPECT_FALSE(v.kick);
        if (v.flag) flaggedAt.push_back(now);
    }
    // Above the kick score from second 10 on, yet only flagged, and no more than once per 300 s.
    ASSERT_EQ(flaggedAt.size(), 2u);
    EXPECT_DOUBLE_EQ(flaggedAt[0], 13.0);
    EXPECT_DOUBLE_EQ(flaggedAt[1], 313.0);
    EXPECT_GE(monitor.Score(409.5), cfg.cheatKickScore);
}

TEST(CheatMonitorScore, BetweenFlagAndKickEveryRefusalCarriesTheScore) {
    NetConfig cfg;
    cfg.cheatWindow = 20.0f;
    CheatMonitor monitor(cfg);
    // One Bounds refusal a second: the score climbs past the flag score of 12 and settles at 20 as
    // old seconds leave the window, short of the kick score.
    int flags = 0;
    for (int second = 0; second < 400; ++second) {
        const CheatVerdict v = monitor.Refused(CheatKind::Bounds, 5.0 + second, "head height");
        EXPECT_FALSE(v.kick);
        EXPECT_FLOAT_EQ(v.score, static_cast<float>(std::min(second + 1, 20)));
        if (v.flag) {
            ++flags;
            EXPECT_TRUE(second == 11 || second == 311) << second;
        }
    }
    EXPECT_EQ(flags, 2);
}

TEST(CheatMonitorScore, WindowIsWholeSecondsAndTheScoreDecays) {
    struct Case {
        float window;
        int32_t seconds;
    };
    const std::vector<Case> cases = {
        {4.0f, 10},
        {60.5f, 60},
        {61.5f, 62},
        {60.0f, 60},
        {std::numeric_limits<float>::infinity(), 10},
        {std::numeric_limits<float>::quiet_NaN(), 10},
    };
    for (const Case& c : cases) {
        NetConfig cfg;
        cfg.cheatWindow = c.window;
        EXPECT_EQ(CheatMonitor(cfg).Window(), c.seconds) << c.window;
    }

    CheatMonitor monitor{NetConfig{}};
    monitor.Refused(CheatKind::Reach, 100.9, "body spread");
    monitor.Refused(CheatKind::Throw, 130.0, "thrown weapon gained energy");
    EXPECT_FLOAT_EQ(monitor.Score(159.99), 2.5f);
    EXPECT_FLOAT_EQ(monitor.Score(160.0), 1.5f);  // second 100 has left the window
    EXPECT_FLOAT_EQ(monitor.Score(189.99), 1.5f);
    EXPECT_FLOAT_EQ(monitor.Score(190.0), 0.0f);
}

TEST(CheatMonitorScore, ClockGoingBackClearsTheRing) {
    CheatMonitor monitor{NetConfig{}};
    monitor.Refused(CheatKind::Malformed, 200.5, "non-finite");
    monitor.Refused(CheatKind::Malformed, 201.5, "non-finite");
    EXPECT_FLOAT_EQ(monitor.Score(201.6), 6.0f);
    EXPECT_FLOAT_EQ(monitor.Score(200.5), 0.0f);
    // Negative seconds land in the ring as well as positive ones.
    const CheatVerdict v = monitor.Refused(CheatKind::Speed, -3.5, "head speed");
    EXPECT_FLOAT_EQ(v.score, 1.0f);
    EXPECT_FLOAT_EQ(monitor.Score(-3.1), 1.0f);
    // A clock that is not a number scores nothing against the last real second.
    EXPECT_FLOAT_EQ(monitor.Score(std::nan("")), 0.0f);
}

TEST(CheatMonitorScore, ScoringOffCountsNothingAndRefusesNothing) {
    NetConfig cfg;
    cfg.antiCheat = false;
    CheatMonitor monitor(cfg);
    const CheatVerdict v = monitor.Refused(CheatKind::Malformed, 10.0, "non-finite");
    EXPECT_FALSE(v.flag);
    EXPECT_FALSE(v.kick);
    EXPECT_EQ(v.kind, CheatKind::None);
    EXPECT_EQ(v.score, 0.0f);
    EXPECT_TRUE(v.detail.empty());
    CheatVerdict flood;
    for (int i = 0; i < 500; ++i) EXPECT_TRUE(monitor.Message(20.5, flood));
    EXPECT_EQ(flood.kind, CheatKind::None);
    monitor.Moved({0, 1.7f, 0}, 30.0, 30.0);
    EXPECT_EQ(monitor.Moved({30, 1.7f, 0}, 33.0, 33.0).kind, CheatKind::None);
    EXPECT_EQ(monitor.Summary(), "nothing refused");
    // Unclassified texts are never scored either, with scoring on.
    CheatMonitor on{NetConfig{}};
    EXPECT_EQ(on.Refused(CheatKind::None, 10.0, "whatever").kind, CheatKind::None);
    EXPECT_EQ(on.Summary(), "nothing refused");
}

TEST(CheatMonitorFlood, MessagesBeyondTheLimitAreDropped) {
    CheatMonitor monitor{NetConfig{}};
    CheatVerdict v;
    for (int i = 1; i <= 180; ++i) {
        ASSERT_TRUE(monitor.Message(70.0 + i * 0.005, v)) << i;
        EXPECT_EQ(v.kind, CheatKind::None);
    }
    EXPECT_FALSE(monitor.Message(70.95, v));
    EXPECT_EQ(v.kind, CheatKind::Flood);
    EXPECT_EQ(v.detail, "181 messages in a second");
    EXPECT_FLOAT_EQ(v.score, 2.0f);
    EXPECT_FALSE(monitor.Message(70.96, v));
    EXPECT_EQ(v.detail, "182 messages in a second");
    EXPECT_FLOAT_EQ(v.score, 2.0f);  // the weight enters once per second
    // A new second starts a new count.
    EXPECT_TRUE(monitor.Message(71.0, v));
    EXPECT_EQ(monitor.counts[static_cast<size_t>(CheatKind::Flood)], 2);
}

TEST(CheatMonitorSustained, AHeadRunningTooFastForTooLongIsRefused) {
    CheatMonitor monitor{NetConfig{}};
    EXPECT_EQ(monitor.Moved({0, 1.7f, 0}, 10.0, 10.0).kind, CheatKind::None);
    // Still within the span: the trail stays where it is.
    EXPECT_EQ(monitor.Moved({9, 1.7f, 0}, 12.0, 12.0).kind, CheatKind::None);
    // 15 m horizontally in 3 s; height does not count.
    const CheatVerdict v = monitor.Moved({9, 0.5f, 12}, 13.0, 13.0);
    EXPECT_EQ(v.kind, CheatKind::SustainedSpeed);
    EXPECT_EQ(v.detail, "5.0 m/s over 3.0 s");
    EXPECT_FLOAT_EQ(v.score, 2.0f);
    // The same travel after a 7 s gap in the stream says nothing.
    EXPECT_EQ(monitor.Moved({9 + 9, 0.5f, 12 + 12}, 20.0, 20.0).kind, CheatKind::None);
    // Walking pace is fine.
    EXPECT_EQ(monitor.Moved({18 + 4, 0.5f, 24}, 23.0, 23.0).kind, CheatKind::None);

    // A new life forgets the trail, so a respawn far away is no run.
    monitor.BeginLife();
    EXPECT_EQ(monitor.Moved({-15, 1.7f, -15}, 24.0, 24.0).kind, CheatKind::None);
    EXPECT_EQ(monitor.Moved({-15, 1.7f, -14}, 27.5, 27.5).kind, CheatKind::None);
    // A pose older than the trail restarts it too.
    EXPECT_EQ(monitor.Moved({10, 1.7f, 10}, 26.0, 28.0).kind, CheatKind::None);
    EXPECT_EQ(monitor.Moved({10, 1.7f, 10}, 29.5, 31.0).kind, CheatKind::None);
    EXPECT_EQ(monitor.counts[static_cast<size_t>(CheatKind::SustainedSpeed)], 1);

    // With no span required, two poses at one instant give a speed that is not a number: no run.
    NetConfig instant;
    instant.sustainedSpeedSeconds = 0.0f;
    CheatMonitor strict(instant);
    EXPECT_EQ(strict.Moved({0, 1.7f, 0}, 40.0, 40.0).kind, CheatKind::None);
    EXPECT_EQ(strict.Moved({0, 1.7f, 0}, 40.0, 40.0).kind, CheatKind::None);
    EXPECT_EQ(strict.Summary(), "nothing refused");
}

TEST(CheatMonitorSummary, ListsTheRefusedKindsInOrder) {
    CheatMonitor monitor{NetConfig{}};
    EXPECT_EQ(monitor.Summary(), "nothing refused");
    for (int i = 0; i < 12; ++i) monitor.Refused(CheatKind::Timestamp, 5.0 + i, "out of order");
    for (int i = 0; i < 3; ++i) monitor.Refused(CheatKind::Speed, 5.0, "sword speed");
    EXPECT_EQ(monitor.Summary(), "Speed 3, Timestamp 12");
    monitor.Refused(CheatKind::Flood, 30.0, "181 messages in a second");
    monitor.Refused(CheatKind::Malformed, 30.0, "non-finite");
    EXPECT_EQ(monitor.Summary(), "Malformed 1, Speed 3, Timestamp 12, Flood 1");
}

}  // namespace
}  // namespace qm
