#pragma once
// A started application with the real physics world and a longsword held by a tracked hand: the
// hand hangs from a rig object (the play space), the sword is a thin box with the standard
// definition's mass and grip, and a small driver plays the owner, sampling the hand each frame and
// stepping the follower each physics step. Tests and the benchmark share it. Header-only.

#include <string>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/config/SwordDefinition.h"
#include "game/config/SwordHandlingConfig.h"
#include "game/weapons/SwordPhysicsFollower.h"

namespace qm::test {

inline constexpr float k_HeldStep = 1.0f / 90.0f;  // s, the game's physics step

// The owner's calls, in the order the game makes them.
struct FollowerDriver final : eng::Component {
    eng::Ref<SwordPhysicsFollower> follower;
    void OnPhysicsStep() override {
        if (SwordPhysicsFollower* f = follower.Get()) f->Step(eng::Time::FixedStep());
    }
    void OnFrame() override {
        if (SwordPhysicsFollower* f = follower.Get()) f->TrackTarget();
    }
};

class HeldItemScene {
public:
    // Builds the rig, both hands and a sword lying still in the right hand.
    explicit HeldItemScene(const SwordHandlingConfig& cfg = {}, const SwordDefinition& def = {}) {
        eng::ResetProcessState();
        eng::Time::SetFixedStep(k_HeldStep);
        eng::Application::StartUp();
        rig = &eng::GameObject::Create("rig");
        rig->GetTransform().SetPosition(eng::Vec3(0.0f, 0.0f, 0.0f));
        rightHand = &eng::GameObject::Create("right hand", &rig->GetTransform());
        rightHand->GetTransform().SetLocalPosition(k_HandStart);
        leftHand = &eng::GameObject::Create("left hand", &rig->GetTransform());
        leftHand->GetTransform().SetLocalPosition(k_HandStart + eng::Vec3(0.0f, 0.4f, 0.0f));

        eng::GameObject& item = eng::GameObject::Create("sword");
        eng::BoxCollider& blade = item.AddComponent<eng::BoxCollider>();
        blade.SetSize(eng::Vec3(def.bladeWidth, def.TipY() - def.pommelY, def.bladeThickness));
        blade.SetCenter(eng::Vec3(0.0f, 0.5f * (def.TipY() + def.pommelY), 0.0f));
        body = &item.AddComponent<eng::Rigidbody>();
        follower = &item.AddComponent<SwordPhysicsFollower>();
        follower->Init(cfg, def);
        follower->Teleport(
            follower->SwordPoseFor(rightHand->GetTransform().Position(), rightHand->GetTransform().Rotation()));
        follower->Hold(&rightHand->GetTransform(), Hand::Right);
        item.AddComponent<FollowerDriver>().follower = follower;
    }
    ~HeldItemScene() {
        eng::Application::ShutDown();
        eng::ResetProcessState();
    }
    HeldItemScene(const HeldItemScene&) = delete;
    HeldItemScene& operator=(const HeldItemScene&) = delete;

    // One frame of exactly one physics step.
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) eng::Application::StepFrame(k_HeldStep);
    }

    // Where the sword belongs in the right hand now.
    ItemPose Goal() const {
        return follower->SwordPoseFor(rightHand->GetTransform().Position(), rightHand->GetTransform().Rotation());
    }
    float PositionError() const { return eng::Distance(body->Position(), Goal().position); }
    float AngleError() const { return eng::Angle(body->Rotation(), Goal().rotation); }

    static constexpr eng::Vec3 k_HandStart{0.0f, 1.2f, 0.3f};  // m in the rig, about chest high

    eng::GameObject* rig = nullptr;
    eng::GameObject* rightHand = nullptr;
    eng::GameObject* leftHand = nullptr;
    eng::Rigidbody* body = nullptr;
    SwordPhysicsFollower* follower = nullptr;
};

}  // namespace qm::test
