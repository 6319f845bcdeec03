/*
 * Builds the player's rig from its registered template for each test and moves it only by poses
 * set on a scripted tracking device. Set-up runs in a fixed order: clean process state, engine and
 * physics, collision rules, device with its poses, then the template and one frame. A test sets
 * poses through the device, advances time with Step and reads the result from the rig. Walls can
 * be added as plain box colliders for the rig to meet.
 */
#pragma once
// The rig as the game builds it, from its template, driven by a scripted device in a real physics
// world with the game's layer rule.

#include <gtest/gtest.h>

#include <memory>

#include "content/RigTemplate.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "engine/tracking/ScriptedDevice.h"
#include "engine/tracking/TrackingSystem.h"
#include "game/core/Layers.h"
#include "game/player/LocalPlayerRig.h"

namespace qm::test {

// Serves as both the fixed step and the default frame length, so a plain Step() advances the clock
// by one fixed step.
inline constexpr float k_RigFrame = 1.0f / 90.0f;  // s

class RigTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        eng::Time::SetFixedStep(k_RigFrame);
        eng::Application::StartUp();
        eng::PhysicsWorld::Require();
        Layers::ApplyCollisionMatrix();
        auto device = std::make_unique<eng::ScriptedDevice>();
        // The pointer is taken before the move below, which leaves the unique_ptr empty.
        m_Device = device.get();
        eng::TrackingSystem::Install(std::move(device));
        // Head and hands get their poses before the rig exists, so its first frame already reads a
        // standing player.
        m_Device->SetPose(eng::TrackedNode::Head, {0.0f, 1.7f, 0.0f}, eng::Quat::Identity());
        m_Device->SetPose(eng::TrackedNode::LeftHand, {-0.25f, 1.1f, 0.3f}, eng::Quat::Identity());
        m_Device->SetPose(eng::TrackedNode::RightHand, {0.25f, 1.1f, 0.3f}, eng::Quat::Identity());
        RegisterRigTemplate();
        eng::GameObject* root = eng::Templates::Instantiate(k_RigTemplate, eng::Vec3(0.0f), eng::Quat::Identity());
        ASSERT_NE(root, nullptr);
        m_Rig = root->GetComponent<LocalPlayerRig>();
        ASSERT_NE(m_Rig, nullptr);
        Step();
    }
    void TearDown() override {
        eng::Application::ShutDown();
        eng::ResetProcessState();
    }

    LocalPlayerRig& Rig() { return *m_Rig; }
    eng::ScriptedDevice& Device() { return *m_Device; }
    eng::Transform& RigTransform() { return m_Rig->GetTransform(); }

    static void Step(int frames = 1, float dt = k_RigFrame) {
        for (int i = 0; i < frames; ++i) eng::Application::StepFrame(dt);
    }

    static eng::GameObject& Wall(eng::Vec3 centre, eng::Vec3 size) {
        eng::GameObject& wall = eng::GameObject::Create("Wall");
        wall.GetTransform().SetPosition(centre);
        wall.AddComponent<eng::BoxCollider>().SetSize(size);
        return wall;
    }

private:
    // Neither pointer owns its object: the rig belongs to the scene and the device was handed to
    // the tracking system, so both are for use before TearDown only.
    LocalPlayerRig* m_Rig = nullptr;
    eng::ScriptedDevice* m_Device = nullptr;
};

}  // namespace qm::test
