#pragma once
// A started application with the real physics world, a stone floor (the world layer) and a gore
// hub with drop, mist and spark particles and a few plain gib definitions of every kind. Tests set
// the gore settings before the hub is made. The hub alone also serves other scenes, such as the
// rooms of held weapons. Header-only.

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

namespace qm::test {

inline constexpr float k_GoreStep = 1.0f / 90.0f;  // s, one frame of one physics step

// A closed box mesh of the given half-extents, for gib definitions.
inline std::shared_ptr<eng::Mesh> GibBox(eng::Vec3 half) {
    auto mesh = eng::Mesh::Create("TestGib");
    const eng::Vec3 v[8] = {{-half.x, -half.y, -half.z}, {half.x, -half.y, -half.z}, {-half.x, half.y, -half.z},
                            {half.x, half.y, -half.z},   {-half.x, -half.y, half.z}, {half.x, -half.y, half.z},
                            {-half.x, half.y, half.z},   {half.x, half.y, half.z}};
    const uint32_t t[36] = {0, 2, 1, 1, 2, 3, 4, 5, 6, 5, 7, 6, 0, 1, 4, 1, 5, 4,
                            2, 6, 3, 3, 6, 7, 0, 4, 2, 2, 4, 6, 1, 3, 5, 3, 7, 5};
    mesh->SetVertices(v);
    mesh->SetTriangles(t);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

// A gore hub with drop and spark particles and, when asked, a plain gib of every kind, on the
// settings that are in force now.
inline GoreFX& AddGoreHub(bool withGibs = true) {
    eng::GameObject& object = eng::GameObject::Create("GoreFX");
    object.SetActive(false);
    object.AddComponent<eng::ParticleSystem>();
    GoreFX& fx = object.AddComponent<GoreFX>();
    const auto particle = eng::Material::Create(eng::Shader::Find("Particle"), "TestParticle");
    fx.dropMaterial = particle;
    fx.sparkMaterial = particle;
    fx.decalMaterial = eng::Material::Create(eng::Shader::Find("Unlit"), "TestDecal");
    if (withGibs) {
        for (GibKind kind : {GibKind::Meat, GibKind::Bone, GibKind::Flap, GibKind::Strand})
            fx.gibs.push_back({kind, GibBox({0.02f, 0.01f, 0.012f}), {}, -1, 0.03f});
    }
    object.SetActive(true);
    return fx;
}

// One of the hub's particle systems: "Sparks", "Mist", or the drops when unnamed.
inline eng::ParticleSystem& HubSystem(const GoreFX& hub, const char* child = nullptr) {
    const eng::GameObject& object = child ? hub.GetTransform().FindChild(child)->Object() : hub.Object();
    return *object.GetComponent<eng::ParticleSystem>();
}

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
