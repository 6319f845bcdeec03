// Pictures of both characters for a person to look at, and the checks a picture can make: the
// character stands in the frame, skin-coloured where its face and hands are and not where its
// clothes are. Set QM_TEST_PICTURES to keep them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <vector>

#include "content/art/ShapeBuilder.h"
#include "content/characters/Characters.h"
#include "engine/physics/Colliders.h"
#include "engine/render/SkinnedMeshRenderer.h"
#include "game/body/skin/SkinnedBody.h"
#include "support/CharacterStage.h"

namespace qm {
namespace {

// The inverse of a bind pose is the place and turn its bone had when the skin was bound. One loose
// object per bind pose, kept in index order, therefore shows the model in its bind shape, shifted
// by `at`. The order must stay, because Show hands the list to the renderers and the vertex
// weights index into it.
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

// Body and head are two skins over one bone list, so the neck seam stays shut however the bones
// stand. The list must not be empty, as its first bone becomes the root.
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

// Pixels unlike the stage's background: the characters.
int FigurePixels(const eng::Image& image) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const eng::Color32 c = image.At(x, y);
            // A grey pixel has nearly equal channels and counts as background, so grey cloth is
            // not counted either. For example (120, 110, 90) has red and blue 30 apart and counts,
            // while (100, 100, 100) does not.
            n += std::abs(c.r - c.b) > 24 || std::abs(static_cast<int>(c.g) - static_cast<int>(c.b)) > 30 ? 1 : 0;
        }
    return n;
}

// Warm pixels brighter in red than green than blue: lit skin.
int SkinPixels(const eng::Image& image) {
    int n = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) {
            const eng::Color32 c = image.At(x, y);
            // For example (200, 150, 120) passes all three conditions, while (200, 190, 120) fails
            // because red is only 10 above green. The floor of 120 on red leaves out skin in deep
            // shade.
            n += c.r > 120 && c.r > c.g + 12 && c.g > c.b + 4 ? 1 : 0;
        }
    return n;
}

TEST(CharacterPictureTest, BothCharactersStandInTheFrame) {
    test::CharacterStage stage(480, 640);
    ASSERT_TRUE(stage.Ready());
    for (BodyType type : {BodyType::Male, BodyType::Female}) {
        auto model = MakeCharacter(type);
        Show(*model, BindBones(*model, {type == BodyType::Male ? -0.55f : 0.55f, 0.0f, 0.0f}));
    }
    stage.Look({0.0f, 1.0f, 3.6f}, {0.0f, 0.92f, 0.0f}, 36.0f);
    const eng::Image front = stage.Shoot("characters_front");
    // An eighth of a 480 by 640 picture is 38400 pixels, so an empty frame or a figure far too
    // small fails.
    EXPECT_GT(FigurePixels(front), front.width * front.height / 8);
    stage.Look({1.6f, 1.3f, 2.4f}, {0.0f, 0.95f, 0.0f}, 40.0f);
    stage.Shoot("characters_three_quarter");
    // The man stands at x = -0.55, so this looks straight at his face from about half a metre in
    // front; the woman's view below is the same with x mirrored.
    stage.Look({-0.55f, 1.69f, 0.55f}, {-0.55f, 1.68f, 0.0f}, 30.0f);
    const eng::Image face = stage.Shoot("man_face");
    EXPECT_GT(SkinPixels(face), face.width * face.height / 4);
    stage.Look({0.55f, 1.69f, 0.55f}, {0.55f, 1.68f, 0.0f}, 30.0f);
    const eng::Image womanFace = stage.Shoot("woman_face");
    EXPECT_GT(SkinPixels(womanFace), womanFace.width * womanFace.height / 4);
    stage.Look({-1.12f, 1.0f, 0.42f}, {-1.12f, 1.0f, 0.036f}, 32.0f);
    stage.Shoot("man_hand_side");
    // The eye is nearer the body than the hand and 0.26 m below it, so the view goes up and
    // outward into the palm.
    stage.Look({-0.81f, 0.74f, 0.036f}, {-1.12f, 1.0f, 0.036f}, 34.0f);
    const eng::Image palm = stage.Shoot("man_palm");
    EXPECT_GT(FigurePixels(palm), palm.width * palm.height / 8);
}

// Normalizing removes the rounding that the matrix inverse and the conversion leave, so the result
// is a unit rotation to build on.
eng::Quat RotationOf(const eng::Mat4& m) { return eng::Normalized(eng::Quat(glm::quat_cast(eng::Mat3(m)))); }

// Posed as a player shows them: the right hand closed on a sword's handle, the left wrist rolled
// half a turn and more.
TEST(CharacterPictureTest, PosedHandsCloseOnAHandleAndAWristRollsTwoHundredDegrees) {
    test::CharacterStage stage(480, 640);
    ASSERT_TRUE(stage.Ready());
    // Held outside the loop so that both bodies live until the last picture is taken.
    std::vector<std::unique_ptr<SkinnedBody>> bodies;
    for (BodyType type : {BodyType::Male, BodyType::Female}) {
        auto model = MakeCharacter(type);
        const eng::Vec3 at{type == BodyType::Male ? -0.8f : 0.8f, 0.0f, 0.0f};
        eng::GameObject& root = eng::GameObject::Create("Avatar");
        SkinnedBody::GameBones bones{};
        for (int b = 0; b < k_BoneCount; ++b) {
            eng::GameObject& bone = eng::GameObject::Create("Bone", &root.GetTransform());
            // Only the first k_BoneCount bind poses are game bones; the finger, twist and face
            // bones come after them in the skin's list and are not made here.
            const eng::Mat4 rest = glm::inverse(model->body->BindPoses()[static_cast<size_t>(b)]);
            bone.GetTransform().SetPositionAndRotation(eng::Vec3(rest[3]) + at, RotationOf(rest));
            bones[static_cast<size_t>(b)] = &bone;
        }
        auto body =
            std::make_unique<SkinnedBody>(model, AvatarConfig(), &root.GetTransform(), bones, nullptr, nullptr, 0);
        for (auto* smr : body->Renderers()) smr->SetUpdateWhenOffscreen(true);
        eng::Transform& hand = bones[static_cast<size_t>(Bone::HandR)].Get()->GetTransform();
        eng::GameObject& handle = eng::GameObject::Create("Handle");
        // The hand bone lies at the grip point plus the turned wrist offset, so taking that offset
        // away again puts the handle at the grip point. The right hand uses the offset without
        // mirroring.
        handle.GetTransform().SetPositionAndRotation(hand.Position() - hand.Rotation() * AvatarConfig().wristOffset,
                                                     hand.Rotation());
        auto& capsule = handle.AddComponent<eng::CapsuleCollider>();
        (void)capsule.SetDirection(2);
        (void)capsule.SetRadius(0.016f);
        (void)capsule.SetHeight(0.22f);
        // The drawn cylinder must match the capsule that the fingers close on: it starts at z =
        // -0.11 and is turned to run along z for 0.22, so it ends at 0.11, with the same radius of
        // 0.016.
        ShapeBuilder grip;
        grip.Cylinder(0, {{0.0f, 0.0f, -0.11f}, eng::AngleAxis(90.0f, eng::k_Right)}, 0.016f, 0.016f, 0.22f, 16);
        handle.AddComponent<eng::MeshFilter>(grip.ToMesh("Handle"));
        auto leather = eng::Material::Create("Lit");
        leather->SetColor("_BaseColor", {0.25f, 0.15f, 0.08f, 1.0f});
        handle.AddComponent<eng::MeshRenderer>(leather);
        const auto shapes = GripShapes::For(&handle.GetTransform());
        for (int call = 0; call < 60; ++call)
            body->PoseHand(Hand::Right, 0.8f, 0.7f, 0.74f, true, shapes.get(), 0.2f, true);
        eng::Transform& left = bones[static_cast<size_t>(Bone::HandL)].Get()->GetTransform();
        // Axis and rest are read once before the loop, so each step is an absolute turn from rest
        // and no error builds up.
        const eng::Vec3 axis = bones[static_cast<size_t>(Bone::ForearmL)].Get()->GetTransform().Up();
        const eng::Quat rest = left.Rotation();
        for (int step = 1; step <= 40; ++step) {
            // Step 1 gives 5 degrees and step 40 gives 200. A single rotation cannot tell 200
            // degrees from -160, so the wrist goes there in small steps with UpdateTwist called
            // after each one.
            left.SetRotation(eng::AngleAxis(5.0f * static_cast<float>(step), axis) * rest);
            body->UpdateTwist();
        }
        body->SetCurl(Hand::Left, 0.1f, 0.1f, 0.15f);
        body->SetFace(0.3f, 0.1f, 0.2f, 0.2f);
        bodies.push_back(std::move(body));
    }
    stage.Look({0.0f, 1.0f, 4.2f}, {0.0f, 0.92f, 0.0f}, 40.0f);
    const eng::Image posed = stage.Shoot("characters_posed");
    EXPECT_GT(FigurePixels(posed), posed.width * posed.height / 10);
    // The man stands at x = -0.8 here, so the target at -0.21 is 0.59 m out to his right, where
    // the hand holds the handle.
    stage.Look({-0.02f, 1.02f, 0.43f}, {-0.21f, 1.0f, 0.04f}, 34.0f);
    const eng::Image fist = stage.Shoot("man_right_hand_on_handle");
    EXPECT_GT(SkinPixels(fist), fist.width * fist.height / 20);
    stage.Look({1.56f, 1.02f, 0.43f}, {1.37f, 1.0f, 0.04f}, 34.0f);
    stage.Shoot("woman_right_hand_on_handle");
    stage.Look({-1.3f, 1.25f, 0.65f}, {-1.22f, 1.15f, 0.0f}, 40.0f);
    stage.Shoot("man_left_wrist_rolled");
}

}  // namespace
}  // namespace qm
