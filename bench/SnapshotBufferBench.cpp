// Sampling a remote player's pose history, as every client does for each other player each frame
// and the combat simulation does for each rewound target. It must allocate nothing.

#include <benchmark/benchmark.h>

#include <cmath>

#include "AllocationCount.h"
#include "engine/math/Rotation.h"
#include "game/net/SnapshotBuffer.h"
#include "game/net/records/PoseSnapshot.h"

namespace {

constexpr double k_Tick = 1.0 / 60.0;  // s between poses
constexpr int k_History = 90;          // 1.5 s of poses

qm::PoseSnapshot PoseAt(double time) {
    qm::PoseSnapshot pose;
    pose.time = time;
    const float phase = static_cast<float>(time);
    pose.headPos = {0.1f * std::sin(phase), 1.7f, 0};
    pose.headRot = eng::Euler(0, 30.0f * phase, 0);
    pose.leftPos = {-0.3f, 1.2f, 0.3f};
    pose.leftRot = eng::Euler(10.0f * phase, 0, 0);
    pose.rightPos = {0.3f, 1.2f + 0.2f * std::cos(phase), 0.4f};
    pose.rightRot = eng::Euler(0, 0, 40.0f * phase);
    pose.torsoYaw = 15.0f * phase;
    return pose;
}

qm::SnapshotBuffer<qm::PoseSnapshot> History() {
    qm::SnapshotBuffer<qm::PoseSnapshot> buffer(k_History);
    for (int i = 0; i < k_History; ++i) buffer.Add(PoseAt(i * k_Tick));
    return buffer;
}

// Times spread over the span and a little past its end, so every branch is taken.
void BM_SamplePose(benchmark::State& state) {
    const qm::SnapshotBuffer<qm::PoseSnapshot> buffer = History();
    const double span = (k_History - 1) * k_Tick;
    qm::PoseSnapshot out;
    double t = 0;
    int misses = 0;
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        t += 0.0137;
        if (t > span + 0.05) t -= span + 0.05;
        if (!buffer.Sample(t, 0.08f, out)) ++misses;
        benchmark::DoNotOptimize(out);
        // The sample lands where it was asked, up to the extrapolation bound.
        if (std::abs(out.time - std::min(t, span + 0.08)) > 1e-6) ++misses;
    }
    const uint64_t allocations = bench::AllocationCount() - before;
    if (misses != 0) state.SkipWithError("a sample missed its time");
    if (allocations != 0) state.SkipWithError("sampling allocated");
    state.counters["allocations"] = static_cast<double>(allocations);
}
BENCHMARK(BM_SamplePose);

// One tick of an owner's history: the new pose in, the old ones out.
void BM_AddAndPrunePose(benchmark::State& state) {
    qm::SnapshotBuffer<qm::PoseSnapshot> buffer = History();
    double t = k_History * k_Tick;
    for (auto _ : state) {
        buffer.Add(PoseAt(t));
        buffer.Prune(t - 1.5);
        t += k_Tick;
    }
    if (buffer.Count() < 2 || buffer.Count() > k_History + 2) state.SkipWithError("history not bounded");
    state.counters["records"] = buffer.Count();
}
BENCHMARK(BM_AddAndPrunePose);

}  // namespace
