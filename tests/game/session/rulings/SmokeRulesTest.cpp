/*
 * Pins down the rules by which a smoke run is judged: which role a word stands for, how a timeout
 * is read, when a respawn or a death line counts as right, and when a server may pass. The
 * SmokeRules checks are plain functions of their arguments. SmokeServerWatch keeps state between
 * calls, so its steps must be fed in time order and their sequence matters.
 */
#include "game/session/rulings/SmokeRules.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(SmokeRulesTest, RolesCompareCaseSensitivelyAndAnythingUnknownAttacks) {
    EXPECT_EQ(SmokeRules::RoleOf("server"), SmokeRole::Server);
    EXPECT_EQ(SmokeRules::RoleOf("host"), SmokeRole::Host);
    EXPECT_EQ(SmokeRules::RoleOf("victim"), SmokeRole::Victim);
    EXPECT_EQ(SmokeRules::RoleOf("returning"), SmokeRole::Returning);
    EXPECT_EQ(SmokeRules::RoleOf("client"), SmokeRole::Client);
    EXPECT_EQ(SmokeRules::RoleOf("fighter"), SmokeRole::Fighter);
    // The capital makes this an unknown word, and it falls to Attacker just as "attacker" does
    // below.
    EXPECT_EQ(SmokeRules::RoleOf("Server"), SmokeRole::Attacker);
    EXPECT_EQ(SmokeRules::RoleOf("attacker"), SmokeRole::Attacker);
    // A host counts as a victim as well as a server, so the two words share the victim's checks.
    EXPECT_TRUE(SmokeRules::IsVictim("host"));
    EXPECT_TRUE(SmokeRules::IsVictim("victim"));
    EXPECT_FALSE(SmokeRules::IsVictim("Victim"));
}

TEST(SmokeRulesTest, TheTimeoutReadsInvariantDecimalsAndAnythingElseAsZero) {
    struct Case {
        const char* text;
        float seconds;
    };
    const Case cases[] = {{"90", 90.0f},  {"12.5", 12.5f}, {" 3 ", 3.0f}, {"1e2", 100.0f}, {"-4", -4.0f},
                          {"12,5", 0.0f}, {"abc", 0.0f},   {"", 0.0f},    {"5s", 0.0f},    {"0x10", 0.0f},
                          {".", 0.0f},    {"1e", 0.0f},    {"nan", 0.0f}, {"1e999", 0.0f}};
    // Exact comparison works because the expected values, such as 12.5, have exact float forms. A
    // number followed by other text, as in "5s", gives zero and not its leading part, while a
    // negative one passes through unchanged.
    for (const Case& c : cases) EXPECT_EQ(SmokeRules::ParseTimeout(c.text), c.seconds) << c.text;
}

TEST(SmokeRulesTest, TheRespawnMustBeScheduledFiveSecondsOutAndArriveBetweenFourAndSixAndAHalf) {
    EXPECT_TRUE(SmokeRules::RespawnScheduledRight(100.0, 105.0));
    EXPECT_TRUE(SmokeRules::RespawnScheduledRight(100.0, 105.005));
    // 20 ms off is too much in either direction, while the 5 ms above is still accepted.
    EXPECT_FALSE(SmokeRules::RespawnScheduledRight(100.0, 105.02));
    EXPECT_FALSE(SmokeRules::RespawnScheduledRight(100.0, 104.98));
    EXPECT_TRUE(SmokeRules::RespawnedInTime(5.0));
    EXPECT_TRUE(SmokeRules::RespawnedInTime(4.0));
    // Both ends of the range, 4.0 and 6.5, belong to it.
    EXPECT_TRUE(SmokeRules::RespawnedInTime(6.5));
    EXPECT_FALSE(SmokeRules::RespawnedInTime(3.9));
    EXPECT_FALSE(SmokeRules::RespawnedInTime(6.6));
}

TEST(SmokeRulesTest, TheDeathLineMustOpenWithTheKillerPhrase) {
    EXPECT_TRUE(SmokeRules::DeathLineRight("Your dead, killed by a punctured heart"));
    EXPECT_FALSE(SmokeRules::DeathLineRight("You died"));
    // A text that stops in the middle of the phrase does not count as opening with it.
    EXPECT_FALSE(SmokeRules::DeathLineRight("Your dead, killed b"));
}

TEST(SmokeRulesTest, AServerPassesOnlyAfterItsExpectedConnectionsAndMoreThanThreeEmptySeconds) {
    // The arguments of Step are the clients connected now, the connections seen so far, the number
    // expected and the time in seconds.
    SmokeServerWatch watch;
    EXPECT_FALSE(watch.Step(0, 0, 2, 0.0));  // nobody seen yet
    EXPECT_FALSE(watch.Step(2, 2, 2, 1.0));
    EXPECT_FALSE(watch.Step(0, 2, 2, 2.0));
    EXPECT_FALSE(watch.Step(0, 2, 2, 5.0));  // exactly 3 s is not more
    EXPECT_FALSE(watch.Step(1, 2, 2, 5.5));  // a client in between restarts the count
    EXPECT_FALSE(watch.Step(0, 2, 2, 6.0));
    EXPECT_FALSE(watch.Step(0, 2, 2, 9.0));
    // The empty stretch began at 6.0, so 9.01 makes it 3.01 s, just over the limit.
    EXPECT_TRUE(watch.Step(0, 2, 2, 9.01));

    SmokeServerWatch few;  // fewer connections than expected never pass
    few.Step(1, 1, 2, 0.0);
    // Empty for 18 s by the last step, yet one connection of the two expected holds the pass back.
    for (double t = 1.0; t < 20.0; t += 1.0) EXPECT_FALSE(few.Step(0, 1, 2, t));
    SmokeServerWatch one;  // while one is enough when that is what is expected
    one.Step(1, 1, 1, 0.0);
    one.Step(0, 1, 1, 1.0);
    EXPECT_TRUE(one.Step(0, 1, 1, 4.5));
}

}  // namespace
}  // namespace qm
