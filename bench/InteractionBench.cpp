// The cost of a hand and a step of walking: one frame's hover and selection of a grab interactor
// among things within reach, and one frame's move of the walking capsule along a wall of a room
// full of crates. Each checks what it timed.

#include <benchmark/benchmark.h>

#include <memory>

#include "engine/interaction/CharacterCapsule.h"
#include "engine/interaction/GrabInteractable.h"
#include "engine/interaction/GrabInteractor.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "engine/tracking/ScriptedDevice.h"
#include "engine/tracking/TrackingSystem.h"

namespace eng {
namespace {

constexpr float k_Frame = 1.0f / 90.0f;  // s
constexpr float k_WalkSpeed = 1.6f;      // m/s

void StaticBox(Vec3 at, Vec3 size) {
    GameObject& box = GameObject::Create("crate");
    box.GetTransform().SetPosition(at);
    box.AddComponent<BoxCollider>().SetSize(size);
}

// Hover over things within reach, the grip pressed and released every other frame.
void BM_GrabHoverAndSelect(benchmark::State& state) {
    ResetProcessState();
    Application::StartUp();
    PhysicsWorld::Require();
    auto device = std::make_unique<ScriptedDevice>();
    ScriptedDevice& scripted = *device;
    TrackingSystem::Install(std::move(device));
    TrackingSystem& tracking = *TrackingSystem::Instance();
    const int things = static_cast<int>(state.range(0));
    for (int i = 0; i < things; ++i) {
        GameObject& thing = GameObject::Create("thing");
        thing.GetTransform().SetPosition({0.01f * static_cast<float>(i % 5), 0.01f * static_cast<float>(i / 5), 0.0f});
        thing.AddComponent<BoxCollider>().SetSize(Vec3(0.03f));
        thing.AddComponent<GrabInteractable>();
    }
    GrabInteractor& hand = GameObject::Create("hand").AddComponent<GrabInteractor>(Handedness::Right);
    Application::StepFrame(k_Frame);
    int64_t selections = 0;
    bool down = false;
    for (auto _ : state) {
        down = !down;
        scripted.SetControl(InputControl::RightGrip, down ? 1.0f : 0.0f);
        tracking.Sample();
        hand.Process();
        selections += hand.HasSelection() ? 1 : 0;
    }
    if (selections != (state.iterations() + 1) / 2) state.SkipWithError("a press did not take the nearest");
    if (static_cast<int>(hand.Hovered().size()) != things) state.SkipWithError("something in reach was missed");
    Application::ShutDown();
    ResetProcessState();
}
BENCHMARK(BM_GrabHoverAndSelect)->Arg(1)->Arg(20);

// A frame's walk pressed diagonally into a long wall, sliding along it, among 100 crates.
void BM_CapsuleSlideAlongWall(benchmark::State& state) {
    ResetProcessState();
    Application::StartUp();
    PhysicsWorld::Require();
    StaticBox({0.0f, 1.0f, 1.0f}, {40.0f, 2.0f, 0.2f});  // face at z = 0.9
    for (int i = 0; i < 100; ++i) StaticBox({-20.0f + 0.4f * static_cast<float>(i), 0.5f, -3.0f}, Vec3(0.3f));
    GameObject& player = GameObject::Create("player");
    player.GetTransform().SetPosition({-15.0f, 0.0f, 0.69f});
    CharacterCapsule& capsule = player.AddComponent<CharacterCapsule>();
    Application::StepFrame(k_Frame);
    const Vec3 step = Normalized(Vec3{1.0f, 0.0f, 1.0f}) * (k_WalkSpeed * k_Frame);
    int64_t contacts = 0;
    for (auto _ : state) {
        contacts += capsule.Move(step).contacts;
        if (capsule.Bottom().x > 15.0f) player.GetTransform().SetPosition({-15.0f, 0.0f, 0.69f});
    }
    if (capsule.Bottom().z > 0.9f - CharacterCapsule::k_DefaultRadius + 1e-3f) state.SkipWithError("into the wall");
    if (contacts < state.iterations() - 1) state.SkipWithError("the wall went unreported");
    Application::ShutDown();
    ResetProcessState();
}
BENCHMARK(BM_CapsuleSlideAlongWall);

}  // namespace
}  // namespace eng
