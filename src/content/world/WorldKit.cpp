/*
 * Puts scene objects together from a parent, a place and a few components. MakeStatic draws a
 * mesh, and MakeMarker makes a bare object at a position and yaw, on which MakeFireLight and
 * MakeBrazierFire build. Each returns the new object, so the caller can go on to change it.
 * YawToward makes nothing; it works out an angle that suits MakeMarker's yaw.
 */
#include "content/world/WorldKit.h"

#include <cmath>
#include <numbers>

#include "content/art/ShapeBuilder.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "game/feedback/BrazierFire.h"
#include "game/session/DedicatedServer.h"

namespace qm {

namespace {
constexpr eng::Color k_FireColor{1.0f, 0.62f, 0.32f, 1.0f};
}

eng::GameObject& MakeStatic(const std::string& name, eng::Transform* parent, const ShapeBuilder& shape,
                            std::vector<std::shared_ptr<eng::Material>> materials, bool castShadows) {
    // The name serves twice, for the mesh and for the object. Each call asks the builder for a
    // mesh again; to draw one mesh several times, call ToMesh once and use the other overload.
    return MakeStatic(name, parent, shape.ToMesh(name), std::move(materials), castShadows);
}

eng::GameObject& MakeStatic(const std::string& name, eng::Transform* parent, std::shared_ptr<eng::Mesh> mesh,
                            std::vector<std::shared_ptr<eng::Material>> materials, bool castShadows) {
    eng::GameObject& object = eng::GameObject::Create(name, parent);
    object.AddComponent<eng::MeshFilter>(std::move(mesh));
    auto& renderer = object.AddComponent<eng::MeshRenderer>();
    renderer.SetMaterials(std::move(materials));
    renderer.SetCastShadows(castShadows);
    return object;
}

eng::GameObject& MakeMarker(const std::string& name, eng::Transform* parent, eng::Vec3 localPosition,
                            float yawDegrees) {
    eng::GameObject& object = eng::GameObject::Create(name, parent);
    object.GetTransform().SetLocalPosition(localPosition);
    object.GetTransform().SetLocalRotation(eng::Euler(0.0f, yawDegrees, 0.0f));
    return object;
}

eng::GameObject& MakeFireLight(const std::string& name, eng::Transform* parent, eng::Vec3 localPosition, float range,
                               float intensity) {
    eng::GameObject& object = MakeMarker(name, parent, localPosition);
    auto& light = object.AddComponent<eng::Light>(eng::LightType::Point);
    light.SetColor(k_FireColor);
    light.SetRange(range);
    light.SetIntensity(intensity);
    return object;
}

eng::GameObject& MakeBrazierFire(const std::string& name, eng::Transform* parent, eng::Vec3 localPosition, float scale,
                                 float lightRange, float lightIntensity) {
    eng::GameObject& object = MakeMarker(name, parent, localPosition);
    // The return comes after the marker is made, so callers get an object at the right place
    // either way, and code that looks it up by name still finds it.
    if (DedicatedServer::Active()) return object;
    auto& fire = object.AddComponent<BrazierFire>();
    fire.flameMaterial = BrazierFire::MakeFlameMaterial();
    fire.smokeMaterial = BrazierFire::MakeSmokeMaterial();
    fire.scale = scale;
    fire.lightRange = lightRange;
    fire.lightIntensity = lightIntensity;
    return object;
}

float YawToward(eng::Vec3 from, eng::Vec3 to) {
    // x comes first in atan2, so 0 is +z and 90 is +x. A target straight toward -x gives -90,
    // which the next line turns into 270. Height plays no part, and two points with the same x and
    // z give 0.
    const float yaw = std::atan2(to.x - from.x, to.z - from.z) * 180.0f / std::numbers::pi_v<float>;
    return yaw < 0.0f ? yaw + 360.0f : yaw;
}

}  // namespace qm
