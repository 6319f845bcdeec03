// Fixed melees replayed through the combat simulation, every hit, clash and arrow contact folded
// into a digest bit for bit. The expected digests were taken from the straightforward simulation
// (every rewound body posed whole, every guard looked ahead sample by sample); the faster one must
// give exactly the same results.

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "support/CombatDigest.h"
#include "support/MeleeScene.h"

namespace qm {
namespace {

struct Outcome {
    int64_t hits = 0;
    int64_t clashes = 0;
    int64_t arrowHits = 0;
    uint64_t digest = 0;
    bool operator==(const Outcome&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Outcome& o) {
    return os << "{" << o.hits << ", " << o.clashes << ", " << o.arrowHits << ", 0x" << std::hex << o.digest << std::dec
              << "ull}";
}

struct ReplayCase {
    const char* name;
    int fighters;
    double seconds;
    test::MeleeExtras extras;
    Outcome expected;
};

void PrintTo(const ReplayCase& c, std::ostream* os) { *os << c.name; }

Outcome Replay(const ReplayCase& c) {
    test::MeleeScene melee(c.fighters, c.extras);
    test::CombatDigest digest;
    Outcome out;
    while (melee.Now() < test::k_MeleeStart + c.seconds) {
        melee.Step();
        const CombatSimulation& sim = melee.Sim();
        for (const HitResult& h : sim.Hits) digest.Add(h);
        for (const ClashResult& k : sim.Clashes) digest.Add(k);
        for (size_t i = 0; i < melee.Arrows().size(); ++i) {
            digest.Add(static_cast<bool>(melee.ArrowHits()[i]));
            digest.Add(melee.Arrows()[i]);
            if (melee.ArrowHits()[i]) ++out.arrowHits;
        }
        out.hits += static_cast<int64_t>(sim.Hits.size());
        out.clashes += static_cast<int64_t>(sim.Clashes.size());
    }
    out.digest = digest.Value();
    return out;
}

class CombatReplayTest : public ::testing::TestWithParam<ReplayCase> {};

TEST_P(CombatReplayTest, GivesTheRecordedResults) {
    const Outcome got = Replay(GetParam());
    EXPECT_GT(got.hits, 0);
    EXPECT_EQ(got, GetParam().expected);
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

INSTANTIATE_TEST_SUITE_P(
    Melees, CombatReplayTest,
    ::testing::Values(ReplayCase{"Two", 2, 4.0, {}, {12, 6, 0, 0xb58d78c730f6f290ull}},
                      ReplayCase{"Four", 4, 4.0, {}, {61, 28, 0, 0x9846507a44f9818eull}},
                      ReplayCase{"Eight", 8, 3.0, {}, {111, 109, 0, 0xd29193bbdb336aaaull}},
                      ReplayCase{"SixWithEverything", 6, 4.0, Everything(), {73, 172, 358, 0x78e1785c7d81834ull}}),
    [](const ::testing::TestParamInfo<ReplayCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace qm
