#pragma once
// A gore hub with drop, mist and spark particles and a few plain gib definitions of every kind, on
// the settings in force when it is made, for tests and benchmarks alike. Header-only.

#include <memory>

#include "engine/math/Vector.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "game/gore/GoreFX.h"

namespace qm::test {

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

}  // namespace qm::test
