#pragma once
// A started application with a floor, a gore hub (drops, mist and sparks, plain gibs of every kind,
// a wound material) and a standing avatar whose procedural mannequin is built: the stage for the
// tests of wounds, cuts and hit feedback. Header-only.

#include <gtest/gtest.h>

#include <memory>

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
#include "support/MannequinFixture.h"

namespace qm::test {

inline constexpr float k_WoundStep = 1.0f / 90.0f;  // s, one frame of one physics step

class WoundScene : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        GoreFX::LocalGoreEnabled = true;
        eng::Time::SetFixedStep(k_WoundStep);
        eng::Application::StartUp();
        eng::PhysicsWorld::Require();
        Layers::ApplyCollisionMatrix();
        eng::GameObject& floor = eng::GameObject::Create("Floor");
        floor.SetLayer(Layers::Default);
        floor.GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
        floor.AddComponent<eng::BoxCollider>().SetSize({20.0f, 1.0f, 20.0f});
        GameConfig::SetInstance(GameConfig::CreateDefault());
    }
    void TearDown() override {
        eng::Application::ShutDown();
        GoreFX::LocalGoreEnabled = true;
        eng::ResetProcessState();
    }

    static std::shared_ptr<eng::Mesh> Box(float half) {
        auto mesh = eng::Mesh::Create("TestGib");
        const eng::Vec3 v[8] = {{-half, -half, -half}, {half, -half, -half}, {-half, half, -half}, {half, half, -half},
                                {-half, -half, half},  {half, -half, half},  {-half, half, half},  {half, half, half}};
        const uint32_t t[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                                2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
        mesh->SetVertices(v);
        mesh->SetTriangles(t);
        mesh->RecalculateNormals();
        mesh->RecalculateBounds();
        return mesh;
    }

    GoreFX& MakeHub() {
        eng::GameObject& object = eng::GameObject::Create("GoreFX");
        object.SetActive(false);
        object.AddComponent<eng::ParticleSystem>();
        GoreFX& fx = object.AddComponent<GoreFX>();
        const auto shader = eng::Shader::FromSource("Plain", "");
        const auto particle = eng::Material::Create(shader, "TestParticle");
        fx.dropMaterial = particle;
        fx.sparkMaterial = particle;
        fx.decalMaterial = eng::Material::Create(shader, "TestDecal");
        fx.woundMaterial = eng::Material::Create(shader, "TestWound");
        for (GibKind kind : {GibKind::Meat, GibKind::Bone, GibKind::Flap, GibKind::Strand})
            fx.gibs.push_back({kind, Box(0.015f), {}, -1, 0.03f});
        object.SetActive(true);
        hub = &fx;
        return fx;
    }

    // A standing avatar with its procedural body built.
    StandingAvatar& MakeAvatar() {
        avatar = std::make_unique<StandingAvatar>(GameConfig::Instance().avatar);
        avatar->view->mannequin = *avatar->body;
        GiveMaterials(*avatar->body);
        avatar->body->Build(GameConfig::Instance().avatar);
        return *avatar;
    }

    int Drops() const { return hub->Object().GetComponent<eng::ParticleSystem>()->ParticleCount(); }
    int Sparks() const {
        return hub->GetTransform().FindChild("Sparks")->Object().GetComponent<eng::ParticleSystem>()->ParticleCount();
    }
    static void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) eng::Application::StepFrame(k_WoundStep);
    }

    GoreFX* hub = nullptr;
    std::unique_ptr<StandingAvatar> avatar;
};

}  // namespace qm::test
