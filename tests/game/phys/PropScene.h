/*
 * A test calls Build once with two hand positions, changes the device through SetHand and Grip,
 * and calls Step to let the rig, the hands and the physics world act on the change. Build fills
 * the three pointers that the accessors, SetHand and Grip dereference, so none of these may be
 * used before it. Solid and Prop are static but create objects in the running application, so they
 * also belong after Build.
 */
#pragma once
// The game's rig (with its physical hands) in a real physics world with the game's layer rule, a
// stone floor, the content's prop templates and a scripted device whose hands start where a test
// puts them.

#include <gtest/gtest.h>

#include <memory>

#include "content/RigTemplate.h"
#include "content/items/ContentTemplates.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "engine/tracking/ScriptedDevice.h"
#include "engine/tracking/TrackingSystem.h"
#include "game/core/Layers.h"
#include "game/phys/PhysHands.h"
#include "game/phys/PhysMats.h"
#include "game/phys/PhysProp.h"
#include "game/player/LocalPlayerRig.h"

namespace qm::test {

// Used both as the fixed physics step and as the frame length, so the two stay equal; if they
// differed, a frame could run no step or several.
inline constexpr float k_PropFrame = 1.0f / 90.0f;  // s, one physics step a frame

class PropScene : public ::testing::Test {
protected:
    void TearDown() override {
        eng::Application::ShutDown();
        eng::ResetProcessState();
    }

    // The world, a floor with its top at y = 0, and the rig at the origin with its hands at these
    // points (rig space, identity rotation).
    void Build(eng::Vec3 left, eng::Vec3 right) {
        eng::ResetProcessState();
        eng::Time::SetFixedStep(k_PropFrame);
        eng::Application::StartUp();
        eng::PhysicsWorld::Require();
        Layers::ApplyCollisionMatrix();
        auto device = std::make_unique<eng::ScriptedDevice>();
        // The raw pointer is taken before the move, which leaves the unique_ptr empty; from then
        // on the tracking system owns the device.
        m_Device = device.get();
        eng::TrackingSystem::Install(std::move(device));
        // Head and hands get their poses before the rig exists, so its first frame already has all
        // three.
        m_Device->SetPose(eng::TrackedNode::Head, {0.0f, 1.7f, -0.4f}, eng::Quat::Identity());
        SetHand(Hand::Left, left);
        SetHand(Hand::Right, right);
        // The box is 1 m thick around y = -0.5, so its top is at -0.5 + 0.5 = 0.
        Solid(eng::Vec3(0.0f, -0.5f, 0.0f), eng::Vec3(30.0f, 1.0f, 30.0f), PhysMat::Stone);
        // Templates must be registered before Instantiate looks one up by name.
        RegisterContentTemplates();
        RegisterRigTemplate();
        eng::GameObject* root = eng::Templates::Instantiate(k_RigTemplate, eng::Vec3(0.0f), eng::Quat::Identity());
        // A fatal assertion leaves Build only, not the test that called it; a test can check
        // HasFatalFailure before it uses the rig.
        ASSERT_NE(root, nullptr);
        m_Rig = root->GetComponent<LocalPlayerRig>();
        m_Hands = root->GetComponent<PhysHands>();
        ASSERT_NE(m_Rig, nullptr);
        ASSERT_NE(m_Hands, nullptr);
        Step();
    }

    void SetHand(Hand hand, eng::Vec3 position, const eng::Quat& rotation = eng::Quat::Identity()) {
        m_Device->SetPose(hand == Hand::Left ? eng::TrackedNode::LeftHand : eng::TrackedNode::RightHand, position,
                          rotation);
    }
    void Grip(Hand hand, bool down) {
        const eng::InputControl grip = hand == Hand::Left ? eng::InputControl::LeftGrip : eng::InputControl::RightGrip;
        if (down) {
            m_Device->Press(grip);
        } else {
            m_Device->Release(grip);
        }
    }

    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) eng::Application::StepFrame(k_PropFrame);
    }

    static eng::GameObject& Solid(eng::Vec3 centre, eng::Vec3 size, PhysMat surface) {
        eng::GameObject& solid = eng::GameObject::Create("Solid");
        solid.GetTransform().SetPosition(centre);
        auto& box = solid.AddComponent<eng::BoxCollider>();
        box.SetSize(size);
        box.SetMaterial(PhysMats::Material(surface));
        return solid;
    }

    // The name must belong to a registered template whose root carries a PhysProp, because both
    // results are dereferenced.
    static PhysProp& Prop(std::string_view name, eng::Vec3 position,
                          const eng::Quat& rotation = eng::Quat::Identity()) {
        eng::GameObject* made = eng::Templates::Instantiate(name, position, rotation);
        EXPECT_NE(made, nullptr);
        return *made->GetComponent<PhysProp>();
    }

    LocalPlayerRig& Rig() { return *m_Rig; }
    PhysHands& Hands() { return *m_Hands; }
    eng::ScriptedDevice& Device() { return *m_Device; }

private:
    // Borrowed pointers: the scene owns the rig and its hands, and they are valid only until
    // TearDown.
    LocalPlayerRig* m_Rig = nullptr;
    PhysHands* m_Hands = nullptr;
    eng::ScriptedDevice* m_Device = nullptr;
};

}  // namespace qm::test
