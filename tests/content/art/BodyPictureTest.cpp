// The fallback body as a player sees it, whole and cut, the body's textures and tissue atlas, and
// each kind of wound mark on skin. Set QM_TEST_PICTURES to keep the pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "content/art/BodyMaterials.h"
#include "content/art/BodyTextures.h"
#include "engine/math/Rotation.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "game/body/mannequin/MannequinShape.h"
#include "game/body/mesh/GoreMesh.h"
#include "game/body/mesh/MannequinMesh.h"
#include "game/body/tissue/Tissue.h"
#include "game/body/wounds/WoundDecal.h"
#include "support/MannequinFixture.h"

namespace qm {
namespace {

using eng::Vec3;

constexpr int k_Width = 360;   // px
constexpr int k_Height = 480;  // px

void Save(const eng::Image& image, const char* name) {
    const char* folder = std::getenv("QM_TEST_PICTURES");
    if (!folder || !*folder) return;
    std::filesystem::create_directories(folder);
    image.WritePng(std::filesystem::path(folder) / (std::string(name) + ".png"));
}

eng::Image FromTexture(const eng::Texture2D& texture) {
    eng::Image image;
    image.width = texture.Width();
    image.height = texture.Height();
    image.channels = 3;
    for (const eng::Color32& c : texture.Pixels()) image.pixels.insert(image.pixels.end(), {c.r, c.g, c.b});
    return image;
}

struct Average {
    float r = 0.0f, g = 0.0f, b = 0.0f;
    int count = 0;
};
Average AverageOf(const eng::Image& image, int x0, int y0, int x1, int y1, int minBrightness = 0) {
    Average a;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const eng::Color32 c = image.At(x, y);
            if (std::max({c.r, c.g, c.b}) < minBrightness) continue;
            a.r += c.r;
            a.g += c.g;
            a.b += c.b;
            ++a.count;
        }
    }
    if (a.count > 0) {
        a.r /= static_cast<float>(a.count);
        a.g /= static_cast<float>(a.count);
        a.b /= static_cast<float>(a.count);
    }
    return a;
}

class BodyPictureTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        eng::WindowSettings window;
        window.allowWindow = false;
        window.width = k_Width;
        window.height = k_Height;
        m_System = std::make_unique<eng::RenderSystem>(window);
        ASSERT_TRUE(m_System->Ready());
        eng::RenderSettings& look = eng::RenderSettings::Current();
        look.msaaSamples = 4;
        look.ambientSky = {0.42f, 0.44f, 0.5f, 1.0f};
        look.ambientGround = {0.2f, 0.18f, 0.16f, 1.0f};
        eng::Application::StartUp();

        eng::GameObject& sun = eng::GameObject::Create("Sun");
        sun.GetTransform().SetRotation(eng::Euler(40.0f, 150.0f, 0.0f));  // from behind the camera, high left
        auto& light = sun.AddComponent<eng::Light>(eng::LightType::Directional);
        light.SetIntensity(1.6f);
        light.SetColor({1.0f, 0.96f, 0.9f, 1.0f});
        light.SetShadows(eng::LightShadows::Soft);

        // A floor of worn boards' colour under the body, for its shadow to fall on.
        auto floor = eng::Mesh::Create("Floor");
        const Vec3 corners[] = {{-3, 0, -3}, {-3, 0, 3}, {3, 0, 3}, {3, 0, -3}};
        const Vec3 up[] = {eng::k_Up, eng::k_Up, eng::k_Up, eng::k_Up};
        const uint32_t quad[] = {0, 1, 2, 0, 2, 3};
        floor->SetVertices(corners);
        floor->SetNormals(up);
        floor->SetTriangles(quad);
        floor->RecalculateBounds();
        eng::GameObject& ground = eng::GameObject::Create("Floor");
        ground.AddComponent<eng::MeshFilter>(floor);
        auto boards = eng::Material::Create("Lit");
        boards->SetColor("_BaseColor", {0.33f, 0.29f, 0.25f, 1.0f});
        boards->SetFloat("_Smoothness", 0.1f);
        ground.AddComponent<eng::MeshRenderer>(boards);
    }
    void TearDown() override {
        eng::ResetProcessState();
        m_System.reset();
    }

    eng::Camera& Eye(Vec3 at, Vec3 eulerDeg, int width = k_Width, int height = k_Height, float fov = 40.0f) {
        eng::GameObject& eye = eng::GameObject::Create("Camera");
        eye.GetTransform().SetPosition(at);
        eye.GetTransform().SetRotation(eng::Euler(eulerDeg));
        eng::Camera& camera = eye.AddComponent<eng::Camera>();
        camera.SetTarget(eng::RenderTarget::Create(width, height));
        camera.SetClear(eng::ClearMode::SolidColor);
        camera.SetBackgroundColor({0.16f, 0.17f, 0.2f, 1.0f});
        camera.SetFieldOfView(fov);
        camera.SetEnabled(false);
        return camera;
    }
    eng::Image Shoot(eng::Camera& camera) {
        eng::Application::StepFrame(1.0 / 90.0);
        EXPECT_TRUE(camera.Render());
        return camera.ReadPixels();
    }
    static void Dress(Mannequin& body) {
        const BodyMaterials& m = BodyMaterials::Get();
        body.skin = m.skin;
        body.flesh = m.flesh;
        body.bone = m.bone;
    }

    std::unique_ptr<eng::RenderSystem> m_System;
};

// A body pixel is one that differs from the plain background.
int BodyPixels(const eng::Image& image, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const eng::Color32 c = image.At(x, y);
            if (std::abs(c.r - c.b) > 14 || std::max({c.r, c.g, c.b}) > 140) ++n;
        }
    }
    return n;
}
// Cut flesh: clearly red, much more than green.
int FleshPixels(const eng::Image& image, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const eng::Color32 c = image.At(x, y);
            if (c.r > 60 && c.r > 2 * c.g + 10 && c.r > 2 * c.b) ++n;
        }
    }
    return n;
}

TEST_F(BodyPictureTest, TheFallbackBodyStandsWholeAndShowsItsCuts) {
    test::StandingAvatar a;
    Dress(*a.body);
    a.body->Build(AvatarConfig{});
    // Facing +z; the camera stands in front of it, looking back at it.
    eng::Camera& front = Eye({0.0f, 1.0f, 3.1f}, {4.0f, 180.0f, 0.0f});
    const eng::Image whole = Shoot(front);
    Save(whole, "mannequin_whole");

    // A slash across the chest, a bruise on the brow and a cut on the right thigh, laid as the
    // fight lays them; then seen close.
    const std::shared_ptr<eng::Material> wound = BodyMaterials::Get().wound;
    const eng::Transform& chest = *a.BoneOf(Bone::Chest);
    const eng::Transform& head = *a.BoneOf(Bone::Head);
    const eng::Transform& thighR = *a.BoneOf(Bone::ThighR);
    ASSERT_NE(a.body->AddWound(Bone::Chest, chest.TransformPoint({0.03f, 0.06f, 0.11f}),
                               chest.TransformDirection(eng::Normalized(Vec3(1.0f, -0.5f, 0.0f))), 0.2f, 0.05f, wound,
                               WoundKind::Gash, {0.2f, 0.14f, 0.35f, 0.7f}, 0.01f, 0.0f, {0.5f, 0.08f, 0.06f, 1.0f}),
              nullptr);
    ASSERT_NE(a.body->AddWound(Bone::Head, head.TransformPoint({0.03f, 0.06f, 0.09f}), head.Right(), 0.06f, 0.05f,
                               wound, WoundKind::Bruise, eng::Vec4(0.0f), 0.01f, 0.0f, eng::Vec4(0.0f)),
              nullptr);
    ASSERT_NE(a.body->AddWound(Bone::ThighR, thighR.TransformPoint({0.0f, 0.2f, 0.07f}), thighR.Up(), 0.12f, 0.04f,
                               wound, WoundKind::Gash, {0.25f, 0.16f, 0.3f, 0.5f}, 0.01f, 0.0f, eng::Vec4(0.0f)),
              nullptr);
    for (int i = 0; i < 3; ++i) eng::Application::StepFrame(1.0 / 90.0);
    eng::Camera& close = Eye(chest.Position() + Vec3(0.0f, 0.05f, 0.9f), {6.0f, 180.0f, 0.0f}, 360, 360, 40.0f);
    const eng::Image wounded = Shoot(close);
    Save(wounded, "mannequin_wounded");
    EXPECT_GT(FleshPixels(wounded, 0, 0, 360, 360), 400);
    // The body fills the picture's height from the head to the feet, and no more than its middle.
    const int headRows = BodyPixels(whole, k_Width / 2 - 20, 0, k_Width / 2 + 20, k_Height / 8);
    const int feetRows = BodyPixels(whole, 0, k_Height * 3 / 4, k_Width, k_Height * 7 / 8);
    EXPECT_GT(headRows, 200);
    EXPECT_GT(feetRows, 200);
    EXPECT_LT(BodyPixels(whole, 0, 0, 20, k_Height / 3), 40);  // beside the shoulders, above the floor

    // The left forearm and the right shin cut through, the head off at the neck.
    DismemberState state;
    ASSERT_TRUE(state.ApplyCut(Bone::ForearmL, 0.45f, {0.25f, 1.0f, 0.1f}, false));
    ASSERT_TRUE(state.ApplyCut(Bone::ShinR, 0.5f, {0.0f, 1.0f, 0.3f}, false));
    ASSERT_TRUE(state.ApplyCut(Bone::Neck, 0.45f, {0.0f, 1.0f, -0.2f}, false));
    a.body->ApplyState(state);
    Vec3 at, normal;
    eng::GameObject* arm = a.body->CreateSeveredPiece(state.leftArm, at, normal);
    ASSERT_NE(arm, nullptr);
    // The piece on the floor beside the body, its cut face up toward the camera.
    arm->GetTransform().SetPositionAndRotation({-0.42f, 0.12f, 0.5f}, eng::Euler(-50.0f, 30.0f, 90.0f));
    const eng::Image cut = Shoot(front);
    Save(cut, "mannequin_cut");
    // No head above the shoulders, red at the stumps.
    EXPECT_LT(BodyPixels(cut, k_Width / 2 - 20, 0, k_Width / 2 + 20, k_Height / 10), headRows / 4);
    EXPECT_GT(FleshPixels(cut, 0, 0, k_Width, k_Height), FleshPixels(whole, 0, 0, k_Width, k_Height) + 40);

    // From above and in front, looking down into the neck's stump.
    const Vec3 neckTop = a.BoneOf(Bone::Neck)->Position();
    eng::Camera& above = Eye(neckTop + Vec3(0.0f, 0.45f, 0.45f), {45.0f, 180.0f, 0.0f}, 320, 320, 32.0f);
    const eng::Image neck = Shoot(above);
    Save(neck, "mannequin_neck_stump");
    EXPECT_GT(FleshPixels(neck, 100, 100, 220, 220), 300);
}

TEST_F(BodyPictureTest, TheBodysTexturesAndTheAtlasAreDistinctAndTile) {
    const BodyTextures& t = BodyTextures::Get();
    const struct {
        const char* name;
        const std::shared_ptr<eng::Texture2D>& texture;
    } sheets[] = {{"texture_skin", t.skin},
                  {"texture_flesh", t.flesh},
                  {"texture_bone", t.bone},
                  {"texture_gut", t.gut},
                  {"texture_leather", t.leather},
                  {"texture_linen", t.linen},
                  {"texture_tissue_atlas", t.tissueAtlas}};
    std::vector<Average> means;
    for (const auto& sheet : sheets) {
        ASSERT_TRUE(sheet.texture);
        const eng::Image image = FromTexture(*sheet.texture);
        Save(image, sheet.name);
        means.push_back(AverageOf(image, 0, 0, image.width, image.height));
    }
    // Every sheet tiles: its first and last columns and rows are neighbours in colour.
    for (size_t s = 0; s + 1 < std::size(sheets); ++s) {
        const eng::Image image = FromTexture(*sheets[s].texture);
        float seam = 0.0f, inside = 0.0f;
        for (int y = 0; y < image.height; ++y) {
            const eng::Color32 a = image.At(0, y), b = image.At(image.width - 1, y), c = image.At(1, y);
            seam += std::abs(a.r - b.r) + std::abs(a.g - b.g);
            inside += std::abs(a.r - c.r) + std::abs(a.g - c.g);
        }
        EXPECT_LT(seam, 2.5f * inside + 4.0f * image.height) << sheets[s].name;
    }
    // Skin is pale and warm, flesh deep red, bone ivory, linen paler than leather.
    EXPECT_GT(means[0].r, 180.0f);
    EXPECT_GT(means[0].r, means[0].b + 30.0f);
    EXPECT_GT(means[1].r, 2.0f * means[1].g);
    EXPECT_GT(means[2].g, 170.0f);
    EXPECT_GT(means[5].g, means[4].g + 80.0f);
    // The atlas's sixteen cells are told apart: no two neighbours share a colour.
    const eng::Image atlas = FromTexture(*t.tissueAtlas);
    const int cell = atlas.width / 4;
    std::vector<Average> cells;
    for (int n = 0; n < 16; ++n) {
        const int x = (n % 4) * cell, y = (n / 4) * cell;
        cells.push_back(AverageOf(atlas, x + cell / 8, y + cell / 8, x + cell * 7 / 8, y + cell * 7 / 8));
    }
    // Where the tissue coordinates of a kind point, the atlas shows that kind.
    const auto at = [&](TissueCell c) {
        const eng::Vec2 uv = Tissue::UV(c, 0.5f, 0.5f);
        return atlas.At(static_cast<int>(uv.x * static_cast<float>(atlas.width)),
                        static_cast<int>((1.0f - uv.y) * static_cast<float>(atlas.height)));
    };
    const eng::Color32 artery = at(TissueCell::Artery), nerve = at(TissueCell::Nerve);
    const eng::Color32 cartilage = at(TissueCell::Cartilage), spinal = at(TissueCell::SpinalCord);
    const eng::Color32 mesentery = at(TissueCell::Mesentery);
    EXPECT_GT(artery.r, 2 * artery.g);  // red
    EXPECT_GT(nerve.g, 150);            // pale yellow
    EXPECT_GT(nerve.r, nerve.b + 40);
    EXPECT_GT(cartilage.b, 180);                               // bluish white
    EXPECT_GT(std::min({spinal.r, spinal.g, spinal.b}), 120);  // off-white
    EXPECT_GT(mesentery.g, mesentery.b + 50);                  // fat yellow
    for (int n = 0; n < 16; ++n) {
        for (int m = n + 1; m < 16; ++m) {
            const float d = std::fabs(cells[n].r - cells[m].r) + std::fabs(cells[n].g - cells[m].g) +
                            std::fabs(cells[n].b - cells[m].b);
            EXPECT_GT(d, 12.0f) << n << " and " << m;
        }
    }
}

TEST_F(BodyPictureTest, EveryKindOfWoundShowsOnSkin) {
    // A thigh lying across the picture, its front toward the camera, five marks along it.
    const SegmentProfile thigh = MannequinShape::Thigh(AvatarConfig{});
    eng::GameObject& leg = eng::GameObject::Create("Thigh");
    // The bone's +y to the right (+x), its front (+z) toward the camera, which looks back along -z.
    leg.GetTransform().SetPositionAndRotation({-0.21f, 1.0f, 0.0f}, eng::LookRotation(eng::k_Forward, eng::k_Right));
    leg.AddComponent<eng::MeshFilter>(MannequinMesh::Segment("Thigh", thigh, std::nullopt, false, 0.32f));
    leg.AddComponent<eng::MeshRenderer>(BodyMaterials::Get().skin);

    const float kinds[] = {WoundKind::Gash, WoundKind::Bruise, WoundKind::Streak, WoundKind::Soak, WoundKind::Bandage};
    const eng::Vec4 gashes[] = {
        {0.22f, 0.14f, 0.3f, 0.6f}, eng::Vec4(0.0f), eng::Vec4(0.0f), eng::Vec4(0.0f), {0.0f, 0.0f, 0.0f, 0.9f}};
    const float theta = eng::k_Pi * 0.5f;  // the segment's front (+z)
    for (int i = 0; i < 5; ++i) {
        const float y = 0.05f + 0.075f * static_cast<float>(i);
        const bool streak = kinds[i] == WoundKind::Streak;
        const Vec3 centre = thigh.Point(y, theta);
        auto patch =
            GoreMesh::SegmentPatch(thigh, centre, eng::k_Up, streak ? 0.07f : 0.06f, streak ? 0.025f : 0.05f, 18, 8);
        WoundDecal& mark =
            WoundDecal::Create(leg.GetTransform(), std::move(patch), BodyMaterials::Get().wound, kinds[i], gashes[i],
                               0.01f, 0.0f, 1.0f, i == 0 ? eng::Vec4(0.5f, 0.09f, 0.07f, 1.0f) : eng::Vec4(0.0f));
        mark.Apply(1.0f);
        mark.SetEnabled(false);
    }
    eng::Camera& eye = Eye({0.0f, 1.0f, 0.36f}, {0.0f, 180.0f, 0.0f}, 480, 200, 34.0f);
    const eng::Image image = Shoot(eye);
    Save(image, "wounds_on_skin");

    // Skin between marks, and each mark: all different from the skin.
    const Average skin = AverageOf(image, 0, 90, 480, 110, 40);
    ASSERT_GT(skin.count, 100);
    int marked = 0;
    for (int x = 0; x < 480; x += 24) {
        const Average a = AverageOf(image, x, 85, x + 24, 115, 1);
        if (std::fabs(a.r - skin.r) + std::fabs(a.g - skin.g) + std::fabs(a.b - skin.b) > 45.0f) ++marked;
    }
    EXPECT_GE(marked, 5);
}

TEST_F(BodyPictureTest, TissueBlobsWearTheirCellsOfTheAtlas) {
    // The sixteen kinds in a 4 x 4 tray, seen from above and in front.
    for (int n = 0; n < Tissue::k_CellCount; ++n) {
        eng::GameObject& blob = eng::GameObject::Create(std::string(Tissue::Name(static_cast<TissueCell>(n))));
        blob.GetTransform().SetPosition(
            {(static_cast<float>(n % 4) - 1.5f) * 0.09f, 0.02f, (1.5f - static_cast<float>(n / 4)) * 0.09f});
        blob.GetTransform().SetLocalScale(Vec3(0.07f));
        blob.AddComponent<eng::MeshFilter>(Tissue::Blob(static_cast<TissueCell>(n), n));
        blob.AddComponent<eng::MeshRenderer>(BodyMaterials::Get().tissue);
    }
    eng::Camera& eye = Eye({0.0f, 0.42f, -0.3f}, {52.0f, 0.0f, 0.0f}, 400, 400, 40.0f);
    const eng::Image image = Shoot(eye);
    Save(image, "tissue_blobs");
    // Every lump is seen in the colour of its tissue, not the grey of the floor.
    int coloured = 0;
    for (int y = 0; y < 400; y += 4) {
        for (int x = 0; x < 400; x += 4) {
            const eng::Color32 c = image.At(x, y);
            if (std::abs(c.r - c.b) > 30) ++coloured;
        }
    }
    EXPECT_GT(coloured, 1500);
}

}  // namespace
}  // namespace qm
