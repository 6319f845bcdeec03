// A brazier at night as a player sees it: the fire glows warm above the bowl and its light falls on
// the floor around it, brightest near the brazier. Set QM_TEST_PICTURES to keep the picture.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "engine/math/Rotation.h"
#include "engine/math/Scalar.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "game/feedback/BrazierFire.h"

namespace qm {
namespace {

// Builds a night scene of a floor, a bowl and a burning brazier, steps the engine for two
// simulated seconds, then draws one picture into a render target and judges its pixels. Bowl and
// Floor make the geometry, Place turns a mesh into a lit object, and Brightness averages a
// rectangle of the result. The render system is made before the scene's meshes and materials and
// released after the process state is reset. The sampled areas mix fractions of this size with
// fixed pixel offsets, so a new size means choosing them again.
constexpr int k_Width = 192;   // px
constexpr int k_Height = 144;  // px

// A bowl on a stem, turned about y: a profile of (radius, height) points swept round.
std::shared_ptr<eng::Mesh> Bowl() {
    // The profile starts on the axis at the foot, climbs the stem, goes over the rim and returns
    // to the axis at 0.74, so the swept surface is closed.
    const eng::Vec2 profile[] = {{0.0f, 0.0f},  {0.22f, 0.0f}, {0.22f, 0.04f}, {0.06f, 0.08f}, {0.05f, 0.55f},
                                 {0.12f, 0.6f}, {0.32f, 0.7f}, {0.36f, 0.8f},  {0.33f, 0.8f},  {0.0f, 0.74f}};
    constexpr int k_Around = 32;
    auto mesh = eng::Mesh::Create("Bowl");
    std::vector<eng::Vec3> points;
    std::vector<uint32_t> triangles;
    const int rows = static_cast<int>(std::size(profile));
    // One column more than k_Around: the last lies on the first, so the quads can use column i + 1
    // without wrapping. That gives 33 columns of 10 points.
    for (int i = 0; i <= k_Around; ++i) {
        const float a = 2.0f * eng::k_Pi * static_cast<float>(i) / k_Around;
        for (const eng::Vec2& p : profile) points.push_back({p.x * std::cos(a), p.y, p.x * std::sin(a)});
    }
    for (int i = 0; i < k_Around; ++i) {
        for (int r = 0; r + 1 < rows; ++r) {
            // Points are stored column by column. For i = 1 and r = 2 with 10 rows, a is 12 and b
            // is 22, giving the triangles 12, 13, 22 and 22, 13, 23. Where the profile touches the
            // axis, one triangle of each quad has no area.
            const auto a = static_cast<uint32_t>(i * rows + r);
            const auto b = static_cast<uint32_t>((i + 1) * rows + r);
            const uint32_t quad[6] = {a, a + 1, b, b, a + 1, b + 1};
            triangles.insert(triangles.end(), std::begin(quad), std::end(quad));
        }
    }
    mesh->SetVertices(points);
    mesh->SetTriangles(triangles);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

std::shared_ptr<eng::Mesh> Floor(float size) {
    auto mesh = eng::Mesh::Create("Floor");
    const float h = size * 0.5f;
    const eng::Vec3 points[] = {{-h, 0, -h}, {-h, 0, h}, {h, 0, h}, {h, 0, -h}};
    const eng::Vec3 normals[] = {eng::k_Up, eng::k_Up, eng::k_Up, eng::k_Up};
    // Both triangles wind the same way: the cross product of their first two edges points up, in
    // agreement with the normals given above.
    const uint32_t triangles[] = {0, 1, 2, 0, 2, 3};
    mesh->SetVertices(points);
    mesh->SetNormals(normals);
    mesh->SetTriangles(triangles);
    mesh->RecalculateBounds();
    return mesh;
}

void Place(const char* name, std::shared_ptr<eng::Mesh> mesh, eng::Color color, eng::Vec3 at) {
    eng::GameObject& object = eng::GameObject::Create(name);
    object.GetTransform().SetPosition(at);
    object.AddComponent<eng::MeshFilter>(std::move(mesh));
    // Each call makes its own material, so setting a colour here does not recolour objects placed
    // earlier.
    auto material = eng::Material::Create("Lit");
    material->SetColor("_BaseColor", color);
    material->SetFloat("_Smoothness", 0.15f);
    object.AddComponent<eng::MeshRenderer>(material);
}

// Mean of the three channels over the rectangle. x1 and y1 are exclusive, and an empty rectangle
// gives 0 instead of dividing by zero. A pixel of 60, 30, 0 counts as 30.
float Brightness(const eng::Image& image, int x0, int y0, int x1, int y1) {
    float sum = 0.0f;
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const eng::Color32 c = image.At(x, y);
            sum += static_cast<float>(c.r + c.g + c.b) / 3.0f;
            ++count;
        }
    }
    return count > 0 ? sum / static_cast<float>(count) : 0.0f;
}

TEST(BrazierPictureTest, TheFireGlowsAndLightsTheFloor) {
    eng::ResetProcessState();
    eng::WindowSettings window;
    window.allowWindow = false;
    window.width = k_Width;
    window.height = k_Height;
    auto system = std::make_unique<eng::RenderSystem>(window);
    ASSERT_TRUE(system->Ready());
    eng::RenderSettings& look = eng::RenderSettings::Current();
    look.msaaSamples = 1;
    // Night: a little cold light from the sky and nothing from a sun.
    look.ambientSky = {0.05f, 0.06f, 0.09f, 1.0f};
    look.ambientGround = {0.02f, 0.02f, 0.02f, 1.0f};
    eng::Application::StartUp();

    Place("Floor", Floor(8.0f), {0.42f, 0.4f, 0.37f, 1.0f}, {0, 0, 0});
    Place("Bowl", Bowl(), {0.16f, 0.14f, 0.13f, 1.0f}, {0, 0, 0});

    eng::GameObject& brazier = eng::GameObject::Create("Brazier");
    // 0.74 is the height of the bowl's inner centre, the last point of its profile, so the two
    // must change together.
    brazier.GetTransform().SetPosition({0.0f, 0.74f, 0.0f});
    BrazierFire& fire = brazier.AddComponent<BrazierFire>();
    fire.flameMaterial = BrazierFire::MakeFlameMaterial();
    fire.smokeMaterial = BrazierFire::MakeSmokeMaterial();

    eng::GameObject& eye = eng::GameObject::Create("Camera");
    eye.GetTransform().SetPosition({0.0f, 1.5f, -3.2f});
    // Tilted 12 degrees down, the view line drops about 0.68 over the 3.2 to the brazier and
    // passes it at about 0.82, just over the rim at 0.8. That puts the flames in the upper half of
    // the picture.
    eye.GetTransform().SetRotation(eng::Euler(12.0f, 0.0f, 0.0f));
    eng::Camera& camera = eye.AddComponent<eng::Camera>();
    camera.SetTarget(eng::RenderTarget::Create(k_Width, k_Height));
    camera.SetClear(eng::ClearMode::SolidColor);
    camera.SetBackgroundColor({0.01f, 0.012f, 0.02f, 1.0f});
    // The picture is drawn by the one explicit Render call after the stepping, so the camera
    // itself stays disabled.
    camera.SetEnabled(false);

    // Two seconds for the flames, embers and smoke to fill out.
    for (int frame = 0; frame < 180; ++frame) eng::Application::StepFrame(1.0 / 90.0);
    ASSERT_TRUE(camera.Render());
    const eng::Image image = camera.ReadPixels();
    if (const char* folder = std::getenv("QM_TEST_PICTURES")) {
        std::filesystem::create_directories(folder);
        image.WritePng(std::filesystem::path(folder) / "brazier.png");
    }

    // The flames sit above the bowl in the middle of the picture: bright and warm.
    const int cx = k_Width / 2;
    float warmest = 0.0f;
    for (int y = 0; y < k_Height / 2; ++y) {
        for (int x = cx - 12; x < cx + 12; ++x) {
            const eng::Color32 c = image.At(x, y);
            // Red must be strong and also well above blue, so plain white does not count: 230,
            // 160, 90 passes, while 255, 255, 255 fails because 255 is not above 335. warmest
            // stays 0 if no pixel passes.
            if (c.r > 200 && c.r > c.b + 80) warmest = std::max(warmest, static_cast<float>(c.r));
        }
    }
    EXPECT_GT(warmest, 200.0f);
    // The floor beside the brazier is lit; the floor's far corners are in the dark.
    const float near = Brightness(image, cx - 40, k_Height - 30, cx - 20, k_Height - 10);
    // At 192 by 144 the near patch covers columns 56 to 75 and rows 114 to 133. The far patch
    // covers columns 0 to 11 and rows 76 to 85, at the left edge just below the middle, where the
    // floor is farther away.
    const float far = Brightness(image, 0, k_Height / 2 + 4, 12, k_Height / 2 + 14);
    EXPECT_GT(near, far + 20.0f);
    eng::ResetProcessState();
    system.reset();
}

}  // namespace
}  // namespace qm
