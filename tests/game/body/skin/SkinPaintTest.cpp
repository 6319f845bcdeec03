// Painted bodies: which materials paint stands in for, and a character's body whose plain slots
// share one painted material while its meshes (intact, cut and severed) carry each slot's colour
// and smoothness on the vertices of that slot.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "content/characters/Characters.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "engine/render/Texture.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "game/body/skin/SkinPaint.h"
#include "game/body/skin/SkinnedBody.h"

namespace qm {
namespace {

// Each test starts and ends with a reset process state, because the bodies are built from scene
// objects and materials.
class SkinPaintTest : public ::testing::Test {
protected:
    void SetUp() override { eng::ResetProcessState(); }
    void TearDown() override { eng::ResetProcessState(); }

    // Gives the body one object per game bone, all directly under the root, because these tests
    // look at meshes and materials and not at a pose.
    std::unique_ptr<SkinnedBody> Make(const std::shared_ptr<CharacterModel>& model) {
        eng::GameObject& root = eng::GameObject::Create("Avatar");
        SkinnedBody::GameBones bones{};
        for (int b = 0; b < k_BoneCount; ++b)
            bones[static_cast<size_t>(b)] = &eng::GameObject::Create("Bone", &root.GetTransform());
        return std::make_unique<SkinnedBody>(model, AvatarConfig(), &root.GetTransform(), bones, nullptr, nullptr, 0);
    }
};

// Every vertex of each source submesh wears that submesh's paint.
void ExpectPainted(const eng::Mesh& mesh, const std::vector<eng::Color32>& paint) {
    // The sizes must match before the loop reads colours by vertex index. A failed ASSERT leaves
    // only this helper, so the calling test goes on.
    ASSERT_EQ(mesh.Colors().size(), static_cast<size_t>(mesh.VertexCount())) << mesh.Name();
    // A mesh can have more submeshes than there are paints, or fewer, so the loop stops at the
    // smaller count and leaves extra submeshes unchecked.
    for (size_t s = 0; s < paint.size() && s < static_cast<size_t>(mesh.SubMeshCount()); ++s) {
        for (const uint32_t i : mesh.GetSubMesh(static_cast<int>(s)).indices) {
            ASSERT_EQ(mesh.Colors()[i], paint[s]) << mesh.Name() << " submesh " << s << " vertex " << i;
        }
    }
}

TEST_F(SkinPaintTest, OnlyAPlainLitColourAndSmoothnessArePainted) {
    struct Case {
        const char* name;
        const char* shader;
        std::function<void(eng::Material&)> set;
        std::optional<eng::Color32> paint;
    };
    // The paint holds the base colour in red, green and blue and the smoothness in alpha, each
    // scaled to 255 and rounded: 0.5 becomes 128 and 0.8 becomes 204. Whatever these four bytes
    // cannot carry, such as a texture, an emission or another render state, must give no paint, so
    // that the slot keeps its own material.
    const Case cases[] = {
        {"colour and smoothness", "Lit",
         [](eng::Material& m) {
             m.SetColor("_BaseColor", {1.0f, 0.5f, 0.0f, 1.0f});
             m.SetFloat("_Smoothness", 0.8f);
         },
         eng::Color32{255, 128, 0, 204}},
        {"the shader's own values", "Lit", [](eng::Material&) {}, eng::Color32{255, 255, 255, 77}},
        {"an emission", "Lit",
         [](eng::Material& m) {
             m.SetColor("_EmissionColor", {1.0f, 0.0f, 0.0f, 1.0f});
         },
         std::nullopt},
        {"a texture", "Lit", [](eng::Material& m) { m.SetTexture("_BaseMap", eng::Texture2D::Create(2, 2)); },
         std::nullopt},
        {"blended", "Lit", [](eng::Material& m) { m.SetBlend(eng::BlendMode::Alpha); }, std::nullopt},
        {"both faces", "Lit", [](eng::Material& m) { m.SetCull(eng::CullMode::Off); }, std::nullopt},
        {"a queue of its own", "Lit", [](eng::Material& m) { m.SetRenderQueue(eng::k_QueueGeometry + 1); },
         std::nullopt},
        {"another shader", "Unlit", [](eng::Material&) {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new material for each case keeps one case's settings out of the next.
        auto material = eng::Material::Create(c.shader);
        c.set(*material);
        EXPECT_EQ(PaintOf(*material), c.paint);
    }
}

TEST_F(SkinPaintTest, ABodyDrawsItsPlainSlotsWithOneMaterialAndItsColoursOnTheVertices) {
    const std::shared_ptr<CharacterModel> model = MakeCharacter(BodyType::Male);
    std::unique_ptr<SkinnedBody> body = Make(model);
    // A second body from the same model, needed to show that the painted mesh is shared and not
    // built per body.
    std::unique_ptr<SkinnedBody> other = Make(model);
    ASSERT_EQ(body->Parts().size(), 2u);
    // The order has to match the body's parts, the body first and then the head.
    const std::vector<std::shared_ptr<eng::Material>>* own[] = {&model->bodyMaterials, &model->headMaterials};
    for (size_t p = 0; p < body->Parts().size(); ++p) {
        const SkinPart& part = body->Parts()[p];
        SCOPED_TRACE(part.name);
        ASSERT_EQ(part.paint.size(), own[p]->size());
        for (size_t s = 0; s < own[p]->size(); ++s) {
            // An optional without a value never equals a colour, so this also requires each slot
            // of this character to be paintable.
            EXPECT_EQ(part.paint[s], PaintOf(*(*own[p])[s]));
            // The list keeps one entry per slot although all of them point to the same material,
            // so slot numbers still fit the submeshes.
            EXPECT_EQ(part.mats[s], part.mats[0]) << "slot " << s;
        }
        EXPECT_EQ(part.mats[0]->GetShader()->Name(), "LitPainted");
        ExpectPainted(*part.intact, part.paint);
        EXPECT_EQ(part.intact, other->Parts()[p].intact) << "bodies of one character share the painted mesh";
        EXPECT_EQ(body->Renderers()[p]->Materials(), part.mats);
    }
    // The colours belong to a separate painted mesh. Writing them into the model's own mesh would
    // change data that all its bodies use.
    EXPECT_TRUE(model->body->Colors().empty()) << "the character's own mesh is left alone";

    DismemberState state;
    // Cuts the left forearm at 0.5, which makes ApplyState generate a new mesh for the body part.
    state.Set(LimbChain::LeftArm, LimbCut::Make(Bone::ForearmL, 0.5f, eng::k_Up, false));
    body->ApplyState(state);
    const SkinPart& cut = body->Parts()[0];
    ASSERT_TRUE(cut.generated);
    // Cutting builds new vertices, and these must take the colour of the slot they came from, or
    // the limb would change colour at the moment of the cut.
    ExpectPainted(*cut.generated, cut.paint);
    // Built from the same stored cut as the stump, so both sides of the wound are checked against
    // one list of paints.
    const SeveredPieceResult piece = body->CreateSeveredPiece(state.Get(LimbChain::LeftArm));
    ASSERT_NE(piece.root, nullptr);
    const std::vector<eng::MeshFilter*> filters = piece.root->GetComponentsInChildren<eng::MeshFilter>(true);
    ASSERT_FALSE(filters.empty());
    ExpectPainted(*filters.front()->GetMesh(), cut.paint);
}

}  // namespace
}  // namespace qm
