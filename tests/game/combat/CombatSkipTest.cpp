// The sweeps passed over for a target whose bound stays clear of the blade must be sweeps that
// would have found nothing: the melees of the replay and of the benchmark are run again with every
// pair passed over swept all the same, and none may have a volume within the sweep's reach. The
// results come out the same either way, and the bounds do pass over pairs.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "support/CombatDigest.h"
#include "support/MeleeScene.h"

namespace qm {
namespace {

struct SkipCase {
    const char* name;
    int fighters;
    double seconds;
    test::MeleeExtras extras;
};

void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

struct Outcome {
    uint64_t digest = 0;
    int64_t hits = 0;
    CombatSimulation::PairCounts pairs;
};

Outcome Melee(const SkipCase& c, bool check) {
    test::MeleeScene melee(c.fighters, c.extras);
    // The scene hands out its simulation read-only; the check is a switch of the simulation's own.
    const_cast<CombatSimulation&>(melee.Sim()).CheckSkips = check;
    test::CombatDigest digest;
    Outcome run;
    while (melee.Now() < test::k_MeleeStart + c.seconds) {
        melee.Step();
        const CombatSimulation& sim = melee.Sim();
        for (const HitResult& h : sim.Hits) digest.Add(h);
        for (const ClashResult& k : sim.Clashes) digest.Add(k);
        for (size_t i = 0; i < melee.Arrows().size(); ++i) digest.Add(melee.Arrows()[i]);
        run.hits += static_cast<int64_t>(sim.Hits.size());
    }
    run.digest = digest.Value();
    run.pairs = melee.Sim().Pairs;
    return run;
}

class CombatSkipTest : public ::testing::TestWithParam<SkipCase> {};

TEST_P(CombatSkipTest, PassesOverOnlyPairsWithNothingNear) {
    const Outcome fast = Melee(GetParam(), false);
    const Outcome checked = Melee(GetParam(), true);
    EXPECT_GT(fast.hits, 0);
    EXPECT_GT(checked.pairs.skipped, 0) << "the bounds passed over no pair";
    EXPECT_EQ(checked.pairs.missed, 0) << "of " << checked.pairs.skipped << " pairs passed over";
    EXPECT_EQ(fast.pairs.skipped, checked.pairs.skipped);
    EXPECT_EQ(fast.pairs.pairs, checked.pairs.pairs);
    EXPECT_EQ(fast.digest, checked.digest);
    EXPECT_EQ(fast.hits, checked.hits);
}

test::MeleeExtras Everything() {
    test::MeleeExtras e;
    e.shields = true;
    e.fists = true;
    e.cutAt = 2.0;
    e.knockAt = 2.3;
    e.deathAt = 3.6;
    e.arrows = true;
    return e;
}

// The replay's melees, then the benchmark's for longer.
INSTANTIATE_TEST_SUITE_P(Melees, CombatSkipTest,
                         ::testing::Values(SkipCase{"Two", 2, 4.0, {}}, SkipCase{"Four", 4, 4.0, {}},
                                           SkipCase{"Eight", 8, 3.0, {}},
                                           SkipCase{"SixWithEverything", 6, 4.0, Everything()},
                                           SkipCase{"BenchTwo", 2, 12.0, {}}, SkipCase{"BenchFour", 4, 12.0, {}},
                                           SkipCase{"BenchEight", 8, 12.0, {}}),
                         [](const ::testing::TestParamInfo<SkipCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace qm
