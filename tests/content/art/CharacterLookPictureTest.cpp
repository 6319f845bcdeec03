// The generated characters in the body's own textures, with wounds laid on their skin the way the
// skinned body lays them: a gash down a cheek, a bruise on the brow and a streak of blood below
// the gash. Set QM_TEST_PICTURES to keep the pictures.

#include <gtest/gtest.h>

#include <algorithm>

#include "content/art/BodyMaterials.h"
#include "content/characters/Characters.h"
#include "engine/render/Material.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/body/wounds/WoundDecal.h"
#include "support/CharacterStage.h"
#include "support/DecodedCharacter.h"

namespace qm {
namespace {

using eng::Vec3;

// Sixteen game bones and the extra skin bones, standing where the character was bound.
std::vector<eng::Transform*> RestBones(const CharacterModel& model) {
    std::vector<eng::Transform*> bones;
    for (const eng::Mat4& bind : model.body->BindPoses()) {
        eng::GameObject& bone = eng::GameObject::Create("Bone");
        const eng::Mat4 rest = glm::inverse(bind);
        bone.GetTransform().SetPosition(eng::Vec3(rest[3]));
        bone.GetTransform().SetRotation(eng::Quat(glm::quat_cast(eng::Mat3(rest))));
        bones.push_back(&bone.GetTransform());
    }
    return bones;
}

// The skin slot in the textured skin, tinted to the character's tone. On the body the shirt (the
// second slot) becomes linen of its dye and the belt and boots (the fourth) leather.
std::vector<std::shared_ptr<eng::Material>> Dressed(const std::vector<std::shared_ptr<eng::Material>>& authored,
                                                    int skinSub, const CharacterModel& model, bool body) {
    const BodyMaterials& m = BodyMaterials::Get();
    std::vector<std::shared_ptr<eng::Material>> out = authored;
    auto skin = std::make_shared<eng::Material>(*m.skin);
    // The skin picture is already skin-coloured: the tone only leans it.
    const eng::Color tone = model.skinTone;
    skin->SetColor("_BaseColor", {std::min(1.0f, tone.r / 0.86f), std::min(1.0f, tone.g / 0.68f),
                                  std::min(1.0f, tone.b / 0.58f), 1.0f});
    out[static_cast<size_t>(skinSub)] = skin;
    if (body && out.size() >= 4) {
        const eng::Color dye = out[1]->GetColor("_BaseColor");
        auto shirt = std::make_shared<eng::Material>(*m.linen);
        shirt->SetColor("_BaseColor", {dye.r / 0.78f, dye.g / 0.74f, dye.b / 0.64f, 1.0f});
        out[1] = shirt;
        out[3] = m.leather;
    }
    return out;
}

TEST(CharacterLookPictureTest, WoundsLieOnTheCharactersSkin) {
    test::CharacterStage stage(400, 400);
    ASSERT_TRUE(stage.Ready());
    const std::shared_ptr<CharacterModel> model = MakeCharacter(BodyType::Male);
    ASSERT_TRUE(model && model->head);
    const std::vector<eng::Transform*> bones = RestBones(*model);
    for (int part = 0; part < 2; ++part) {
        eng::GameObject& object = eng::GameObject::Create(part == 0 ? "Body" : "Head");
        auto& smr = object.AddComponent<eng::SkinnedMeshRenderer>();
        smr.SetSharedMesh(part == 0 ? model->body : model->head);
        smr.SetMaterials(part == 0 ? Dressed(model->bodyMaterials, model->bodySkinSubmesh, *model, true)
                                   : Dressed(model->headMaterials, model->headSkinSubmesh, *model, false));
        smr.SetBones(bones);
        smr.SetRootBone(bones[0]);
        smr.SetLocalBounds({eng::Vec3(0.0f), eng::Vec3(1.2f, 1.3f, 1.2f)});
    }

    const test::DecodedCharacter decoded(*model);
    const SkinBodyView view = decoded.View();
    eng::Transform& head = *bones[static_cast<size_t>(Bone::Head)];
    const auto lay = [&](Vec3 headLocal, Vec3 along, float length, float width, float kind, eng::Vec4 gash) {
        const Vec3 at = head.TransformPoint(headLocal);
        auto patch = SurfacePatchMesh(view, Bone::Head, at, head.TransformDirection(along), length, width);
        EXPECT_TRUE(patch) << kind;
        if (!patch) return;
        WoundDecal& decal = WoundDecal::Create(head, std::move(patch), BodyMaterials::Get().wound, kind, gash, 0.01f);
        decal.Apply(1.0f);
        decal.SetEnabled(false);
    };
    // The character's left cheek is at -x of the head.
    lay({-0.045f, -0.03f, 0.07f}, eng::Normalized(Vec3(0.3f, -1.0f, 0.1f)), 0.05f, 0.024f, WoundKind::Gash,
        {0.2f, 0.16f, 0.4f, 0.6f});
    lay({0.02f, 0.06f, 0.085f}, eng::k_Right, 0.045f, 0.035f, WoundKind::Bruise, eng::Vec4(0.0f));
    lay({-0.04f, -0.07f, 0.06f}, -eng::k_Up, 0.05f, 0.014f, WoundKind::Streak, eng::Vec4(0.0f));

    const Vec3 face = head.TransformPoint({0.0f, 0.0f, 0.05f});
    stage.Look(face + Vec3(-0.12f, 0.02f, 0.42f), face, 32.0f);
    const eng::Image close = stage.Shoot("character_wounded_face");
    // Blood red where the wounds are: the face alone has none so deep.
    int blood = 0;
    for (int y = 0; y < 400; ++y) {
        for (int x = 0; x < 400; ++x) {
            const eng::Color32 c = close.At(x, y);
            if (c.r > 70 && c.r > 3 * c.g && c.r > 3 * c.b) ++blood;
        }
    }
    EXPECT_GT(blood, 150);
    stage.Look({0.0f, 1.0f, 3.2f}, {0.0f, 0.92f, 0.0f}, 38.0f);
    stage.Shoot("character_textured");
}

}  // namespace
}  // namespace qm
