// The held-item follower's cost per physics step: a longsword held in a hand that sweeps back and
// forth, with the world stepping it (the frame's time is mostly the world's). The benchmark checks that the sword kept
// to the hand and that the follower's own work allocated nothing.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "AllocationCount.h"
#include "support/HeldItemScene.h"

namespace qm {
namespace {

void BM_HeldSwordStep(benchmark::State& state) {
    test::HeldItemScene scene;
    test::HeldItemScene::Step(10);
    // The benchmark makes the owner's calls itself, to count what they allocate.
    scene.follower->GetComponent<test::FollowerDriver>()->follower = nullptr;
    int64_t frames = 0;
    float worst = 0.0f;
    uint64_t allocations = 0;
    for (auto _ : state) {
        // A sweep of 0.5 m at about 2 m/s, a brisk guard change.
        const float x = 0.25f * std::sin(static_cast<float>(frames) * 0.07f);
        scene.rightHand->GetTransform().SetLocalPosition(test::HeldItemScene::k_HandStart + eng::Vec3(x, 0, 0));
        uint64_t before = bench::AllocationCount();
        scene.follower->Step(test::k_HeldStep);
        allocations += bench::AllocationCount() - before;
        eng::Application::StepFrame(test::k_HeldStep);
        before = bench::AllocationCount();
        scene.follower->TrackTarget();
        allocations += bench::AllocationCount() - before;
        worst = std::max(worst, scene.follower->Separation());
        ++frames;
    }
    if (worst > 0.1f) state.SkipWithError("the sword lost the hand");
    if (allocations != 0) state.SkipWithError("the follower allocated");
    state.SetItemsProcessed(frames);
}
BENCHMARK(BM_HeldSwordStep);

}  // namespace
}  // namespace qm
