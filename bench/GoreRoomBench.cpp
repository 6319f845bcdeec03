// The worst case a client's main thread holds after a long melee, in one process and without the
// network: ten corpses on the floor (four with entrails out), every gib, severed piece and floor
// pool the hub keeps at its cap, and drops kept falling onto them. The scene is given a few seconds
// to come down first, as corpses and gore mostly lie still in a full room. One benchmark times a
// whole frame of one physics step, the other the physics world's step alone. Each run checks that
// the scene was still whole at its end.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/math/Random.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/config/GameConfig.h"
#include "game/core/Layers.h"
#include "game/gore/Corpse.h"
#include "game/gore/Entrails.h"
#include "game/gore/GoreFX.h"
#include "game/net/records/PlayerLifeState.h"
#include "support/GoreHub.h"
#include "support/MannequinFixture.h"

namespace qm {
namespace {

constexpr float k_Frame = 1.0f / 90.0f;  // s, one physics step a frame
constexpr float k_Settle = 12.0f;        // s the scene is given to come down: past the throes
constexpr float k_Forever = 1e6f;        // s: nothing ends during a run
constexpr float k_CorpseSpacing = 1.3f;  // m between corpses on the grid
constexpr int k_CorpseColumns = 5;
constexpr int k_EntrailBodies = 4;
constexpr int k_EntrailLoops = 6;
constexpr int k_DropsPerFrame = 40;                   // kept falling, as wounds and streams keep them coming
constexpr eng::Vec3 k_PieceHalf{0.05f, 0.2f, 0.05f};  // m, an arm's length

struct GoreRoom {
    GoreRoom() {
        eng::ResetProcessState();
        GameConfig config = GameConfig::CreateDefault();
        config.gore.corpseLifetime = k_Forever;
        config.gore.gibLifetime = k_Forever;
        config.gore.pieceLifetime = k_Forever;
        config.gore.poolLifetime = k_Forever;
        GameConfig::SetInstance(config);
        GoreFX::LocalGoreEnabled = true;
        eng::Time::SetFixedStep(k_Frame);
        eng::Application::StartUp();
        eng::PhysicsWorld::Require();
        Layers::ApplyCollisionMatrix();
        eng::GameObject& floor = eng::GameObject::Create("Floor");
        floor.GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
        floor.AddComponent<eng::BoxCollider>().SetSize({30.0f, 1.0f, 30.0f});
        hub = &test::AddGoreHub();
        hub->gutMaterial = eng::Material::Create(eng::Shader::Find("Unlit"), "BenchGut");
        avatar = std::make_unique<test::StandingAvatar>();
        test::GiveMaterials(*avatar->body);
        avatar->body->leather = avatar->body->skin;
        avatar->body->Build(AvatarConfig{});
        avatar->view->mannequin = *avatar->body;
        const GoreConfig& gore = config.gore;
        for (int i = 0; i < gore.maxCorpses; ++i) LayCorpse(i);
        for (int i = 0; i < gore.maxPieces; ++i) LaunchPiece(i);
        while (GoreFX::GibCount() < gore.maxGibs) {
            const eng::Vec3 at = CorpsePlace(GoreFX::GibCount() % gore.maxCorpses) + eng::Vec3(0.0f, 1.0f, 0.0f);
            GoreFX::Gibs(nullptr, at, eng::k_Up, eng::Vec3(0.0f), GibMix{2, 1, 1, 1}, eng::Color::White());
        }
        for (int i = 0; i < gore.maxPools; ++i)
            hub->AddPool(eng::Vec3(random.Range(-6.0f, 6.0f), 0.0f, random.Range(-4.0f, 4.0f)), eng::k_Up);
        for (int i = 0; i < static_cast<int>(k_Settle / k_Frame); ++i) Frame();
    }
    ~GoreRoom() {
        avatar.reset();
        eng::Application::ShutDown();
        eng::ResetProcessState();
    }

    static eng::Vec3 CorpsePlace(int i) {
        return {k_CorpseSpacing * static_cast<float>(i % k_CorpseColumns - k_CorpseColumns / 2), 0.0f,
                k_CorpseSpacing * static_cast<float>(i / k_CorpseColumns)};
    }

    void LayCorpse(int i) {
        avatar->root->GetTransform().SetPosition(CorpsePlace(i));
        if (i < k_EntrailBodies) {
            const eng::Transform& pelvis = *avatar->BoneOf(Bone::Pelvis);
            Entrails::Spill(avatar->view->bones, AvatarConfig{}, pelvis.TransformPoint({0.0f, 0.08f, 0.12f}),
                            pelvis.Forward(), pelvis.Right(), 0.12f, k_EntrailLoops);
        }
        FatalWound wound;
        wound.point = eng::Vec3(0.0f);
        wound.impulse = eng::Vec3(random.Range(-40.0f, 40.0f), 0.0f, random.Range(-40.0f, 40.0f));
        Corpse::Create(avatar->view, *avatar->root, wound, DismemberState{}, eng::Color::White(), std::nullopt);
    }

    void LaunchPiece(int i) {
        eng::GameObject& piece = eng::GameObject::Create("Piece");
        piece.SetLayer(Layers::Gib);
        piece.GetTransform().SetPosition(CorpsePlace(i % k_CorpseColumns) + eng::Vec3(0.4f, 1.2f, 0.6f));
        piece.AddComponent<eng::MeshFilter>().SetMesh(test::GibBox(k_PieceHalf));
        piece.AddComponent<eng::MeshRenderer>();
        GoreFX::LaunchPiece(nullptr, piece, random.OnUnitSphere(), random.OnUnitSphere() * 3.0f, 2.0f,
                            piece.GetTransform().Position(), eng::k_Up, false);
    }

    void KeepDropsFalling() {
        for (int i = 0; i < k_DropsPerFrame; ++i) {
            const eng::Vec3 at = CorpsePlace(random.RangeInt(0, 10)) + eng::Vec3(0.0f, random.Range(0.5f, 1.5f), 0.0f);
            GoreFX::Drop(at, random.OnUnitSphere() * 2.0f, 0.008f, 2.0f);
        }
    }

    void Frame() {
        KeepDropsFalling();
        eng::Application::StepFrame(k_Frame);
    }

    // Whether every corpse, gib and piece is still there.
    bool Whole() const {
        const GoreConfig& gore = GameConfig::Instance().gore;
        return Corpse::Count() == gore.maxCorpses && GoreFX::GibCount() == gore.maxGibs &&
               GoreFX::PieceCount() == gore.maxPieces;
    }

    void Report(benchmark::State& state) const {
        int bodies = 0;
        int asleep = 0;
        for (const eng::Rigidbody* body : eng::Scene::FindAll<eng::Rigidbody>()) {
            ++bodies;
            asleep += body->IsSleeping() ? 1 : 0;
        }
        state.counters["bodies"] = bodies;
        state.counters["asleep"] = asleep;
        if (!Whole()) state.SkipWithError("the room lost corpses or gore during the run");
    }

    eng::Random random{0x60AE};
    GoreFX* hub = nullptr;
    std::unique_ptr<test::StandingAvatar> avatar;
};

void BM_GoreRoomFrame(benchmark::State& state) {
    GoreRoom room;
    for (auto _ : state) room.Frame();
    room.Report(state);
}
BENCHMARK(BM_GoreRoomFrame)->Unit(benchmark::kMicrosecond)->Iterations(900);

void BM_GoreRoomPhysicsStep(benchmark::State& state) {
    GoreRoom room;
    eng::PhysicsWorld& world = *eng::PhysicsWorld::Current();
    for (auto _ : state) world.Step(k_Frame);
    room.Report(state);
}
BENCHMARK(BM_GoreRoomPhysicsStep)->Unit(benchmark::kMicrosecond)->Iterations(900);

}  // namespace
}  // namespace qm
