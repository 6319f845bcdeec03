/*
 * Checks the rules that decide whether a player may pull out a weapon stuck in them, and the
 * refusal text each rule gives. A table row describes one request, Ask passes it to
 * PullRules::Allowed, and an empty optional means the pull is allowed. The rows pin the order of
 * the rules, and a second test pins the edge of the reach.
 */
#include "game/server/rulings/PullRules.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace qm {
namespace {

// The defaults describe an allowed pull, so a row with just a name passes. Rows are filled by
// position, so moving a field changes the meaning of the table.
struct PullCase {
    const char* name;
    bool hasVictim = true;
    bool stuck = true;
    bool alive = true;
    bool handUsable = true;
    bool own = false;
    bool lent = false;
    bool melee = true;
    float distance = 0.1f;
    const char* reason = nullptr;  // none: allowed
};

std::optional<std::string> Ask(const PullCase& c, float reach = 0.5f) {
    return PullRules::Allowed(c.hasVictim, c.stuck, c.alive, c.handUsable, c.own, c.lent, c.melee, c.distance, reach);
}

// Each case breaks the rule under test and every rule after it, so the first failing rule must
// be the one named.
TEST(PullRulesTest, TheFirstFailingRuleNamesTheRefusal) {
    // Beyond any reach used here, so the distance rule is broken too in the rows that expect an
    // earlier refusal.
    const float far = std::numeric_limits<float>::max();
    const PullCase cases[] = {
        {"allowed"},
        {"no victim", false, false, false, false, true, true, false, far, "no such player"},
        {"own weapon", true, false, false, false, true, true, false, far, "your own weapon (just grab it)"},
        {"not melee", true, false, false, false, false, true, false, far, "not a blade"},
        {"already lent", true, false, false, false, false, true, true, far, "already being pulled out"},
        {"dead", true, false, false, false, false, false, true, far, "dead"},
        {"not stuck", true, false, true, false, false, false, true, far, "it is not stuck in you"},
        {"hand gone", true, true, true, false, false, false, true, far, "that hand is gone"},
        {"too far", true, true, true, true, false, false, true, 0.75f, "hand not on the weapon (0.75 m)"},
        {"no history", true, true, true, true, false, false, true, far, nullptr},
    };
    for (const PullCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::optional<std::string> refusal = Ask(c);
        // This row has no fixed text to compare, and its null reason would otherwise send it to
        // the allowed branch.
        if (std::string(c.name) == "no history") {
            // Without a pose or blade history the distance is the largest float and says so.
            ASSERT_TRUE(refusal.has_value());
            EXPECT_EQ(refusal->rfind("hand not on the weapon (", 0), 0u);
            EXPECT_NE(refusal->find("m)"), std::string::npos);
        } else if (c.reason) {
            // The fallback text makes a pull that was wrongly allowed fail with a readable
            // mismatch.
            EXPECT_EQ(refusal.value_or("allowed"), c.reason);
        } else {
            EXPECT_FALSE(refusal.has_value());
        }
    }
}

TEST(PullRulesTest, AHandExactlyAtReachPassesAndOneThatIsNoNumberDoesNot) {
    PullCase c{"edge"};
    c.distance = 0.5f;
    EXPECT_FALSE(Ask(c, 0.5f).has_value());
    // The next float above 0.5, about 0.50000006, is already too far.
    c.distance = std::nextafter(0.5f, 1.0f);
    EXPECT_TRUE(Ask(c, 0.5f).has_value());
    c.distance = std::numeric_limits<float>::quiet_NaN();
    // Comparisons with NaN are false, so a rule written as distance > reach would let it through;
    // it must refuse unless the distance is within reach.
    EXPECT_TRUE(Ask(c, 0.5f).has_value());
}

}  // namespace
}  // namespace qm
