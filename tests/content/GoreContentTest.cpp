// Blood and gore as the game ships them: the hub's gib definitions and pictures of blood, the
// blade film on the blades it fits, and how spurts, streams, pools, gibs and a bloody blade look
// in a lit room.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../engine/render/SavePicture.h"
#include "content/art/ContentMaterials.h"
#include "content/art/ShapeBuilder.h"
#include "content/gore/GibMeshes.h"
#include "content/gore/GoreArt.h"
#include "content/gore/GoreHub.h"
#include "content/gore/GoreTextures.h"
#include "content/items/ContentTemplates.h"
#include "content/world/Sky.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Texture.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/system/Time.h"
#include "game/body/tissue/Tissue.h"
#include "game/config/GameConfig.h"
#include "game/core/Layers.h"
#include "game/gore/BladeBlood.h"
#include "game/gore/GoreFX.h"
#include "support/GoreStage.h"

namespace qm {
namespace {

using eng::Vec3;

// Puts the shipped gore in a lit test stage and judges it mostly by counting coloured pixels in
// rendered pictures. The drawing tests trigger an effect or place a mesh, let the stage step where
// something has to move or settle, and take a picture through the fixture's shot helper, which
// also keeps that frame's statistics. Where a change is to be proved, a first picture from the
// same eye gives the baseline, so red already in the scene is not credited to the effect. The
// other tests read the hub's definitions, the generated textures and the item templates directly,
// without drawing.
constexpr int k_Width = 480;  // px of the pictures
constexpr int k_Height = 270;

// Pixels that read as blood: clearly red, not the grey of the stone.
int BloodPixels(const eng::Image& image) {
    // Red must be more than twice both other channels, with a floor that drops near-black pixels.
    // (26, 12, 12) counts, while (26, 13, 12) does not, as 26 is not above 26. The doubling is
    // done in int, so it cannot wrap at 255.
    int count = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const eng::Color32 c = image.At(x, y);
            if (c.r > 25 && c.r > 2 * c.g && c.r > 2 * c.b) ++count;
        }
    }
    return count;
}

class GoreContent : public test::GoreStage {
protected:
    // Makes a camera for this one picture and destroys it before returning, so no camera stays in
    // the scene between shots. The two points must differ, because their difference gives the view
    // direction.
    eng::Image Shot(Vec3 from, Vec3 at, const std::string& name) {
        eng::Camera& camera = MakeCamera(from, k_Width);
        camera.SetTarget(eng::RenderTarget::Create(k_Width, k_Height));
        camera.GetTransform().SetRotation(eng::LookRotation(at - from));
        camera.SetClear(eng::ClearMode::SolidColor);
        // Red is the weakest channel here, so the colour handed to the clear passes none of the
        // red tests below.
        camera.SetBackgroundColor({0.3f, 0.33f, 0.38f, 1.0f});
        camera.SetClipPlanes(0.05f, 50.0f);
        camera.SetPostProcessing(true);
        const eng::Image image = Draw(camera);
        // Copied before the camera is destroyed below, since the figures are read from the camera
        // itself.
        m_LastStats = camera.LastStats();
        eng::test::SavePicture(image, name);
        eng::Scene::Destroy(camera.Object());
        return image;
    }

    // Each shot overwrites this, so a baseline has to be copied into a local before the next
    // picture is taken.
    eng::FrameStats m_LastStats;  // of the last shot
};

TEST_F(GoreContent, TheHubCarriesEveryKindOfGibAndItsMaterials) {
    const GoreFX* hub = GoreFX::Instance();
    ASSERT_NE(hub, nullptr);
    for (GibKind kind : {GibKind::Meat, GibKind::Bone, GibKind::Flap, GibKind::Strand}) {
        // A definition without a mesh or with zero mass does not count towards the two that each
        // kind needs.
        const auto count = std::count_if(hub->gibs.begin(), hub->gibs.end(),
                                         [kind](const GibDef& d) { return d.kind == kind && d.mesh && d.mass > 0.0f; });
        EXPECT_GE(count, 2) << GibKindName(kind);
    }
    for (const GibDef& d : hub->gibs) {
        ASSERT_NE(d.mesh, nullptr);
        // Materials pair up with submeshes: a mesh of two submeshes needs exactly two materials.
        EXPECT_EQ(static_cast<int>(d.materials.size()), d.mesh->SubMeshCount()) << d.mesh->Name();
        EXPECT_LT(d.skinSlot, static_cast<int>(d.materials.size()));
        for (const auto& m : d.materials) EXPECT_NE(m, nullptr);
        // A gib is centimetres across.
        const Vec3 e = d.mesh->GetBounds().extents;
        // Extents are half sizes, so the longest side must lie between 1 cm and 12 cm.
        EXPECT_GT(std::max({e.x, e.y, e.z}), 0.005f) << d.mesh->Name();
        EXPECT_LT(std::max({e.x, e.y, e.z}), 0.06f) << d.mesh->Name();
    }
    EXPECT_NE(GoreFX::GutMaterial(), nullptr);
    EXPECT_NE(GoreFX::TissueMaterial(), nullptr);
    EXPECT_NE(GoreFX::WoundMaterial(), nullptr);
    EXPECT_NE(hub->gibPhysics, nullptr);
}

TEST_F(GoreContent, EveryCellOfTheBloodPicturesHoldsBloodAndKeepsToItself) {
    // Counts the visible pixels of one cell, either on its one-pixel rim or inside it, as the flag
    // says. Cells run row by row: in a grid of 4, cell 6 starts at column 2, row 1. An alpha of 8
    // or less counts as empty.
    const auto coverage = [](const eng::Texture2D& t, int cells, int cell, bool border) {
        const int side = t.Width() / cells;
        const int ox = (cell % cells) * side;
        const int oy = (cell / cells) * side;
        int covered = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const bool edge = x == 0 || y == 0 || x == side - 1 || y == side - 1;
                // The comparison picks rim pixels when the rim is asked for and inner pixels
                // otherwise, so the two counts never overlap.
                if (edge == border && t.GetPixel(ox + x, oy + y).a > 8) ++covered;
            }
        }
        return covered;
    };
    const auto atlas = MakeBloodAtlas();
    // Checked first because the cell size in the counts below is derived from the texture's width.
    ASSERT_EQ(atlas->Width(), 4 * k_AtlasCellPixels);
    for (int cell = 0; cell < 16; ++cell) {
        EXPECT_GT(coverage(*atlas, 4, cell, false), 40) << cell;
        // A clear rim keeps filtered sampling at a cell's edge from pulling in paint from its
        // neighbour.
        EXPECT_EQ(coverage(*atlas, 4, cell, true), 0) << cell;
    }
    const auto drops = MakeDropSheet();
    for (int cell = 0; cell < 4; ++cell) {
        EXPECT_GT(coverage(*drops, 2, cell, false), 200) << cell;
        EXPECT_EQ(coverage(*drops, 2, cell, true), 0) << cell;
    }
}

TEST_F(GoreContent, OnlyBladesOfTheSwordsShapeWearTheFilm) {
    RegisterContentTemplates();
    const eng::GameObject* sword = eng::Templates::Peek(templates::k_Longsword);
    ASSERT_NE(sword, nullptr);
    const BladeBlood* film = sword->GetComponent<BladeBlood>();
    ASSERT_NE(film, nullptr);
    EXPECT_EQ(film->material, GoreArt::Get().bladeFilm);
    for (std::string_view name : {templates::k_Axe, templates::k_Mace, templates::k_Spear, templates::k_Bow,
                                  templates::k_Crossbow, templates::k_Shield}) {
        const eng::GameObject* item = eng::Templates::Peek(name);
        ASSERT_NE(item, nullptr) << name;
        EXPECT_EQ(item->GetComponent<BladeBlood>(), nullptr) << name;
    }
}

TEST_F(GoreContent, SpurtsFlyRedAndLandAsPools) {
    Step(90);  // the decal budget fills
    const Vec3 eye{0.0f, 1.3f, -2.2f};
    const Vec3 at{0.0f, 0.6f, 0.5f};
    // The same eye and target serve the picture of the landed pools, so the difference between
    // those two counts is due to the blood.
    const int clean = BloodPixels(Shot(eye, at, "gore_clean"));
    const int cleanCalls = m_LastStats.drawCalls;
    GoreFX::Gout({-0.3f, 1.2f, 0.3f}, {1.0f, 0.5f, 0.0f}, 1.5f);
    GoreFX::Spurt({-0.3f, 1.2f, 0.3f}, {1.0f, 0.3f, 0.2f}, 40.0f);
    GoreFX::Mist({-0.3f, 1.2f, 0.3f}, {1.0f, 0.3f, 0.0f}, 1.0f);
    // Few steps, so that the drops are still in the air for the close picture; the 180 further on
    // give them time to land.
    Step(12);
    // Close by, where the drops are more than a pixel across.
    const int flying = BloodPixels(Shot({0.3f, 1.35f, -0.6f}, {0.0f, 1.2f, 0.4f}, "gore_spurt"));
    EXPECT_GT(flying, clean + 200);
    Step(180);
    const eng::Image landed = Shot(eye, at, "gore_pools");
    EXPECT_GT(BloodPixels(landed), clean + 500);
    // Together with the draw call limit below this proves batching: at one call per pool, the 21
    // or more pools would far exceed the three extra calls allowed.
    EXPECT_GT(GoreFX::Instance()->Pools().size(), 20u);
    // The pools, each with its own shape, age and colour, share a call or two.
    EXPECT_LE(m_LastStats.drawCalls, cleanCalls + 3);
}

TEST_F(GoreContent, AStreamAGibShowerAndADeathPool) {
    Step(90);
    eng::GameObject& post = eng::GameObject::Create("Post");
    post.GetTransform().SetPosition({0.4f, 1.0f, 0.6f});
    GoreFX::Stream(nullptr, &post.GetTransform(), {0.4f, 1.0f, 0.6f}, {-0.6f, 0.4f, 0.0f}, 40.0f, 0.0f, 1.3f, true,
                   BleedKind::Arterial);
    eng::GameObject& pelvis = eng::GameObject::Create("Pelvis");
    pelvis.GetTransform().SetPosition({0.9f, 0.2f, 1.4f});
    // The checks at the end look for this pool at the front of the list, so it is asked for before
    // any step lets the stream leave pools of its own.
    GoreFX::DeathPool(nullptr, pelvis.GetTransform(), 1.0f);
    // The mix adds up to 5 + 3 + 3 + 2 = 13 gibs, the number that must still exist after the long
    // wait below.
    GoreFX::Gibs(nullptr, {-0.5f, 0.6f, 0.6f}, {0.3f, 1.0f, -0.2f}, {}, GibMix{5, 3, 3, 2}, {0.85f, 0.66f, 0.55f, 1.0f},
                 0.6f);
    Step(30);
    const Vec3 eye{0.0f, 1.25f, -1.4f};
    const Vec3 at{0.1f, 0.4f, 0.8f};
    const int jet = BloodPixels(Shot(eye, at, "gore_stream"));
    EXPECT_GT(jet, 300);
    Step(90 * 8);  // the death pool spreads, the gibs come to rest
    const eng::Image rest = Shot(eye, at, "gore_rest");
    EXPECT_GT(BloodPixels(rest), jet);
    EXPECT_GE(GoreFX::GibCount(), 13);
    // The death pool is still there, under the rest.
    EXPECT_FALSE(GoreFX::Instance()->Pools().front().round);
    // The spread time in its life marks this as the death pool, and the value is compared with the
    // default configuration.
    EXPECT_FLOAT_EQ(GoreFX::Instance()->Pools().front().life.y, GoreConfig{}.deathPoolSpreadTime);
    eng::Image close = Shot({-0.5f, 0.45f, 0.2f}, {-0.5f, 0.0f, 0.8f}, "gore_gibs");
    // This view looks down at the floor near where the gibs were thrown, so the count does not
    // lean on the stream or the pool by the pelvis.
    EXPECT_GT(BloodPixels(close), 200);
}

TEST_F(GoreContent, ABloodyBladeShowsItsFilm) {
    RegisterContentTemplates();
    // Turning the upright blade by 70 degrees lays it mostly sideways across the view; it still
    // rises by cos 70, about 0.34 m per metre of length.
    eng::GameObject* sword =
        eng::Templates::Instantiate(templates::k_Longsword, {0.0f, 0.9f, 0.3f}, eng::Euler(0.0f, 0.0f, -70.0f));
    ASSERT_NE(sword, nullptr);
    // Kinematic, so that gravity does not move the sword between the two pictures; otherwise the
    // counts would compare different views.
    if (eng::Rigidbody* body = sword->GetComponent<eng::Rigidbody>()) body->SetKinematic(true);
    Step(2);
    const Vec3 eye{0.0f, 1.2f, -0.35f};
    const Vec3 at{0.0f, 1.05f, 0.3f};
    const int clean = BloodPixels(Shot(eye, at, "gore_blade_clean"));
    BladeBlood* film = sword->GetComponent<BladeBlood>();
    ASSERT_NE(film, nullptr);
    film->AddCoat(0.25f, 0.75f, 1.0f);
    Step(2);
    const int wet = BloodPixels(Shot(eye, at, "gore_blade"));
    EXPECT_GT(wet, clean + 300);
}

TEST_F(GoreContent, GutAndTissueDrawLit) {
    // A lump of gut and a chunk of tissue, whose mesh reads its own cell of the tissue atlas.
    const std::shared_ptr<eng::Mesh> meshes[] = {MeatGibMesh(0, false), Tissue::Blob(TissueCell::MuscleTube, 1)};
    const std::shared_ptr<eng::Material> materials[] = {GoreFX::GutMaterial(), GoreFX::TissueMaterial()};
    const Vec3 blob = meshes[1]->GetBounds().extents;
    // The gut is enlarged by a fixed factor, the tissue to a largest half size of 0.1 m: an extent
    // of 0.02 gives a scale of 5. The floor of 0.001 avoids dividing by zero for a flat or empty
    // mesh.
    const float scales[] = {8.0f, 0.1f / std::max(0.001f, std::max({blob.x, blob.y, blob.z}))};
    for (int i = 0; i < 2; ++i) {
        eng::GameObject& object = eng::GameObject::Create("Lump");
        // The lumps stand at x = -0.25 and x = 0.25 while the camera looks along x = 0, which puts
        // one in each half of the picture.
        object.GetTransform().SetPosition({-0.25f + 0.5f * static_cast<float>(i), 0.6f, 0.8f});
        object.GetTransform().SetLocalScale(Vec3(scales[i]));
        object.AddComponent<eng::MeshFilter>(meshes[i]);
        object.AddComponent<eng::MeshRenderer>(materials[i]);
    }
    const eng::Image image = Shot({0.0f, 0.8f, -0.2f}, {0.0f, 0.6f, 0.8f}, "gore_gut_tissue");
    // Both lumps show, each in its own half, in the reds and pinks of flesh.
    int left = 0;
    int right = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const eng::Color32 c = image.At(x, y);
            // A margin of 20 replaces the doubling rule because flesh can be pale: (200, 150, 150)
            // counts here but would fail as blood. The conditional selects which of the two
            // counters is raised.
            if (c.r > 40 && c.r > c.g + 20 && c.r > c.b + 20) ++(x < image.width / 2 ? left : right);
        }
    }
    EXPECT_GT(left, 500);
    EXPECT_GT(right, 500);
}

TEST_F(GoreContent, BoneSplintersComeOutBloodiedNotCleanIvory) {
    const GoreFX* hub = GoreFX::Instance();
    const auto splinter = std::find_if(hub->gibs.begin(), hub->gibs.end(),
                                       [](const GibDef& d) { return d.kind == GibKind::Bone && d.mesh; });
    ASSERT_NE(splinter, hub->gibs.end());
    eng::GameObject& object = eng::GameObject::Create("Splinter");
    object.GetTransform().SetPosition({0.0f, 0.6f, 0.8f});
    // Scales the splinter to 12 cm along x: a half size of 0.02 is 0.04 across, so the scale is 3.
    object.GetTransform().SetLocalScale(Vec3(0.12f / std::max(0.001f, 2.0f * splinter->mesh->GetBounds().extents.x)));
    object.AddComponent<eng::MeshFilter>(splinter->mesh);
    // The definition's whole material list goes on, one per submesh, so the splinter is drawn with
    // the materials the hub gives it.
    object.AddComponent<eng::MeshRenderer>().SetMaterials(splinter->materials);
    const eng::Image image = Shot({0.0f, 0.75f, 0.55f}, {0.0f, 0.6f, 0.8f}, "gore_bone_splinter");
    // Lit pixels of the splinter lean to red: blood on bone, where clean ivory is nearly grey.
    int red = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const eng::Color32 c = image.At(x, y);
            // The floor of 90 leaves out shaded pixels. Ivory such as (230, 220, 200) leads green
            // by only 10 and fails, while a stained (150, 90, 80) leads by 60 and counts.
            if (c.r > 90 && c.r > c.g + 35) ++red;
        }
    }
    EXPECT_GT(red, 300);
}

}  // namespace
}  // namespace qm
