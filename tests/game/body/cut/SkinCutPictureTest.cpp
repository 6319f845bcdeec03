// The cut body as a player sees it: stumps on an arm, a leg and the neck, the forearm that fell off,
// a corpse cut in two with its halves apart, and a slash that opened the chest. Each picture must
// show raw flesh where the cut is. Set QM_TEST_PICTURES to keep the pictures.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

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
#include "game/body/anatomy/AnatomyMeshes.h"
#include "game/body/cut/SeveredMesh.h"
#include "game/body/cut/SkinSlice.h"
#include "support/SkinTestBody.h"

namespace qm {
namespace {

using test::SkinTestBody;

constexpr int k_Size = 256;  // px

std::shared_ptr<eng::Material> Lit(eng::Color c) {
    auto m = eng::Material::Create("Lit");
    m->SetColor("_BaseColor", c);
    m->SetFloat("_Smoothness", 0.2f);
    return m;
}

std::vector<std::shared_ptr<eng::Material>> Materials(int subs) {
    std::vector<std::shared_ptr<eng::Material>> m;
    m.push_back(Lit({0.78f, 0.62f, 0.52f, 1.0f}));                                // skin
    for (int s = 1; s < subs; ++s) m.push_back(Lit({0.25f, 0.3f, 0.45f, 1.0f}));  // cloth
    m.push_back(Lit({0.62f, 0.07f, 0.06f, 1.0f}));                                // cut flesh
    m.push_back(Lit({0.92f, 0.88f, 0.78f, 1.0f}));                                // bone
    m.push_back(Lit({0.8f, 0.35f, 0.4f, 1.0f}));                                  // vessels
    return m;
}

// The mesh with every vertex moved by its bones' matrices, as a static mesh.
std::shared_ptr<eng::Mesh> Posed(const eng::Mesh& skinned, std::span<const eng::Mat4> skin) {
    auto out = std::make_shared<eng::Mesh>(skinned);
    if (skinned.BoneWeights().empty() || skin.empty()) return out;
    std::vector<eng::Vec3> pos = skinned.Vertices();
    std::vector<eng::Vec3> nrm = skinned.Normals();
    for (size_t v = 0; v < pos.size(); ++v) {
        const eng::Mat4 m = SeveredMesh::Blend(skin, skinned.BoneWeights()[v]);
        pos[v] = eng::Vec3(m * eng::Vec4(pos[v], 1.0f));
        nrm[v] = eng::Normalized(eng::Vec3(m * eng::Vec4(nrm[v], 0.0f)));
    }
    out->SetVertices(pos);
    out->SetNormals(nrm);
    out->RecalculateBounds();
    return out;
}

// A static mesh moved by one matrix.
std::shared_ptr<eng::Mesh> Moved(const eng::Mesh& mesh, const eng::Mat4& m) {
    auto out = std::make_shared<eng::Mesh>(mesh);
    std::vector<eng::Vec3> pos = mesh.Vertices();
    std::vector<eng::Vec3> nrm = mesh.Normals();
    for (size_t v = 0; v < pos.size(); ++v) {
        pos[v] = eng::Vec3(m * eng::Vec4(pos[v], 1.0f));
        nrm[v] = eng::Normalized(eng::Vec3(m * eng::Vec4(nrm[v], 0.0f)));
    }
    out->SetVertices(pos);
    out->SetNormals(nrm);
    out->RecalculateBounds();
    return out;
}

void PlaceInterior(std::shared_ptr<eng::Mesh> mesh, eng::Vec3 at) {
    eng::GameObject& object = eng::GameObject::Create(mesh->Name());
    object.GetTransform().SetPosition(at);
    object.AddComponent<eng::MeshFilter>(std::move(mesh));
    eng::MeshRenderer& r = object.AddComponent<eng::MeshRenderer>();
    r.SetMaterials({Lit({0.9f, 0.86f, 0.76f, 1.0f}), Lit({0.5f, 0.08f, 0.1f, 1.0f}), Lit({0.75f, 0.45f, 0.42f, 1.0f})});
}

void Place(std::shared_ptr<eng::Mesh> mesh, int subs, eng::Vec3 at) {
    eng::GameObject& object = eng::GameObject::Create(mesh->Name());
    object.GetTransform().SetPosition(at);
    object.AddComponent<eng::MeshFilter>(std::move(mesh));
    eng::MeshRenderer& r = object.AddComponent<eng::MeshRenderer>();
    r.SetMaterials(Materials(subs));
}

// Pixels of raw flesh: strongly red.
int FleshPixels(const eng::Image& image) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const eng::Color32 c = image.At(x, y);
            n += c.r > 60 && c.r > 2 * c.g + 20 && c.r > 2 * c.b + 20 ? 1 : 0;
        }
    return n;
}

struct View {
    const char* name;
    eng::Vec3 eye;
    eng::Vec3 euler;
    eng::Camera* camera = nullptr;
};

TEST(SkinCutPictureTest, CutsShowFleshBoneAndOpenings) {
    eng::ResetProcessState();
    eng::WindowSettings window;
    window.allowWindow = false;
    window.width = k_Size;
    window.height = k_Size;
    auto system = std::make_unique<eng::RenderSystem>(window);
    ASSERT_TRUE(system->Ready());
    eng::RenderSettings& look = eng::RenderSettings::Current();
    look.msaaSamples = 1;
    look.ambientGround = {0.45f, 0.42f, 0.4f, 1.0f};  // stumps face down: light them from below too
    eng::Application::StartUp();

    SkinTestBody body = SkinTestBody::Make();
    const int subs0 = body.parts[0].SubCount();
    // Stumps: the left forearm, the right thigh tilted, the neck tilted.
    DismemberState stumps;
    ASSERT_TRUE(stumps.ApplyCut(Bone::ForearmL, 0.5f, eng::k_Up, false));
    ASSERT_TRUE(stumps.ApplyCut(Bone::ThighR, 0.4f, eng::Normalized(eng::Vec3(0.3f, 1.0f, 0.4f)), false));
    ASSERT_TRUE(stumps.ApplyCut(Bone::Neck, 0.6f, eng::Normalized(eng::Vec3(0.0f, 1.0f, 0.5f)), false));
    const auto stumpMeshes = RebuildMeshes(body.View(), stumps);
    ASSERT_EQ(stumpMeshes.size(), 2u);
    for (size_t i = 0; i < stumpMeshes.size(); ++i) Place(stumpMeshes[i], body.parts[i].SubCount(), {0.0f, 0.0f, 0.0f});

    // The forearm that fell off, held up with its cut face toward the camera.
    const CutFrame face = PlaneOf(body.View(), stumps.leftArm);
    const eng::Mat4 root =
        glm::translate(eng::Mat4(1.0f), face.point) * glm::mat4_cast(eng::LookRotation(-face.normal));
    const auto piece = SeveredPieceMeshes(body.View(), stumps.leftArm, body.RestSkin(), glm::inverse(root));
    ASSERT_FALSE(piece.empty());
    Place(piece[0], subs0, {2.0f, 0.9f, 0.0f});

    // A corpse cut across the chest, its upper half lifted and leaning away.
    const BisectResult cut = BuildBisected(body.View(), DismemberState{}, TorsoCut{Bone::Chest, 0.05f});
    ASSERT_TRUE(cut.Ok());
    std::vector<eng::Mat4> apart = body.RestSkin();
    const eng::Vec3 pivot = body.OnBone(Bone::Chest, 0.05f);
    const eng::Mat4 lift = glm::translate(eng::Mat4(1.0f), pivot + eng::Vec3(0.0f, 0.12f, -0.05f)) *
                           glm::rotate(eng::Mat4(1.0f), glm::radians(-25.0f), eng::Vec3(1.0f, 0.0f, 0.0f)) *
                           glm::translate(eng::Mat4(1.0f), -pivot);
    for (size_t i = 0; i < apart.size(); ++i)
        if (!SeveredMesh::IsLowerBone(body.layout.GameBone(static_cast<int>(i)))) apart[i] = lift;
    for (size_t i = 0; i < cut.meshes.size(); ++i)
        if (cut.meshes[i]) Place(Posed(*cut.meshes[i], apart), body.parts[i].SubCount(), {4.0f, 0.0f, 0.0f});

    // A slash across the chest.
    SkinTestBody opened = SkinTestBody::Make();
    const eng::Vec3 onChest = opened.OnBone(Bone::Chest, 0.08f, eng::Vec3(0.0f, 0.0f, 0.11f));
    opened.holes.push_back(*MakeSkinHole(opened.View(), onChest, eng::Vec3(1.0f, 0.4f, 0.0f), 0.16f, 0.05f));
    const auto openMeshes = RebuildMeshes(opened.View(), DismemberState{});
    for (size_t i = 0; i < openMeshes.size(); ++i) Place(openMeshes[i], opened.parts[i].SubCount(), {6.0f, 0.0f, 0.0f});
    // And the interior it opens onto, each trunk bone's piece where that bone was bound (the test
    // body's small head would not hold the default skull).
    AnatomyConfig anatomy;
    anatomy.ResetToDefaults(opened.cfg);
    const auto inside = AnatomyMeshes::BuildMeshes(opened.cfg, anatomy, TrunkFit::Default());
    for (size_t b = 0; b < inside.size(); ++b)
        if (inside[b] && b != static_cast<size_t>(Bone::Head) && b != static_cast<size_t>(Bone::Neck))
            PlaceInterior(Moved(*inside[b], opened.bindWorld[b]), {6.0f, 0.0f, 0.0f});

    // A sun from behind the cameras, high on the left.
    eng::GameObject& sun = eng::GameObject::Create("Sun");
    sun.GetTransform().SetRotation(eng::Euler(40.0f, 160.0f, 0.0f));
    eng::Light& light = sun.AddComponent<eng::Light>(eng::LightType::Directional);
    light.SetIntensity(1.2f);

    // The bodies face +z; the cameras look back at them.
    View views[] = {
        {"skin_cut_neck.png", {0.0f, 1.78f, 0.32f}, {55.0f, 180.0f, 0.0f}},
        {"skin_cut_forearm.png", {-0.5f, 0.86f, 0.16f}, {-45.0f, 150.0f, 0.0f}},
        {"skin_cut_thigh.png", {0.2f, 0.55f, 0.3f}, {-35.0f, 205.0f, 0.0f}},
        {"skin_cut_piece.png", {2.0f + 0.05f, 0.94f, 0.2f}, {10.0f, 195.0f, 0.0f}},
        {"skin_cut_bisected.png", {4.0f + 0.45f, 1.35f, 0.75f}, {12.0f, 210.0f, 0.0f}},
        {"skin_cut_opening.png", {6.0f + 0.08f, 1.36f, 0.42f}, {10.0f, 190.0f, 0.0f}},
    };
    for (View& v : views) {
        eng::GameObject& eye = eng::GameObject::Create(v.name);
        eye.GetTransform().SetPosition(v.eye);
        eye.GetTransform().SetRotation(eng::Euler(v.euler));
        v.camera = &eye.AddComponent<eng::Camera>();
        v.camera->SetTarget(eng::RenderTarget::Create(k_Size, k_Size));
        v.camera->SetClear(eng::ClearMode::SolidColor);
        v.camera->SetBackgroundColor({0.55f, 0.6f, 0.66f, 1.0f});
        v.camera->SetEnabled(false);
    }
    eng::Application::StepFrame(1.0 / 90.0);
    const char* folder = std::getenv("QM_TEST_PICTURES");
    for (View& v : views) {
        ASSERT_TRUE(v.camera->Render()) << v.name;
        const eng::Image image = v.camera->ReadPixels();
        if (folder != nullptr) {
            std::filesystem::create_directories(folder);
            image.WritePng(std::filesystem::path(folder) / v.name);
        }
        EXPECT_GT(FleshPixels(image), 150) << v.name << " shows no cut flesh";
    }
    eng::ResetProcessState();
    system.reset();
}

}  // namespace
}  // namespace qm
