#pragma once
// A started application with the real physics world, a stone floor (the world layer) and a gore
// hub (GoreHub.h). Tests set the gore settings before the hub is made. The hub alone also serves
// other scenes, such as the rooms of held weapons. Header-only.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/particles/ParticleCollider.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/config/GameConfig.h"
#include "game/core/Layers.h"
#include "game/gore/GoreFX.h"
#include "support/GoreHub.h"

namespace qm::test {

inline constexpr float k_GoreStep = 1.0f / 90.0f;  // s, one frame of one physics step

class GoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        GoreFX::LocalGoreEnabled = true;
        eng::Time::SetFixedStep(k_GoreStep);
        eng::Application::StartUp();
        eng::PhysicsWorld::Require();
        Layers::ApplyCollisionMatrix();
        floor = &eng::GameObject::Create("Floor");
        floor->SetLayer(Layers::Default);
        floor->GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
        floor->AddComponent<eng::BoxCollider>().SetSize({20.0f, 1.0f, 20.0f});
    }
    void TearDown() override {
        eng::Application::ShutDown();
        GoreFX::LocalGoreEnabled = true;
        eng::ResetProcessState();
    }

    // The hub with these gore settings (the rest of the configuration as in code).
    GoreFX& MakeHub(const GoreConfig& gore = {}, bool withGibs = true) {
        GameConfig config = GameConfig::CreateDefault();
        config.gore = gore;
        GameConfig::SetInstance(config);
        hub = &AddGoreHub(withGibs);
        return *hub;
    }

    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) eng::Application::StepFrame(k_GoreStep);
    }
    // Frames until the decal budget is full again.
    static void FillBudget() { Step(80); }

    eng::ParticleSystem& Drops() const { return HubSystem(*hub); }
    eng::ParticleSystem& Child(const char* name) const { return HubSystem(*hub, name); }

    eng::GameObject* floor = nullptr;
    GoreFX* hub = nullptr;
};

}  // namespace qm::test
