#pragma once
// A started application with a physics world and a scripted tracking device, and builders for a
// play space with a head and two hands, walls, and things to grab.

#include <gtest/gtest.h>

#include <string>

#include "engine/interaction/CharacterCapsule.h"
#include "engine/interaction/GrabInteractable.h"
#include "engine/interaction/GrabInteractor.h"
#include "engine/interaction/Locomotion.h"
#include "engine/interaction/PlaySpace.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "engine/tracking/ScriptedDevice.h"
#include "engine/tracking/TrackedPoseDriver.h"
#include "engine/tracking/TrackingSystem.h"

namespace eng::test {

inline constexpr float k_Frame = 1.0f / 90.0f;  // s
inline constexpr int k_HandLayer = 7;           // a layer that the tests never put anything else on

struct Rig {
    PlaySpace* space = nullptr;
    GameObject* head = nullptr;
    GameObject* left = nullptr;
    GameObject* right = nullptr;
    GrabInteractor* leftGrab = nullptr;
    GrabInteractor* rightGrab = nullptr;
};

class InteractionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        Time::SetFixedStep(k_Frame);
        Application::StartUp();
        PhysicsWorld::Require();
        auto device = std::make_unique<ScriptedDevice>();
        m_Device = device.get();
        TrackingSystem::Install(std::move(device));
        m_Device->SetPose(TrackedNode::Head, {0.0f, 1.7f, 0.0f}, Quat::Identity());
        m_Device->SetPose(TrackedNode::LeftHand, {-0.3f, 1.2f, 0.3f}, Quat::Identity());
        m_Device->SetPose(TrackedNode::RightHand, {0.3f, 1.2f, 0.3f}, Quat::Identity());
    }
    void TearDown() override {
        Application::ShutDown();
        ResetProcessState();
    }

    ScriptedDevice& Device() { return *m_Device; }
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) Application::StepFrame(k_Frame);
    }

    // A play space at `at` with a tracked head and hands, each hand with a grab interactor.
    static Rig MakeRig(Vec3 at = Vec3(0.0f)) {
        Rig rig;
        GameObject& root = GameObject::Create("PlaySpace");
        root.GetTransform().SetPosition(at);
        rig.space = &root.AddComponent<PlaySpace>();
        rig.head = &GameObject::Create("Head", &root.GetTransform());
        rig.head->AddComponent<TrackedPoseDriver>(TrackedNode::Head);
        rig.space->SetHead(rig.head);
        rig.left = &GameObject::Create("Left", &root.GetTransform());
        rig.left->AddComponent<TrackedPoseDriver>(TrackedNode::LeftHand);
        rig.right = &GameObject::Create("Right", &root.GetTransform());
        rig.right->AddComponent<TrackedPoseDriver>(TrackedNode::RightHand);
        rig.left->SetLayer(k_HandLayer);
        rig.right->SetLayer(k_HandLayer);
        rig.leftGrab = &rig.left->AddComponent<GrabInteractor>(Handedness::Left);
        rig.rightGrab = &rig.right->AddComponent<GrabInteractor>(Handedness::Right);
        return rig;
    }

    static GameObject& Wall(const std::string& name, Vec3 centre, Vec3 size) {
        GameObject& wall = GameObject::Create(name);
        wall.GetTransform().SetPosition(centre);
        wall.AddComponent<BoxCollider>().SetSize(size);
        return wall;
    }

    // A small box that can be grabbed, standing where nothing pulls it (no body unless asked).
    static GrabInteractable& Grabbable(const std::string& name, Vec3 at, float size = 0.06f, bool body = false) {
        GameObject& object = GameObject::Create(name);
        object.GetTransform().SetPosition(at);
        object.AddComponent<BoxCollider>().SetSize(Vec3(size));
        if (body) object.AddComponent<Rigidbody>().SetUseGravity(false);
        return object.AddComponent<GrabInteractable>();
    }

private:
    ScriptedDevice* m_Device = nullptr;
};

}  // namespace eng::test
