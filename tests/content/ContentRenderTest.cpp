#include <gtest/gtest.h>

#include "game/feedback/BrazierFire.h"

#include <algorithm>
#include <string>

#include "content/FirstScene.h"
#include "content/art/ContentMaterials.h"
#include "content/art/ContentTextures.h"
#include "content/items/ContentTemplates.h"
#include "content/world/Arena.h"
#include "content/world/Lobby.h"
#include "content/world/Sky.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/Texture.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/system/ProcessState.h"
#include "game/gore/BladeBlood.h"
#include "game/player/LobbyRoom.h"
#include "game/player/LocalPlayerRig.h"

namespace qm {
namespace {

using eng::Vec3;

constexpr int k_ArenaDrawBudget = 60;  // draw calls of the empty arena from anywhere in it

class ContentRenderTest : public eng::test::RenderTest {
protected:
    eng::Camera& Look(Vec3 from, Vec3 at, int size = 64) {
        eng::Camera& camera = MakeCamera(from, size);
        camera.GetTransform().SetRotation(eng::LookRotation(at - from));
        camera.SetClear(eng::ClearMode::Sky);
        camera.SetClipPlanes(0.05f, 300.0f);
        camera.SetPostProcessing(true);
        return camera;
    }
};

TEST_F(ContentRenderTest, EmptyArenaDrawsWithinItsBudget) {
    eng::Scene::Load([] {
        BuildDaylight();
        BuildSky();
        BuildArena();
    });
    struct View {
        Vec3 from, at;
    };
    const View views[] = {{Vec3(-13.0f, 3.0f, -13.0f), Vec3(3.0f, 0.5f, 3.0f)},
                          {Vec3(0.0f, 1.7f, -10.0f), Vec3(0.0f, 1.2f, 5.0f)},
                          {Vec3(0.0f, 20.0f, 0.1f), Vec3(0.0f, 0.0f, 0.0f)}};
    for (const View& view : views) {
        eng::Camera& camera = Look(view.from, view.at);
        const eng::Image picture = Draw(camera);
        const eng::FrameStats& stats = camera.LastStats();
        EXPECT_EQ(stats.skipped, 0);
        EXPECT_GT(stats.drawCalls, 1);
        EXPECT_LE(stats.drawCalls, k_ArenaDrawBudget);
        EXPECT_LE(stats.shadowDrawCalls, k_ArenaDrawBudget);
        // Lit and not blown out: the middle of the picture is neither black nor white.
        const eng::Color32 middle = picture.At(32, 40);
        const int sum = middle.r + middle.g + middle.b;
        EXPECT_GT(sum, 60);
        EXPECT_LT(sum, 720);
    }
}

TEST_F(ContentRenderTest, FirstSceneHasItsRoomsLightsAndCamera) {
    eng::Scene::Load([] { BuildFirstScene(); });
    int suns = 0, shadowed = 0;
    for (eng::Light* light : eng::Scene::FindAll<eng::Light>()) {
        if (light->Type() == eng::LightType::Directional) {
            ++suns;
            if (light->Shadows() != eng::LightShadows::None) ++shadowed;
        }
    }
    EXPECT_EQ(suns, 1);
    EXPECT_EQ(shadowed, 1);
    // Four braziers in the arena and three in the lobby, each bringing its own flickering light.
    EXPECT_EQ(eng::Scene::FindAll<BrazierFire>().size(), 4u + 3u);
    const auto cameras = eng::Scene::FindAll<eng::Camera>();
    ASSERT_EQ(cameras.size(), 1u);
    eng::GameObject* lobby = nullptr;
    for (eng::GameObject* root : eng::Scene::Roots()) {
        if (root->Name() == "LobbyRoom") lobby = root;
    }
    ASSERT_NE(lobby, nullptr);
    // The one camera is the player's head, the main camera, on a rig standing on the lobby's start.
    EXPECT_TRUE(cameras[0]->Object().CompareTag("MainCamera"));
    const LocalPlayerRig* rig = LocalPlayerRig::Instance();
    ASSERT_NE(rig, nullptr);
    EXPECT_EQ(rig->headCamera.Get(), cameras[0]);
    ASSERT_NE(LobbyRoom::Instance(), nullptr);
    EXPECT_EQ(&LobbyRoom::Instance()->Object(), lobby);
    const Vec3 start = lobby->GetTransform().FindChild("Start")->Position();
    EXPECT_LT(eng::Length(rig->GetTransform().Position() - start), 1e-5f);

    // The screenshot tool's default view of the lobby sees a lit room, drawn in few calls, once the
    // scene has started and its fires have lit.
    eng::Scene::StartPending();
    const Vec3 base = lobby->GetTransform().Position();
    eng::Camera& shot = Look(base + Vec3(-0.4f, 1.9f, 0.6f), base + Vec3(-3.0f, 0.8f, 1.6f));
    const eng::Image picture = Draw(shot);
    EXPECT_EQ(shot.LastStats().skipped, 0);
    // The display weapons on the rack take one or two calls each; the training dummy in view is a
    // whole character, a call for each of its material slots.
    EXPECT_LE(shot.LastStats().drawCalls, 60);
    int lit = 0;
    for (int y = 0; y < 64; y += 8) {
        for (int x = 0; x < 64; x += 8) {
            const eng::Color32 c = picture.At(x, y);
            if (c.r + c.g + c.b > 90) ++lit;
        }
    }
    EXPECT_GT(lit, 48);
}

TEST_F(ContentRenderTest, EveryModelIsATemplateThatDraws) {
    RegisterContentTemplates();
    RegisterContentTemplates();  // a second call changes nothing
    for (std::string_view name : templates::k_All) {
        ASSERT_TRUE(eng::Templates::Has(name)) << name;
        eng::GameObject* object = eng::Templates::Instantiate(name, Vec3(0.0f), eng::Quat::Identity());
        ASSERT_NE(object, nullptr) << name;
        // One model each; a bow's and a crossbow's string segments draw beside it, and a sword's
        // blood film (hidden until the blade is bloodied).
        const auto renderers = object->GetComponentsInChildren<eng::MeshRenderer>();
        const auto model = std::find_if(renderers.begin(), renderers.end(), [&](const eng::MeshRenderer* r) {
            return r->Object().Name() == std::string(name) + "Model";
        });
        ASSERT_NE(model, renderers.end()) << name;
        const size_t strings = name == templates::k_Bow || name == templates::k_Crossbow ? 2u : 0u;
        const size_t film = object->GetComponent<BladeBlood>() ? 1u : 0u;
        EXPECT_EQ(renderers.size(), 1u + strings + film) << name;
        const eng::Mesh* mesh = (*model)->DrawMesh();
        ASSERT_NE(mesh, nullptr) << name;
        EXPECT_GT(mesh->TriangleCount(), 0) << name;
        EXPECT_EQ(static_cast<int>((*model)->Materials().size()), mesh->SubMeshCount()) << name;
        // A second copy draws the same mesh, so that like items share their draw calls.
        eng::GameObject* again = eng::Templates::Instantiate(name, Vec3(1.0f), eng::Quat::Identity());
        ASSERT_NE(again, nullptr) << name;
        const eng::GameObject* againModel = nullptr;
        for (const eng::MeshRenderer* r : again->GetComponentsInChildren<eng::MeshRenderer>()) {
            if (r->Object().Name() == std::string(name) + "Model") againModel = &r->Object();
        }
        ASSERT_NE(againModel, nullptr) << name;
        EXPECT_EQ(againModel->GetComponent<eng::MeshFilter>()->GetMesh().get(),
                  (*model)->Object().GetComponent<eng::MeshFilter>()->GetMesh().get())
            << name;
        eng::Scene::Destroy(*again);
        eng::Scene::Destroy(*object);
    }
}

TEST_F(ContentRenderTest, ItemsPointAlongTheirAxes) {
    RegisterContentTemplates();
    auto bounds = [](std::string_view name) {
        eng::GameObject* held = eng::Templates::Peek(name);
        return held->GetComponentInChildren<eng::MeshRenderer>(true)->DrawMesh()->GetBounds();
    };
    // Held items run up +y from the grip at the origin, the blade's flat facing z.
    for (std::string_view name : {templates::k_Longsword, templates::k_Axe, templates::k_Mace, templates::k_Spear}) {
        const eng::Bounds b = bounds(name);
        EXPECT_GT(b.Max().y, 0.4f) << name;
        EXPECT_LT(b.Min().y, 0.0f) << name;
        EXPECT_LT(b.extents.z, b.extents.y) << name;
        EXPECT_LT(std::fabs(b.center.x), 0.1f) << name;
    }
    const eng::Bounds sword = bounds(templates::k_Longsword);
    EXPECT_NEAR(sword.Max().y, 0.11f + 0.84f + 0.0225f, 1e-3f);
    EXPECT_NEAR(sword.extents.x, 0.1f, 0.01f);  // the guard
    // Arrow and bolt have the tip at the origin and point along +z.
    for (std::string_view name : {templates::k_Arrow, templates::k_Bolt}) {
        const eng::Bounds b = bounds(name);
        EXPECT_NEAR(b.Max().z, 0.0f, 1e-4f) << name;
        EXPECT_LT(b.Min().z, -0.3f) << name;
        EXPECT_LT(b.extents.x, 0.02f) << name;
    }
    // The shield's face looks along +z with the grip behind it.
    const eng::Bounds shield = bounds(templates::k_Shield);
    EXPECT_GT(shield.Max().z, 0.05f);
    EXPECT_NEAR(shield.extents.x, 0.293f, 0.002f);
}

TEST(ContentTexturesTest, ADedicatedServerPaintsNoneAndItsMaterialsKeepTheirTints) {
    eng::SetProcessArguments(std::vector<std::string>{"quillmarch", "-server"});
    eng::ResetProcessState();
    const int before = ContentTextures::BuildCount();
    const ContentTextures& set = ContentTextures::Get();
    EXPECT_EQ(ContentTextures::BuildCount(), before);
    for (const auto& texture : {set.stoneBlocks, set.flagstones, set.planks, set.iron, set.leather, set.parchment}) {
        EXPECT_EQ(texture, nullptr);
    }
    const ContentMaterials& materials = ContentMaterials::Get();
    ASSERT_NE(materials.stone, nullptr);
    EXPECT_FALSE(materials.stone->Has("_BaseMap"));
    EXPECT_TRUE(materials.stone->Has("_BaseColor"));
    eng::SetProcessArguments(std::vector<std::string>{"quillmarch"});
    eng::ResetProcessState();
}

TEST(ContentTexturesTest, MadeOnceWithMipMapsAndTiling) {
    eng::ResetProcessState();
    const int before = ContentTextures::BuildCount();
    const ContentTextures& first = ContentTextures::Get();
    const ContentTextures& again = ContentTextures::Get();
    EXPECT_EQ(ContentTextures::BuildCount(), before + 1);
    EXPECT_EQ(first.stoneBlocks, again.stoneBlocks);
    for (const auto& texture : {first.stoneBlocks, first.flagstones, first.planks, first.iron, first.leather}) {
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->Width(), k_ContentTextureSize);
        EXPECT_EQ(texture->Filter(), eng::FilterMode::Trilinear);
        // Seamless: the step across the wrap is no larger than steps inside the picture.
        auto step = [&](int x0, int x1, int y) {
            const eng::Color32 a = texture->GetPixel(x0, y), b = texture->GetPixel(x1, y);
            return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b);
        };
        long across = 0, inside = 0;
        for (int y = 0; y < k_ContentTextureSize; ++y) {
            across += step(k_ContentTextureSize - 1, 0, y);
            inside += step(100, 101, y);
        }
        EXPECT_LT(across, inside * 3 + 2000);
    }
    eng::ResetProcessState();
}

}  // namespace
}  // namespace qm
