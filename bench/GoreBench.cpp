// The entrails' per-frame work: six loops stepped three times and their tube rebuilt must stay a
// small share of a 90 Hz frame, as must a corpse's ragdoll being made at a death.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "game/config/GameConfig.h"
#include "game/gore/Corpse.h"
#include "game/gore/Entrails.h"
#include "game/net/records/PlayerLifeState.h"
#include "support/MannequinFixture.h"

namespace qm {
namespace {

// Sets up the world both benchmarks stand in. The order matters: the configuration is installed
// before the application starts, and the avatar is made last, once the physics world exists.
struct Stage {
    Stage() {
        eng::ResetProcessState();
        GameConfig::SetInstance(GameConfig::CreateDefault());
        eng::Application::StartUp();
        eng::PhysicsWorld::Require();
        avatar = std::make_unique<test::StandingAvatar>();
    }
    ~Stage() {
        // Members are destroyed only after the destructor's body has run, so without this line the
        // avatar would outlive the shutdown and the reset.
        avatar.reset();
        eng::Application::ShutDown();
        eng::ResetProcessState();
    }
    std::unique_ptr<test::StandingAvatar> avatar;
};

// The loops are laid once, outside the timing. Step and BuildMesh are called directly rather than
// through an application frame, so nothing else is measured, and the step count is the most a
// frame may take.
void BM_EntrailsFrameOfSixLoops(benchmark::State& state) {
    Stage stage;
    const BoneSet& bones = stage.avatar->view->bones;
    const eng::Transform& pelvis = bones[0]->GetTransform();
    Entrails* guts = Entrails::Create(bones, AvatarConfig{}, GoreConfig{},
                                      eng::Material::Create(eng::Shader::Find("Unlit"), "BenchGut"));
    // The starting point is given in the pelvis's own space and turned into world space, with
    // directions from the same bone, so the loops follow however the avatar stands.
    guts->AddLoops(pelvis.TransformPoint(eng::Vec3(0.0f, 0.08f, 0.12f)), pelvis.Forward(), pelvis.Right(), 0.12f, 6);
    for (auto _ : state) {
        for (int i = 0; i < Entrails::k_MaxStepsPerFrame; ++i) guts->Step();
        guts->BuildMesh();
    }
    if (guts->Loops().size() != 6) state.SkipWithError("wrong loop count");
}
BENCHMARK(BM_EntrailsFrameOfSixLoops)->Unit(benchmark::kMicrosecond);

// The body is built once and serves for every corpse, so only Corpse::Create is timed. Destroying
// the corpse and stepping a frame happen while the clock is paused, before the next one is made.
void BM_CorpseFromABuiltBody(benchmark::State& state) {
    Stage stage;
    test::StandingAvatar& a = *stage.avatar;
    test::GiveMaterials(*a.body);
    a.body->leather = a.body->skin;
    a.body->Build(AvatarConfig{});
    a.view->mannequin = *a.body;
    for (auto _ : state) {
        Corpse* corpse = Corpse::Create(a.view, *a.root, FatalWound{}, DismemberState{}, eng::Color::White(), {});
        if (corpse == nullptr || corpse->Bodies().size() != 16) state.SkipWithError("no whole corpse");
        state.PauseTiming();
        eng::Scene::Destroy(corpse->Object());
        eng::Application::StepFrame(1.0f / 90.0f);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CorpseFromABuiltBody)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm
