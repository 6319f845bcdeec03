/*
 * Makes the sky as a mesh of its own and sets up the daylight that goes with it. BuildSky walks a
 * sphere from top to bottom, colours each vertex by its height through SkyAt and ToBytes, joins
 * the rings with triangles and hangs the mesh on a new object. BuildDaylight writes to the current
 * render settings and adds a directional light. The two can be called in either order; they share
 * k_Horizon, which keeps the settings' sky colour equal to the dome's horizon.
 */
#include "content/world/Sky.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "content/art/ContentMaterials.h"
#include "engine/math/Scalar.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"

namespace qm {

using eng::Vec3;

namespace {

constexpr int k_Bands = 24, k_Sectors = 32;
constexpr eng::Vec3 k_SkyCenter{0.0f, -10.0f, -20.0f};  // between the rooms, sunk so the horizon sits low
constexpr eng::Color k_Zenith{0.24f, 0.38f, 0.62f, 1.0f};
constexpr eng::Color k_Horizon{0.93f, 0.74f, 0.55f, 1.0f};
constexpr eng::Color k_Ground{0.22f, 0.2f, 0.18f, 1.0f};
constexpr eng::Color k_SunColor{1.0f, 0.93f, 0.84f, 1.0f};
constexpr float k_SunIntensity = 1.8f;
constexpr eng::Vec3 k_SunEuler{42.0f, 250.0f, 0.0f};  // degrees: 42 above the horizon, from the east-north-east

eng::Color Mix(eng::Color a, eng::Color b, float t) {
    t = eng::Clamp01(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1.0f};
}

// Colour by height on the dome (-1 straight down, 1 straight up).
eng::Color SkyAt(float up) {
    // The ground takes over quickly: the root reaches 1 at up = -1/6, and below that Mix clamps
    // it, so the rest of the underside is plain k_Ground. At up = -0.04 the blend is sqrt(0.24),
    // about 0.49.
    if (up < 0.0f) return Mix(k_Horizon, k_Ground, std::sqrt(-up * 6.0f));
    // A power below 1 speeds up the blend near the horizon: up = 0.1 gives about 0.28 instead of
    // 0.1, so the warm band stays narrow.
    return Mix(k_Horizon, k_Zenith, std::pow(up, 0.55f));
}

// Vertex colours reach the shader as they are, so they are stored in linear light.
eng::Color32 ToBytes(eng::Color c) {
    const eng::Color linear = c.Linear();
    auto b = [](float f) { return static_cast<uint8_t>(std::lround(eng::Clamp01(f) * 255.0f)); };
    return {b(linear.r), b(linear.g), b(linear.b), 255};
}

}  // namespace

eng::GameObject& BuildSky(eng::Transform* parent) {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<eng::Color32> colours;
    for (int i = 0; i <= k_Bands; ++i) {
        const float phi = std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(k_Bands);
        // The last column repeats the first one's place after a full turn, so a ring has 33
        // vertices for 32 sectors and the triangles need no wrap-around index.
        for (int j = 0; j <= k_Sectors; ++j) {
            const float th = 2.0f * std::numbers::pi_v<float> * static_cast<float>(j) / static_cast<float>(k_Sectors);
            const Vec3 dir(std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th));
            positions.push_back(dir * k_SkyRadius);
            normals.push_back(-dir);
            colours.push_back(ToBytes(SkyAt(dir.y)));
        }
    }
    // Wound to face inward, toward the cameras inside.
    std::vector<uint32_t> triangles;
    const uint32_t stride = k_Sectors + 1;
    for (uint32_t i = 0; i < k_Bands; ++i) {
        for (uint32_t j = 0; j < k_Sectors; ++j) {
            // a and b lie on the upper ring, c and d right below them: i = 1 and j = 0 give 33,
            // 34, 66 and 67. At the poles a ring shrinks to one point, so one triangle of each
            // pair has no area there.
            const uint32_t a = i * stride + j, b = a + 1, c = a + stride, d = c + 1;
            triangles.insert(triangles.end(), {a, c, b, b, c, d});
        }
    }
    auto mesh = eng::Mesh::Create("SkyDome");
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetColors(colours);
    mesh->SetTriangles(triangles);
    mesh->RecalculateBounds();

    eng::GameObject& sky = eng::GameObject::Create("Sky", parent);
    sky.GetTransform().SetLocalPosition(k_SkyCenter);
    sky.AddComponent<eng::MeshFilter>(mesh);
    auto& renderer = sky.AddComponent<eng::MeshRenderer>(ContentMaterials::Get().sky);
    renderer.SetCastShadows(false);
    renderer.SetReceiveShadows(false);
    return sky;
}

eng::GameObject& BuildDaylight(eng::Transform* parent) {
    eng::RenderSettings& settings = eng::RenderSettings::Current();
    settings.skyColor = k_Horizon;
    settings.ambientSky = {0.46f, 0.52f, 0.64f, 1.0f};
    settings.ambientGround = {0.3f, 0.24f, 0.19f, 1.0f};
    settings.ambientIntensity = 0.75f;
    settings.shadowDistance = 30.0f;

    eng::GameObject& sun = eng::GameObject::Create("Sun", parent);
    sun.GetTransform().SetLocalRotation(eng::Euler(k_SunEuler));
    auto& light = sun.AddComponent<eng::Light>(eng::LightType::Directional);
    light.SetColor(k_SunColor);
    light.SetIntensity(k_SunIntensity);
    light.SetShadows(eng::LightShadows::Soft);
    light.SetShadowStrength(0.85f);
    return sun;
}

}  // namespace qm
