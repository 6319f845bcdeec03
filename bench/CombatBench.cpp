// A melee of 2, 4 or 8 fighters standing within reach of one another, every one swinging back and
// forth, with the server advancing the combat simulation at 90 frames a second. Each benchmark
// iteration is one frame's Advance; the median and 99th percentile of those frames are reported,
// with the hits counted (the benchmark fails without any) and the allocations of frames that
// produced no hit.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "AllocationCount.h"
#include "support/MeleeScene.h"

namespace qm {
namespace {

constexpr double k_WarmUp = 2.0;  // s simulated before timing: full histories and trackers

double Percentile(std::vector<double> values, double share) {
    if (values.empty()) return 0.0;
    const size_t at = std::min(values.size() - 1, static_cast<size_t>(share * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at), values.end());
    return values[at];
}

void BM_CombatAdvance(benchmark::State& state) {
    test::MeleeScene melee(static_cast<int>(state.range(0)));
    while (melee.Now() < test::k_MeleeStart + k_WarmUp) melee.Step();
    const int64_t warmHits = melee.Hits();
    const CombatSimulation::PairCounts warmPairs = melee.Sim().Pairs;

    std::vector<double> frames;
    frames.reserve(1 << 16);
    int64_t timed = 0;
    uint64_t quietAllocations = 0;
    int64_t quietFrames = 0;
    for (auto _ : state) {
        const uint64_t before = bench::AllocationCount();
        const double seconds = melee.TimedStep();
        const uint64_t made = bench::AllocationCount() - before;
        if (!melee.LastFrameHit()) {
            quietAllocations += made;
            ++quietFrames;
        }
        state.SetIterationTime(seconds);
        ++timed;
        if (frames.size() < frames.capacity()) frames.push_back(seconds);
    }

    const int64_t hits = melee.Hits() - warmHits;
    if (hits <= 0) state.SkipWithError("the fighters never hit one another");
    state.counters["hits"] = static_cast<double>(hits);
    state.counters["p50_us"] = Percentile(frames, 0.5) * 1e6;
    state.counters["p99_us"] = Percentile(frames, 0.99) * 1e6;
    const CombatSimulation::PairCounts& pairs = melee.Sim().Pairs;
    const int64_t metPairs = pairs.pairs - warmPairs.pairs;
    state.counters["pairs_per_frame"] = timed > 0 ? static_cast<double>(metPairs) / static_cast<double>(timed) : 0.0;
    state.counters["pairs_skipped"] =
        metPairs > 0 ? static_cast<double>(pairs.skipped - warmPairs.skipped) / static_cast<double>(metPairs) : 0.0;
    state.counters["quiet_frames"] = static_cast<double>(quietFrames);
    state.counters["allocs_per_quiet_frame"] =
        quietFrames > 0 ? static_cast<double>(quietAllocations) / static_cast<double>(quietFrames) : 0.0;
}

// A fixed minute of fighting, so every run times the same frames and the hit count means the same.
constexpr int64_t k_Frames = 90 * 60;
BENCHMARK(BM_CombatAdvance)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(k_Frames)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qm
