// One full-body solve, as every client does for each shown player each frame and the server for each
// rewound pose. The pose is a player mid-swing with its head turned, so every branch does real work.

#include <benchmark/benchmark.h>

#include <cmath>

#include "AllocationCount.h"
#include "engine/math/Vector.h"
#include "game/body/pose/BodySolver.h"
#include "support/PoseBuilder.h"

namespace qm {
namespace {

void BM_BodySolve(benchmark::State& state) {
    const AvatarConfig cfg;
    test::PoseBuilder player(cfg);
    player.Standing({1.0f, 0.0f, -2.0f}, 35.0f).Look(25.0f, 15.0f);
    const test::SwingArc swing = test::LevelSwing(player, Hand::Right, 1.35f, -60.0f, 60.0f, 0.0, 0.3);
    player.HandHolding(Hand::Right, swing.SampleAt(0.15)).HandLocal(Hand::Left, {-0.2f, 1.1f, 0.3f}, {-20, 0, 0});
    const PoseSnapshot pose = player.Build();

    Skeleton skel;
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        BodySolver::Solve(pose, cfg, skel);
        benchmark::DoNotOptimize(skel);
        benchmark::ClobberMemory();
    }

    if (bench::AllocationCount() != before) state.SkipWithError("solving allocated");
    // The result must be a real body: a thigh of the configured length.
    const float thigh = eng::Distance(skel[Bone::ThighL].position, skel[Bone::ShinL].position);
    if (std::abs(thigh - cfg.thighLength) > 1e-4f) state.SkipWithError("solved thigh has the wrong length");
}
BENCHMARK(BM_BodySolve);

}  // namespace
}  // namespace qm
