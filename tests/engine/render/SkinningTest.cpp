// Skinned meshes follow their bones through the bind poses, with up to four weights a vertex and
// any number of bones; the baked copy and the drawn picture agree.

#include "engine/render/DrawEpoch.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/scene/Scene.h"

#include <functional>

#include <glm/gtc/matrix_transform.hpp>

namespace eng::test {
namespace {

using SkinningTest = RenderTest;

constexpr int k_BoneCount = 70;  // more than the 65 a character needs

// A column of `k_BoneCount` bones one above the other, and a strip of quads whose row r is weighted
// to bone r. Row 3 of the strip's vertices is split half and half between bones 2 and 3.
struct Rig {
    std::vector<Transform*> bones;
    SkinnedMeshRenderer* renderer = nullptr;
    std::shared_ptr<Mesh> mesh;
};

Rig MakeRig(std::shared_ptr<Material> material) {
    Rig rig;
    GameObject& root = GameObject::Create("Body");
    std::vector<Vec3> positions;
    std::vector<BoneWeight> weights;
    std::vector<Mat4> bind;
    std::vector<uint32_t> indices;
    for (int b = 0; b < k_BoneCount; ++b) {
        GameObject& bone = GameObject::Create("Bone" + std::to_string(b), &root.GetTransform());
        bone.GetTransform().SetLocalPosition({0.0f, 0.1f * static_cast<float>(b), 0.0f});
        rig.bones.push_back(&bone.GetTransform());
        bind.push_back(glm::inverse(bone.GetTransform().LocalToWorld()) * root.GetTransform().LocalToWorld());
        const float y = 0.1f * static_cast<float>(b);
        positions.push_back({-0.5f, y, 0.0f});
        positions.push_back({0.5f, y, 0.0f});
        BoneWeight w;
        w.index[0] = b;
        w.weight[0] = 1.0f;
        if (b == 3) {
            w.index[1] = 2;
            w.weight[0] = 0.5f;
            w.weight[1] = 0.5f;
        }
        weights.push_back(w);
        weights.push_back(w);
        if (b > 0) {
            const auto a = static_cast<uint32_t>(2 * (b - 1));
            for (uint32_t i : {a, a + 2, a + 3, a, a + 3, a + 1}) indices.push_back(i);
        }
    }
    rig.mesh = Mesh::Create("Strip");
    rig.mesh->SetVertices(positions);
    rig.mesh->SetBoneWeights(weights);
    rig.mesh->SetBindPoses(bind);
    rig.mesh->SetTriangles(indices);
    rig.mesh->RecalculateBounds();
    rig.renderer = &root.AddComponent<SkinnedMeshRenderer>();
    rig.renderer->SetSharedMesh(rig.mesh);
    rig.renderer->SetBones(rig.bones);
    rig.renderer->SetRootBone(rig.bones[0]);
    rig.renderer->SetLocalBounds({Vec3(0.0f, 3.5f, 0.0f), Vec3(4.0f)});
    rig.renderer->SetMaterial(std::move(material));
    return rig;
}

TEST_F(SkinningTest, BakedVerticesFollowTheirBonesAndBlendTheirWeights) {
    Rig rig = MakeRig(Unlit(Color::White()));
    const int last = k_BoneCount - 1;
    rig.bones[static_cast<size_t>(last)]->SetPosition(rig.bones[static_cast<size_t>(last)]->Position() +
                                                      Vec3(2.0f, 0.0f, 0.0f));
    rig.bones[2]->SetPosition(rig.bones[2]->Position() + Vec3(0.0f, 0.0f, 1.0f));
    // Turning bone 10 a quarter about z swings its vertices about its own origin.
    rig.bones[10]->SetRotation(AngleAxis(90.0f, k_Forward));

    Mesh baked;
    rig.renderer->BakeMesh(baked);
    ASSERT_EQ(baked.VertexCount(), rig.mesh->VertexCount());
    const auto near = [](Vec3 a, Vec3 b) { return Distance(a, b) < 1e-4f; };
    const float lastY = 0.1f * static_cast<float>(last);
    EXPECT_TRUE(near(baked.Vertices()[static_cast<size_t>(2 * last)], {1.5f, lastY, 0.0f}));
    EXPECT_TRUE(near(baked.Vertices()[4], {-0.5f, 0.2f, 1.0f}));  // bone 2 alone
    EXPECT_TRUE(near(baked.Vertices()[6], {-0.5f, 0.3f, 0.5f}));  // half bone 2, half bone 3
    EXPECT_TRUE(near(baked.Vertices()[20], {0.0f, 1.0f - 0.5f, 0.0f}));
    EXPECT_TRUE(near(baked.Vertices()[0], {-0.5f, 0.0f, 0.0f}));  // bone 0 stayed
    EXPECT_EQ(baked.TriangleCount(), rig.mesh->TriangleCount());
    EXPECT_TRUE(baked.BoneWeights().empty());
}

TEST_F(SkinningTest, ABakeIsInTheRenderersOwnSpace) {
    Rig rig = MakeRig(Unlit(Color::White()));
    GameObject& body = rig.renderer->Object();
    body.GetTransform().SetPosition({3.0f, 0.0f, 0.0f});  // bones are children: all moves together
    Mesh baked;
    rig.renderer->BakeMesh(baked);
    EXPECT_LT(Distance(baked.Vertices()[2], Vec3(-0.5f, 0.1f, 0.0f)), 1e-4f);
}

TEST_F(SkinningTest, TheDrawnBodyFollowsAMovedBone) {
    Camera& camera = MakeCamera({0.0f, 0.0f, -3.0f});
    Rig rig = MakeRig(Unlit(Color::White()));
    rig.renderer->Object().GetTransform().SetPosition({0.0f, -0.5f, 0.0f});
    // Pixel of the world point (1.5, 0, 0): the strip is not there until every bone from row 4 up moves.
    const int column = 16 + static_cast<int>(1.5f / (3.0f * std::tan(30.0f * k_DegToRad)) * 16.0f);
    EXPECT_EQ(Draw(camera).At(column, 16), (Color32{0, 0, 0, 255}));
    for (int b = 4; b < k_BoneCount; ++b) {
        rig.bones[static_cast<size_t>(b)]->SetPosition(rig.bones[static_cast<size_t>(b)]->Position() +
                                                       Vec3(1.5f, 0.0f, 0.0f));
    }
    EXPECT_EQ(Draw(camera).At(column, 16), (Color32{255, 255, 255, 255}));
}

TEST_F(SkinningTest, ADestroyedBoneLeavesItsVerticesAtRest) {
    Rig rig = MakeRig(Unlit(Color::White()));
    rig.bones[5]->SetPosition({9.0f, 9.0f, 9.0f});
    Scene::Destroy(rig.bones[5]->Object());
    Scene::FlushDestroyed();
    Mesh baked;
    rig.renderer->BakeMesh(baked);
    EXPECT_LT(Distance(baked.Vertices()[10], Vec3(-0.5f, 0.5f, 0.0f)), 1e-4f);
}

// A body whose bones stand still keeps its drawn copy, and with it the buffers already uploaded;
// each change that can move a vertex poses the copy again, to what a fresh bake gives.
TEST_F(SkinningTest, TheDrawnCopyIsPosedAgainOnlyWhenAVertexCanMove) {
    struct Case {
        const char* what;
        std::function<void(Rig&)> change;
    };
    const auto shiftedMesh = [](const Mesh& mesh) {
        std::vector<Vec3> positions = mesh.Vertices();
        for (Vec3& p : positions) p.z += 0.25f;
        return positions;
    };
    const Case cases[] = {
        {"a bone moved", [](Rig& rig) { rig.bones[7]->SetPosition(rig.bones[7]->Position() + Vec3(0.0f, 0.0f, 1.0f)); }},
        {"a bone turned", [](Rig& rig) { rig.bones[10]->SetRotation(AngleAxis(30.0f, k_Forward)); }},
        {"a moved bone destroyed",
         [](Rig& rig) {
             Scene::Destroy(rig.bones[5]->Object());
             Scene::FlushDestroyed();
         }},
        {"the body moved", [](Rig& rig) { rig.renderer->GetTransform().SetPosition({0.0f, 1.0f, 2.0f}); }},
        {"the shared mesh edited", [&](Rig& rig) { rig.mesh->SetVertices(shiftedMesh(*rig.mesh)); }},
        {"another mesh given",
         [&](Rig& rig) {
             auto other = std::make_shared<Mesh>(*rig.mesh);
             other->SetVertices(shiftedMesh(*other));
             rig.renderer->SetSharedMesh(other);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Rig rig = MakeRig(Unlit(Color::White()));
        rig.bones[5]->SetPosition(rig.bones[5]->Position() + Vec3(0.0f, 0.0f, -1.0f));
        detail::NextDrawEpoch();
        const Mesh* drawn = rig.renderer->DrawMesh();
        ASSERT_NE(drawn, nullptr);
        const uint64_t posed = drawn->Version();
        detail::NextDrawEpoch();
        EXPECT_EQ(rig.renderer->DrawMesh()->Version(), posed) << "posed again with nothing moved";

        c.change(rig);
        detail::NextDrawEpoch();
        drawn = rig.renderer->DrawMesh();
        EXPECT_NE(drawn->Version(), posed);
        Mesh baked;
        rig.renderer->BakeMesh(baked);
        ASSERT_EQ(drawn->VertexCount(), baked.VertexCount());
        const Mat4 world = rig.renderer->GetTransform().LocalToWorld();
        for (size_t v = 0; v < baked.Vertices().size(); ++v) {
            const Vec3 expected(world * Vec4(baked.Vertices()[v], 1.0f));
            ASSERT_LT(Distance(drawn->Vertices()[v], expected), 1e-4f) << "vertex " << v;
        }
        EXPECT_EQ(drawn->TriangleCount(), rig.mesh->TriangleCount());
        Scene::Destroy(rig.renderer->Object());
        Scene::FlushDestroyed();
    }
}

}  // namespace
}  // namespace eng::test
