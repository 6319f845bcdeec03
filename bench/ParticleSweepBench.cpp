// The per-step cost of sweeping a full drop system against the world: thousands of drops in flight
// over a floor and a few walls, each swept as a sphere along its step. Each run checks that the
// drops that reached the floor stopped there.

#include <benchmark/benchmark.h>

#include "engine/math/Random.h"
#include "engine/particles/ParticleCollider.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"

namespace eng {
namespace {

constexpr float k_Step = 1.0f / 90.0f;  // s

void Box(Vec3 at, Vec3 size) {
    GameObject& object = GameObject::Create("Solid");
    object.GetTransform().SetPosition(at);
    object.AddComponent<BoxCollider>().SetSize(size);
}

void BM_ParticleSweep(benchmark::State& state) {
    ResetProcessState();
    Time::SetFixedStep(k_Step);
    Application::StartUp();
    PhysicsWorld::Require();
    Box({0.0f, -0.5f, 0.0f}, {20.0f, 1.0f, 20.0f});
    for (int i = 0; i < 4; ++i) Box({-6.0f + 4.0f * static_cast<float>(i), 1.5f, 3.0f}, {0.4f, 3.0f, 0.4f});
    Application::StepFrame(k_Step);

    const int count = static_cast<int>(state.range(0));
    GameObject& object = GameObject::Create("Drops");
    ParticleSystem& system = object.AddComponent<ParticleSystem>();
    system.Settings().maxParticles = count;
    system.Settings().rateOverTime = 0.0f;
    system.Settings().gravity = {0.0f, -9.81f, 0.0f};
    ParticleCollider& collider = object.AddComponent<ParticleCollider>();
    collider.settings.lifetimeLoss = 1.0f;
    collider.settings.radiusScale = 0.4f;
    collider.settings.sendEvents = true;
    int struck = 0;
    Subscription counting = collider.struck.Subscribe([&struck](GameObject&) { ++struck; });
    Random random(11);
    const auto refill = [&] {
        while (system.ParticleCount() < count) {
            EmitParams p;
            p.position = Vec3(random.Range(-8.0f, 8.0f), random.Range(0.01f, 2.5f), random.Range(-8.0f, 8.0f));
            p.velocity = random.OnUnitSphere() * 2.5f - Vec3(0.0f, 2.0f, 0.0f);  // mostly falling
            p.size = 0.008f;
            p.lifetime = 1e6f;
            system.Emit(p);
        }
    };
    for (auto _ : state) {
        state.PauseTiming();
        refill();
        state.ResumeTiming();
        system.Simulate(k_Step);
        benchmark::DoNotOptimize(system.ParticleCount());
    }
    // Nothing may stay below the floor: a drop that got there went through it.
    for (const Particle& p : system.Particles()) {
        if (p.position.y < -0.01f) {
            state.SkipWithError("a drop passed through the floor");
            break;
        }
    }
    if (struck == 0) state.SkipWithError("no drop ever struck the world");
    state.SetItemsProcessed(state.iterations() * count);
    Application::ShutDown();
    ResetProcessState();
}
BENCHMARK(BM_ParticleSweep)->Arg(500)->Arg(4000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace eng
