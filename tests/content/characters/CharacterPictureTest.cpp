// Pictures of both characters for a person to look at, and the checks a picture can make: the
// character stands in the frame, skin-coloured where its face and hands are and not where its
// clothes are. Set QM_TEST_PICTURES to keep them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "content/characters/Characters.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "support/CharacterStage.h"

namespace qm {
namespace {

std::vector<eng::Transform*> BindBones(const CharacterModel& model, eng::Vec3 at) {
    std::vector<eng::Transform*> bones;
    for (const eng::Mat4& bind : model.body->BindPoses()) {
        eng::GameObject& bone = eng::GameObject::Create("Bone");
        const eng::Mat4 rest = glm::inverse(bind);
        bone.GetTransform().SetPosition(eng::Vec3(rest[3]) + at);
        bone.GetTransform().SetRotation(eng::Quat(glm::quat_cast(eng::Mat3(rest))));
        bones.push_back(&bone.GetTransform());
    }
    return bones;
}

void Show(const CharacterModel& model, const std::vector<eng::Transform*>& bones) {
    for (int part = 0; part < 2; ++part) {
        eng::GameObject& object = eng::GameObject::Create(part == 0 ? "Body" : "Head");
        auto& smr = object.AddComponent<eng::SkinnedMeshRenderer>();
        smr.SetSharedMesh(part == 0 ? model.body : model.head);
        smr.SetMaterials(part == 0 ? model.bodyMaterials : model.headMaterials);
        smr.SetBones(bones);
        smr.SetRootBone(bones[0]);
        smr.SetLocalBounds({eng::Vec3(0.0f), eng::Vec3(1.2f, 1.3f, 1.2f)});
    }
}

TEST(CharacterPictureTest, BothCharactersStandInTheFrame) {
    test::CharacterStage stage(480, 640);
    ASSERT_TRUE(stage.Ready());
    for (BodyType type : {BodyType::Male, BodyType::Female}) {
        auto model = MakeCharacter(type);
        Show(*model, BindBones(*model, {type == BodyType::Male ? -0.55f : 0.55f, 0.0f, 0.0f}));
    }
    stage.Look({0.0f, 1.0f, 3.6f}, {0.0f, 0.92f, 0.0f}, 36.0f);
    stage.Shoot("characters_front");
    stage.Look({1.6f, 1.3f, 2.4f}, {0.0f, 0.95f, 0.0f}, 40.0f);
    stage.Shoot("characters_three_quarter");
    stage.Look({-0.55f, 1.69f, 0.55f}, {-0.55f, 1.68f, 0.0f}, 30.0f);
    stage.Shoot("man_face");
    stage.Look({0.55f, 1.69f, 0.55f}, {0.55f, 1.68f, 0.0f}, 30.0f);
    stage.Shoot("woman_face");
    stage.Look({-1.12f, 1.0f, 0.42f}, {-1.12f, 1.0f, 0.036f}, 32.0f);
    stage.Shoot("man_hand_side");
    stage.Look({-0.81f, 0.74f, 0.036f}, {-1.12f, 1.0f, 0.036f}, 34.0f);
    stage.Shoot("man_palm");
}

}  // namespace
}  // namespace qm
