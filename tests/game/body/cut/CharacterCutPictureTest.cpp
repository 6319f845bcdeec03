// Both characters cut as a player sees them: stumps on an arm, a leg and the neck (also low on it and
// leaning to one side), the forearm that fell off, a corpse cut in two with its halves apart, and a
// slash that opened the chest onto the interior. Each picture must show raw flesh. Set
// QM_TEST_PICTURES to keep them.

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include "game/body/anatomy/AnatomyMeshes.h"
#include "game/body/cut/SeveredMesh.h"
#include "game/body/cut/SkinSlice.h"
#include "support/CharacterBody.h"
#include "support/CharacterStage.h"

namespace qm {
namespace {

using test::CharacterBody;

std::shared_ptr<eng::Material> Lit(eng::Color c) {
    auto m = eng::Material::Create("Lit");
    m->SetColor("_BaseColor", c);
    m->SetFloat("_Smoothness", 0.2f);
    return m;
}

// Adds the three materials for cut faces after the character's own. Their order matters, since
// submeshes take materials by position: red flesh first, then an ivory and a pink.
std::vector<std::shared_ptr<eng::Material>> CutMaterials(const std::vector<std::shared_ptr<eng::Material>>& mats) {
    return WithCapMaterials(mats, Lit({0.62f, 0.07f, 0.06f, 1.0f}), Lit({0.92f, 0.88f, 0.78f, 1.0f}),
                            Lit({0.8f, 0.35f, 0.4f, 1.0f}));
}

// The mesh with every vertex moved by its bones' matrices (one matrix for all when `skin` has one).
std::shared_ptr<eng::Mesh> Posed(const eng::Mesh& mesh, std::span<const eng::Mat4> skin) {
    // Works on a copy, because the same source mesh may be needed unposed.
    auto out = std::make_shared<eng::Mesh>(mesh);
    std::vector<eng::Vec3> pos = mesh.Vertices();
    std::vector<eng::Vec3> nrm = mesh.Normals();
    for (size_t v = 0; v < pos.size(); ++v) {
        // The matrix list must not be empty: a single matrix moves the whole mesh, and a mesh
        // without bone weights takes the first one. Otherwise the matrices are blended by each
        // vertex's weights.
        const eng::Mat4 m =
            skin.size() == 1 || mesh.BoneWeights().empty() ? skin[0] : SeveredMesh::Blend(skin, mesh.BoneWeights()[v]);
        pos[v] = eng::Vec3(m * eng::Vec4(pos[v], 1.0f));
        // With w at 0 the translation drops out, so a normal is only turned. Blending can change
        // its length, hence the normalizing.
        nrm[v] = eng::Normalized(eng::Vec3(m * eng::Vec4(nrm[v], 0.0f)));
    }
    out->SetVertices(pos);
    out->SetNormals(nrm);
    // The copy brought the bounds of the unposed mesh with it, which no longer enclose the moved
    // vertices.
    out->RecalculateBounds();
    return out;
}

// Stands a mesh in the scene. The name is read before the mesh is moved into its filter. Callers
// keep the exhibits 3 units apart along x, at 0, 3, 6, 9 and 12, so that each camera can frame its
// own.
void Place(std::shared_ptr<eng::Mesh> mesh, std::vector<std::shared_ptr<eng::Material>> mats, eng::Vec3 at) {
    eng::GameObject& object = eng::GameObject::Create(mesh->Name());
    object.GetTransform().SetPosition(at);
    object.AddComponent<eng::MeshFilter>(std::move(mesh));
    object.AddComponent<eng::MeshRenderer>().SetMaterials(std::move(mats));
}

int FleshPixels(const eng::Image& image) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const eng::Color32 c = image.At(x, y);
            // Red must be over 60 and beat twice the green and twice the blue by more than 20. As
            // 8-bit values the flesh colour is about 158, 18, 15, and 158 > 2 * 18 + 20 = 56
            // passes; the ivory, about 235, 224, 199, fails because 235 is far below 468. The
            // floor of 60 leaves out dark pixels.
            n += c.r > 60 && c.r > 2 * c.g + 20 && c.r > 2 * c.b + 20 ? 1 : 0;
        }
    return n;
}

TEST(CharacterCutPictureTest, BothCharactersCutAndOpened) {
    for (const BodyType type : {BodyType::Male, BodyType::Female}) {
        const char* who = type == BodyType::Male ? "man" : "woman";
        test::CharacterStage stage(320, 320);
        ASSERT_TRUE(stage.Ready());
        CharacterBody c = CharacterBody::Make(type);
        const auto model = MakeCharacter(type);
        // Body first, then head, the order in which the rebuilt and bisected meshes come, so index
        // i picks the materials for mesh i throughout.
        const std::vector<std::shared_ptr<eng::Material>>* mats[] = {&model->bodyMaterials, &model->headMaterials};
        const eng::Mat4 identity(1.0f);

        // All three cuts go into one state, so a single rebuilt body carries the arm, leg and neck
        // stumps.
        DismemberState stumps;
        ASSERT_TRUE(stumps.ApplyCut(Bone::ForearmL, 0.5f, eng::k_Up, false));
        ASSERT_TRUE(stumps.ApplyCut(Bone::ThighR, 0.4f, eng::Normalized(eng::Vec3(0.3f, 1.0f, 0.4f)), false));
        ASSERT_TRUE(stumps.ApplyCut(Bone::Neck, 0.55f, eng::Normalized(eng::Vec3(0.0f, 1.0f, 0.5f)), false));
        const auto stumpMeshes = RebuildMeshes(c.View(), stumps);
        for (size_t i = 0; i < stumpMeshes.size(); ++i)
            Place(stumpMeshes[i], CutMaterials(*mats[i]), {0.0f, 0.0f, 0.0f});

        const CutFrame face = PlaneOf(c.View(), stumps.leftArm);
        // A frame with its origin on the cut and its forward axis against the cut's normal. Its
        // inverse brings the severed forearm into that frame, so the cut face lies at the origin
        // and Place puts it exactly where the "piece" camera aims.
        const eng::Mat4 root = glm::translate(identity, face.point) * glm::mat4_cast(eng::LookRotation(-face.normal));
        const auto piece = SeveredPieceMeshes(c.View(), stumps.leftArm, c.RestSkin(), glm::inverse(root));
        ASSERT_FALSE(piece.empty());
        Place(piece[0], CutMaterials(*mats[0]), {3.0f, 1.0f, 0.0f});

        const BisectResult cut = BuildBisected(c.View(), DismemberState{}, TorsoCut{Bone::Chest, 0.05f});
        ASSERT_TRUE(cut.Ok());
        // Starts from the rest pose; only bones of the upper half are replaced below, so the lower
        // half stays standing.
        std::vector<eng::Mat4> apart = c.RestSkin();
        const eng::Vec3 pivot = c.OnBone(Bone::Chest, 0.05f);
        // Read from the last factor to the first: the cut moves to the origin, tilts by 25 degrees
        // about x, then returns with 0.14 up and 0.06 back added. Without the first step the upper
        // half would swing about the scene's origin instead of the cut.
        const eng::Mat4 lift = glm::translate(identity, pivot + eng::Vec3(0.0f, 0.14f, -0.06f)) *
                               glm::rotate(identity, glm::radians(-25.0f), eng::Vec3(1.0f, 0.0f, 0.0f)) *
                               glm::translate(identity, -pivot);
        for (size_t i = 0; i < apart.size(); ++i)
            if (!SeveredMesh::IsLowerBone(c.layout.GameBone(static_cast<int>(i)))) apart[i] = lift;
        for (size_t i = 0; i < cut.meshes.size(); ++i)
            if (cut.meshes[i]) Place(Posed(*cut.meshes[i], apart), CutMaterials(*mats[i]), {6.0f, 0.0f, 0.0f});

        const eng::Vec3 front = c.OnBone(Bone::Chest, 0.08f, eng::Vec3(0.03f, 0.0f, 0.2f));
        // The hole is added only after the stumps and the bisected body are built, so those keep
        // closed chests. It stays on the body for the low neck cut further down.
        c.holes.push_back(*MakeSkinHole(c.View(), front, eng::Vec3(1.0f, 0.5f, 0.0f), 0.16f, 0.05f));
        const auto opened = RebuildMeshes(c.View(), DismemberState{});
        for (size_t i = 0; i < opened.size(); ++i) Place(opened[i], CutMaterials(*mats[i]), {9.0f, 0.0f, 0.0f});
        AnatomyConfig anatomy;
        anatomy.ResetToDefaults(c.cfg);
        // These meshes are built in the space of their bone, so each is posed below by that bone's
        // bind matrix alone, passed as a span of one, and lands inside the opened body at x = 9.
        const auto inside = AnatomyMeshes::BuildMeshes(c.cfg, anatomy, TrunkFit::Default());
        const std::vector<std::shared_ptr<eng::Material>> insideMats = {
            Lit({0.9f, 0.86f, 0.76f, 1.0f}), Lit({0.5f, 0.08f, 0.1f, 1.0f}), Lit({0.75f, 0.45f, 0.42f, 1.0f})};
        for (size_t b = 0; b < inside.size(); ++b)
            if (inside[b]) Place(Posed(*inside[b], std::span(&c.bindWorld[b], 1)), insideMats, {9.0f, 0.0f, 0.0f});

        // Low on the neck and leaning to one side, where the chest's skin stands above the plane.
        DismemberState lowNeck;
        const eng::Vec3 sideways = eng::Normalized(eng::Vec3(0.55f, 1.0f, 0.15f));
        ASSERT_TRUE(lowNeck.ApplyCut(Bone::Neck, 0.2f, sideways, false));
        const auto lowMeshes = RebuildMeshes(c.View(), lowNeck);
        for (size_t i = 0; i < lowMeshes.size(); ++i) Place(lowMeshes[i], CutMaterials(*mats[i]), {12.0f, 0.0f, 0.0f});

        struct Shot {
            const char* name;
            eng::Vec3 from, at;
            float fov;
            int flesh;  // pixels of raw flesh the shot must show at least
        };
        // The camera targets repeat the fractions of the cuts above: 0.55 and 0.2 along the neck
        // and 0.4 along the thigh. If a cut moves, its target must move too, or the shot misses
        // the stump.
        const eng::Vec3 neck = c.OnBone(Bone::Neck, 0.55f * c.cfg.neckLength);
        const eng::Vec3 wrist = face.point;
        const eng::Vec3 knee = c.OnBone(Bone::ThighR, 0.4f * c.cfg.thighLength);
        const eng::Vec3 lowNeckAt = c.OnBone(Bone::Neck, 0.2f * c.cfg.neckLength) + eng::Vec3(12.0f, 0.0f, 0.0f);
        // Neck stumps are seen from above and the forearm and thigh from below, as that is where
        // their cut faces point. The whole figure in "stumps" shows its cuts small, so it asks for
        // 40 pixels where the close shots ask for 150.
        const Shot shots[] = {
            {"stumps", {0.9f, 1.5f, 2.6f}, {0.0f, 0.95f, 0.0f}, 40.0f, 40},
            {"neck_stump", neck + eng::Vec3(0.0f, 0.3f, 0.22f), neck, 35.0f, 150},
            {"forearm_stump", wrist + eng::Vec3(-0.2f, -0.25f, 0.15f), wrist, 35.0f, 150},
            {"thigh_stump", knee + eng::Vec3(0.15f, -0.3f, 0.3f), knee, 40.0f, 150},
            {"piece", {3.0f, 1.0f, 0.35f}, {3.0f, 1.0f, 0.0f}, 35.0f, 150},
            {"bisected", {6.6f, 1.45f, 1.4f}, {6.0f, 1.1f, 0.0f}, 40.0f, 150},
            {"opened", front + eng::Vec3(9.05f, 0.02f, 0.45f), front + eng::Vec3(9.0f, 0.0f, 0.0f), 35.0f, 150},
            {"low_neck_stump", lowNeckAt + eng::Vec3(0.2f, 0.14f, 0.08f), lowNeckAt, 40.0f, 150},
        };
        for (const Shot& s : shots) {
            stage.Look(s.from, s.at, s.fov);
            // The name begins with the character, so the woman's pictures do not take the names of
            // the man's.
            const std::string name = std::string(who) + "_cut_" + s.name;
            const eng::Image image = stage.Shoot(name);
            EXPECT_GT(FleshPixels(image), s.flesh) << name << " shows no cut flesh";
        }
    }
}

}  // namespace
}  // namespace qm
