// The damage model resolves every finished strike, and the health model ticks every player each
// frame on the server. A tick must allocate nothing; an evaluation only its result's organ list.

#include <benchmark/benchmark.h>

#include <vector>

#include "AllocationCount.h"
#include "engine/math/Rotation.h"
#include "game/combat/DamageModel.h"
#include "game/combat/HealthModel.h"
#include "game/config/AvatarConfig.h"

namespace {

struct Body {
    qm::AvatarConfig avatar;
    qm::AnatomyConfig anatomy;
    qm::CombatConfig combat;
    std::vector<qm::WorldShape> organs;
    qm::ContactInfo thrust;

    Body() {
        anatomy.ResetToDefaults(avatar);
        // Every bone at the origin, unturned: the chest's organs lie where a stab finds them.
        for (const qm::OrganVolumeDef& def : anatomy.organVolumes) {
            const eng::Vec3 at = def.bone == qm::Bone::Chest ? eng::k_Zero3 : eng::Vec3(50.0f, 0.0f, 0.0f);
            organs.push_back(qm::WorldShape::FromDef(def.shape, at, eng::Quat::Identity()));
        }
        thrust.point = {-0.025f, 0.03f, 0.11f};
        thrust.normal = eng::k_Forward;
        thrust.volumeIndex = 2;
        thrust.region = qm::RegionType::Torso;
        thrust.damageScale = 1.0f;
        thrust.bladeFraction = 0.95f;
        thrust.bladeAxis = -eng::k_Forward;
        thrust.edgeDir = eng::k_Right;
        thrust.flatNormal = eng::k_Up;
        thrust.relativeVelocity = {0.0f, 0.0f, -5.0f};
        thrust.effectiveMass = 1.0f;
        thrust.volume = qm::WorldShape::FromDef(anatomy.volumes[2].shape, eng::k_Zero3, eng::Quat::Identity());
        thrust.bone = qm::Bone::Chest;
        thrust.boneRotation = eng::Quat::Identity();
        thrust.boneLength = 0.2f;
    }
};

// A stab through the heart and a lung, probing all 42 organ volumes.
void BM_EvaluateThrust(benchmark::State& state) {
    const Body body;
    int hits = 0;
    for (auto _ : state) {
        const qm::HitResult r =
            qm::DamageModel::Evaluate(body.thrust, 0.15f, body.organs, true, body.anatomy, body.combat);
        hits += r.OrganCount();
        benchmark::DoNotOptimize(r.damage);
    }
    if (hits < static_cast<int>(state.iterations())) state.SkipWithError("the stab missed the heart");
    state.counters["organs"] = static_cast<double>(hits) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_EvaluateThrust);

// One frame of a player bleeding from twelve wounds, one of them pressed; a player who bled out
// starts a new life with the same wounds.
void BM_HealthTick(benchmark::State& state) {
    const Body body;
    qm::HealthModel health(body.anatomy, 0.0f);
    const auto wound = [&health] {
        for (int i = 0; i < 12; ++i) health.AddBleed(2.0f, i % 3 == 0 ? 0.0f : 600.0f, qm::RegionType::Torso);
    };
    wound();
    int deaths = 0;
    const uint64_t before = bench::AllocationCount();
    for (auto _ : state) {
        health.Press(qm::Bone::Chest, {0.0f, 0.05f, 0.1f}, 1.0f / 90.0f);
        if (health.Tick(1.0f / 90.0f)) {
            ++deaths;
            health.Reset();
            wound();
        }
        benchmark::DoNotOptimize(health.Health());
    }
    const uint64_t allocations = bench::AllocationCount() - before;
    if (allocations != 0) state.SkipWithError("a tick allocated");
    // About 23 points a second: a life lasts some 400 frames.
    if (state.iterations() > 1000 && deaths == 0) state.SkipWithError("the bleeding did not count");
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["deaths"] = deaths;
}
BENCHMARK(BM_HealthTick);

}  // namespace
