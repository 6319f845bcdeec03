// Whether a death pays its killer: each rule in its order, the credit window's edge, and kill ids.

#include "game/server/rulings/KillRewardRules.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

// A death that passes every rule: different ids and accounts, both sides verified, and 4 s since
// the wound in a window of 30. The bot and already-rewarded fields keep their defaults, so a case
// fails only through what it changes.
KillContext Rewarded() {
    KillContext c;
    c.hasKiller = true;
    c.killerObjectId = 7;
    c.victimObjectId = 9;
    c.killerVerified = true;
    c.victimVerified = true;
    c.killerAccount = "acct-killer";
    c.victimAccount = "acct-victim";
    c.sinceLastWound = 4.0f;
    c.creditWindow = 30.0f;
    return c;
}

// Where a case breaks two rules, the expected reason is the earlier one, which pins the order of
// the checks as well as their results.
TEST(KillRewardRulesTest, TheFirstRuleThatAppliesGivesTheReason) {
    struct Case {
        const char* name;
        void (*change)(KillContext&);
        const char* reason;
    };
    const Case cases[] = {
        {"no killer, also already rewarded",
         [](KillContext& c) {
             // Without a killer the killer's other fields mean nothing, so this rule has to come
             // first.
             c.hasKiller = false;
             c.alreadyRewarded = true;
         },
         KillRewardRules::k_NoKiller},
        {"rewarded, also a self-kill",
         [](KillContext& c) {
             c.alreadyRewarded = true;
             // 9 is the victim's id in the baseline, which makes killer and victim the same
             // object.
             c.killerObjectId = 9;
         },
         KillRewardRules::k_AlreadyRewarded},
        {"self-kill by a dummy",
         [](KillContext& c) {
             c.killerObjectId = 9;
             c.killerIsBot = true;
         },
         KillRewardRules::k_SelfKill},
        {"dummy killer of a dummy",
         [](KillContext& c) {
             c.killerIsBot = true;
             c.victimIsBot = true;
         },
         KillRewardRules::k_KillerBot},
        {"dummy victim, guest killer",
         [](KillContext& c) {
             // The bot check must come before the sign-in check, or this death would be put down
             // to the guest.
             c.victimIsBot = true;
             c.killerVerified = false;
         },
         KillRewardRules::k_VictimBot},
        {"guest killer", [](KillContext& c) { c.killerVerified = false; }, KillRewardRules::k_NotSignedIn},
        {"guest victim", [](KillContext& c) { c.victimVerified = false; }, KillRewardRules::k_NotSignedIn},
        {"one account on both sides", [](KillContext& c) { c.victimAccount = c.killerAccount; },
         KillRewardRules::k_SameAccount},
        {"killer without an account id", [](KillContext& c) { c.killerAccount.clear(); },
         KillRewardRules::k_SameAccount},
        {"31 s after the wound", [](KillContext& c) { c.sinceLastWound = 31.0f; }, KillRewardRules::k_TooLongAgo},
    };
    for (const Case& c : cases) {
        // A fresh baseline for each row keeps one case's changes out of the next.
        KillContext context = Rewarded();
        c.change(context);
        // Filled beforehand so that a refusal which forgets to write its reason shows up.
        std::string reason = "stale";
        EXPECT_FALSE(KillRewardRules::Eligible(context, reason)) << c.name;
        EXPECT_EQ(reason, c.reason) << c.name;
    }
}

TEST(KillRewardRulesTest, AWoundExactlyAtTheWindowsEdgeStillPays) {
    KillContext context = Rewarded();
    // The window includes its end: 30 s of 30 pays, while the 31 s row above is refused.
    context.sinceLastWound = 30.0f;
    std::string reason = "stale";
    EXPECT_TRUE(KillRewardRules::Eligible(context, reason));
    // Success must also clear the text the caller passed in.
    EXPECT_EQ(reason, "");
}

TEST(KillRewardRulesTest, KillIdsNameTheSessionTheVictimAndItsLife) {
    // The victim's id is 2^32 + 5, so cutting it to 32 bits would print 5 and fail here.
    EXPECT_EQ(KillId("0123456789ab", 4294967301ull, 3), "0123456789ab:4294967301:3");
}

}  // namespace
}  // namespace qm::test
