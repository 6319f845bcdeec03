// Wounds, treatment, cuts and entrails on a character as the game draws them, in daylight on a
// stone floor with the game's gore hub: a gash across the chest, a bandage and a tourniquet, a
// forearm hanging by its skin and the stump of a severed arm, and a belly that has spilled its
// bowel. Set QM_TEST_PICTURES to keep the pictures.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "../../engine/render/SavePicture.h"
#include "content/AvatarBody.h"
#include "content/characters/Characters.h"
#include "engine/scene/GameObject.h"
#include "game/body/mannequin/Mannequin.h"
#include "game/body/pose/BodySolver.h"
#include "game/body/wounds/WoundDecal.h"
#include "game/config/GameConfig.h"
#include "game/core/BodyTables.h"
#include "game/core/DismemberState.h"
#include "game/gore/Corpse.h"
#include "game/gore/GoreFX.h"
#include "game/gore/GorePiece.h"
#include "game/net/records/PlayerLifeState.h"
#include "game/player/AvatarView.h"
#include "game/server/rulings/CombatNames.h"
#include "support/GoreStage.h"
#include "support/PoseBuilder.h"

namespace qm {
namespace {

using eng::Vec3;

constexpr int k_Size = 400;  // px, square pictures

struct Mean {
    float r = 0.0f, g = 0.0f, b = 0.0f;
    float Brightest() const { return std::max({r, g, b}); }
    float Darkest() const { return std::min({r, g, b}); }
};

// The mean colour of the square of side 2 * half + 1 about a pixel.
Mean MeanAround(const eng::Image& image, eng::Vec2 at, int half) {
    Mean m;
    int n = 0;
    const int cx = static_cast<int>(at.x), cy = static_cast<int>(at.y);
    for (int y = std::max(0, cy - half); y <= std::min(image.height - 1, cy + half); ++y) {
        for (int x = std::max(0, cx - half); x <= std::min(image.width - 1, cx + half); ++x) {
            const eng::Color32 c = image.At(x, y);
            m.r += c.r;
            m.g += c.g;
            m.b += c.b;
            ++n;
        }
    }
    if (n > 0) {
        m.r /= static_cast<float>(n);
        m.g /= static_cast<float>(n);
        m.b /= static_cast<float>(n);
    }
    return m;
}

// Pixels within `half` of a point (a square) whose colour passes the test.
template <class Test>
int CountAround(const eng::Image& image, eng::Vec2 at, int half, Test test) {
    int n = 0;
    const int cx = static_cast<int>(at.x), cy = static_cast<int>(at.y);
    for (int y = std::max(0, cy - half); y <= std::min(image.height - 1, cy + half); ++y) {
        for (int x = std::max(0, cx - half); x <= std::min(image.width - 1, cx + half); ++x) {
            if (test(image.At(x, y))) ++n;
        }
    }
    return n;
}

bool Bloody(eng::Color32 c) { return c.r > 80 && c.r > 2 * c.g + 10 && c.r > 2 * c.b + 10; }
// The pink of gut, lighter and less saturated than blood.
bool Gut(eng::Color32 c) { return c.r > 120 && c.g > 50 && c.r > c.g + 30 && c.b > 40; }

class WoundPictureTest : public test::GoreStage {
protected:
    void SetUp() override {
        GoreStage::SetUp();
        eng::RenderSettings::Current().msaaSamples = 4;
        Step(90);  // the decal budget fills
    }

    // A man standing at the origin facing +z, his hands where the pose puts them, as every peer
    // builds a player's body.
    AvatarView& Figure(Vec3 leftHand, Vec3 rightHand) {
        eng::GameObject& root = eng::GameObject::Create("Avatar");
        AvatarView& view = root.AddComponent<AvatarView>();
        for (size_t i = 0; i < AvatarView::k_BoneCount; ++i) {
            view.bones[i] =
                &eng::GameObject::Create(std::string(CombatNames::Of(static_cast<Bone>(i))), &root.GetTransform());
        }
        const AvatarConfig& cfg = GameConfig::Instance().avatar;
        test::PoseBuilder pose(cfg);
        pose.Standing({0.0f, 0.0f, 0.0f}, 0.0f).HandLocal(Hand::Left, leftHand).HandLocal(Hand::Right, rightHand);
        Skeleton skeleton;
        BodySolver::Solve(pose.Build(), cfg, skeleton);
        // Twice: the bones stood at the root before, and would seem to have flown from there.
        view.Apply(skeleton);
        view.Apply(skeleton);
        Mannequin& body = AddAvatarBody(view);
        // The characters are made once a process; one that began as a dedicated server has none.
        if (body.characters.empty()) body.characters = {MakeCharacter(BodyType::Male), MakeCharacter(BodyType::Female)};
        body.Build(cfg);
        EXPECT_TRUE(body.IsSkinned());
        view.SetOwnerView(false, false);
        return view;
    }

    // A camera at `from` looking at `at`; it stays, so that points can be found in its picture.
    eng::Camera& Eye(Vec3 from, Vec3 at, float fov = 30.0f) {
        eng::Camera& camera = MakeCamera(from, k_Size);
        camera.GetTransform().SetRotation(eng::LookRotation(at - from));
        camera.SetBackgroundColor({0.3f, 0.33f, 0.38f, 1.0f});
        camera.SetFieldOfView(fov);
        camera.SetClipPlanes(0.02f, 50.0f);
        camera.SetPostProcessing(true);
        return camera;
    }
    static eng::Image Shoot(eng::Camera& camera, const std::string& name) {
        const eng::Image image = Draw(camera);
        eng::test::SavePicture(image, name);
        return image;
    }
    // Where a world point lies in the camera's picture, in pixels from the top left.
    static eng::Vec2 PixelOf(const eng::Camera& camera, Vec3 p) {
        const eng::Vec4 clip = camera.ProjectionMatrix() * camera.ViewMatrix() * eng::Vec4(p, 1.0f);
        return {(clip.x / clip.w * 0.5f + 0.5f) * k_Size, (0.5f - clip.y / clip.w * 0.5f) * k_Size};
    }

    static int VolumeOf(Bone bone) {
        const auto& volumes = GameConfig::Instance().anatomy.volumes;
        for (size_t i = 0; i < volumes.size(); ++i) {
            if (volumes[i].bone == bone) return static_cast<int>(i);
        }
        return -1;
    }
};

TEST_F(WoundPictureTest, AGashAcrossTheChestShowsWhereItLanded) {
    AvatarView& view = Figure({-0.3f, 1.0f, 0.15f}, {0.3f, 1.0f, 0.15f});
    const eng::Transform& chest = *view.BoneTransform(Bone::Chest);
    const Vec3 at = chest.TransformPoint({0.02f, 0.1f, 0.13f});
    eng::Camera& eye = Eye(at + Vec3(0.1f, 0.05f, 0.75f), at);
    const int before = CountAround(Shoot(eye, "wound_chest_clean"), PixelOf(eye, at), 60, Bloody);
    view.Wound(ImpactType::Slash, VolumeOf(Bone::Chest), 0, at, chest.Forward(),
               eng::Normalized(chest.Right() - chest.Up() * 0.4f), 25.0f, 1.5f, chest.Up(), 3.0f);
    Step(45);
    const int after = CountAround(Shoot(eye, "wound_chest_gash"), PixelOf(eye, at), 60, Bloody);
    EXPECT_GT(after, before + 600);

    // The body turns and lifts its arms: the gash goes with the chest.
    const AvatarConfig& cfg = GameConfig::Instance().avatar;
    Skeleton moved;
    for (int frame = 1; frame <= 30; ++frame) {
        const float k = static_cast<float>(frame) / 30.0f;
        test::PoseBuilder pose(cfg);
        pose.Standing({0.05f * k, 0.0f, 0.0f}, 35.0f * k)
            .HandLocal(Hand::Left, {-0.3f - 0.2f * k, 1.0f + 0.5f * k, 0.15f + 0.2f * k})
            .HandLocal(Hand::Right, {0.3f + 0.1f * k, 1.0f + 0.6f * k, 0.15f + 0.3f * k});
        BodySolver::Solve(pose.Build(), cfg, moved);
        view.Apply(moved);
        Step(1);
    }
    const Vec3 now = chest.TransformPoint({0.02f, 0.1f, 0.13f});
    eng::Camera& follow = Eye(now + chest.Forward() * 0.75f + Vec3(0.0f, 0.05f, 0.0f), now);
    const int moving = CountAround(Shoot(follow, "wound_chest_gash_moved"), PixelOf(follow, now), 60, Bloody);
    EXPECT_GT(moving, before + 600);
}

TEST_F(WoundPictureTest, ABandageIsLinenAtOnceAndATourniquetALeatherStrap) {
    // Both arms a little forward, a cut on the left forearm and one on the right upper arm.
    AvatarView& view = Figure({-0.25f, 1.15f, 0.4f}, {0.25f, 1.15f, 0.4f});
    for (Bone bone : {Bone::ForearmL, Bone::UpperArmR}) {
        const eng::Transform& t = *view.BoneTransform(bone);
        const Vec3 at = t.TransformPoint({0.0f, 0.14f, 0.04f});
        view.Wound(ImpactType::Slash, VolumeOf(bone), 0, at, eng::Normalized(at - t.TransformPoint({0, 0.14f, 0})),
                   t.Up(), 18.0f, 1.2f, t.Forward(), 2.0f);
    }
    Step(60);
    view.Bandage(Bone::ForearmL, {0.0f, 0.14f, 0.04f}, false);
    view.Bandage(Bone::UpperArmR, {0.0f, 0.14f, 0.04f}, true);
    Step(1);  // the very next frame
    const Vec3 middle =
        0.5f * (view.BoneTransform(Bone::ForearmL)->Position() + view.BoneTransform(Bone::UpperArmR)->Position());
    const Vec3 from = middle + Vec3(0.0f, 0.25f, 0.9f);
    eng::Camera& eye = Eye(from, middle, 40.0f);
    const eng::Image image = Shoot(eye, "wound_bandage_tourniquet");
    // Of the two bands round each limb, the one facing the camera.
    const auto front = [&](Bone bone) {
        Vec3 best(0.0f);
        float nearest = 1e9f;
        for (const eng::Ref<WoundDecal>& ref : view.mannequin.Get()->Wounds()) {
            const WoundDecal* mark = ref.Get();
            if (mark == nullptr || mark->Kind() != WoundKind::Bandage || mark->bone != bone) continue;
            const Vec3 p = view.BoneTransform(bone)->TransformPoint(mark->localCenter);
            if (eng::Distance(p, from) < nearest) {
                nearest = eng::Distance(p, from);
                best = p;
            }
        }
        EXPECT_LT(nearest, 1e9f) << CombatNames::Of(bone);
        return best;
    };
    const Mean linen = MeanAround(image, PixelOf(eye, front(Bone::ForearmL)), 3);
    const Mean strap = MeanAround(image, PixelOf(eye, front(Bone::UpperArmR)), 2);
    // Pale linen, not yet soaked and not the skin it covers.
    EXPECT_GT(linen.Darkest(), 140.0f);
    EXPECT_LT(linen.Brightest() - linen.Darkest(), 60.0f);
    // A brown strap, darker than the linen and far from the red of blood.
    EXPECT_GT(strap.g, 0.45f * strap.r);
    EXPECT_GT(strap.r, strap.b + 10.0f);
    EXPECT_LT(strap.Brightest(), 0.75f * linen.Brightest());
}

TEST_F(WoundPictureTest, AForearmHangsByItsSkinAndAStumpShowsFleshAndBone) {
    // The left arm out to the side, the right reaching forward.
    AvatarView& view = Figure({-0.65f, 1.35f, 0.05f}, {0.3f, 1.25f, 0.5f});
    DismemberState cut;
    ASSERT_TRUE(cut.ApplyCut(Bone::ForearmL, 0.5f, {0.0f, 1.0f, 0.2f}, true));
    ASSERT_TRUE(cut.ApplyCut(Bone::UpperArmR, 0.55f, {0.1f, 1.0f, 0.0f}, false));
    view.ApplyDismember(DismemberState{}, cut, true, {0.0f, -1.0f, 2.0f});
    Step(180);
    eng::Camera& front = Eye({0.0f, 1.2f, 2.6f}, {0.0f, 1.0f, 0.0f}, 45.0f);
    Shoot(front, "wound_cuts_front");
    const Vec3 elbow = view.BoneTransform(Bone::ForearmL)->Position();
    eng::Camera& hang = Eye(elbow + Vec3(0.0f, 0.0f, 0.8f), elbow + Vec3(0.0f, -0.15f, 0.0f), 40.0f);
    Shoot(hang, "wound_hanging_forearm");
    eng::Camera& feet = Eye({0.4f, 0.6f, 1.2f}, {0.0f, 0.05f, 0.1f}, 50.0f);
    Shoot(feet, "wound_cuts_feet");
    for (GorePiece* piece : GorePiece::All()) {
        const Vec3 p = piece->GetTransform().Position();
        eng::Camera& look = Eye(p + Vec3(0.25f, 0.35f, 0.25f), p, 45.0f);
        Shoot(look, "wound_piece_" + piece->Object().Name());
    }

    // The stump's end, seen from where the arm was: raw flesh round the bone, lit, not a dark hole.
    const eng::Transform& upper = *view.BoneTransform(Bone::UpperArmR);
    const Vec3 stump =
        upper.TransformPoint({0.0f, 0.55f * GameConfig::Instance().avatar.BoneLength(Bone::UpperArmR), 0.0f});
    eng::Camera& end = Eye(stump + upper.Up() * 0.35f + Vec3(0.08f, 0.05f, 0.0f), stump, 35.0f);
    const eng::Image image = Shoot(end, "wound_stump_end");
    const Mean cap = MeanAround(image, PixelOf(end, stump + upper.Up() * 0.01f), 40);
    EXPECT_GT(cap.Brightest(), 70.0f);
    EXPECT_GT(cap.r, cap.b + 25.0f);
}

TEST_F(WoundPictureTest, SpilledEntrailsHangOutOfTheBelly) {
    AvatarView& view = Figure({-0.3f, 1.0f, 0.15f}, {0.3f, 1.0f, 0.15f});
    const eng::Transform& pelvis = *view.BoneTransform(Bone::Pelvis);
    const Vec3 at = pelvis.TransformPoint({0.0f, 0.08f, 0.12f});
    view.Wound(ImpactType::Slash, VolumeOf(Bone::Pelvis), static_cast<uint16_t>(Organs::Bit(OrganType::Intestines)), at,
               pelvis.Forward(), pelvis.Right(), 35.0f, 2.0f, pelvis.Up(), 8.0f);
    Step(90 * 6);  // every loop has come out
    eng::Camera& side = Eye(at + Vec3(0.9f, 0.0f, 0.9f), at + Vec3(0.0f, -0.15f, 0.0f), 40.0f);
    Shoot(side, "wound_entrails_side");
    eng::Camera& front = Eye(at + Vec3(0.0f, 0.1f, 1.1f), at + Vec3(0.0f, -0.15f, 0.0f), 40.0f);
    const eng::Image image = Shoot(front, "wound_entrails_front");
    // Gut hangs in front of the thighs, well below the cut.
    const eng::Vec2 below = PixelOf(front, at - eng::k_Up * 0.12f);
    EXPECT_GT(CountAround(image, below, 40, Gut), 400);

    // He dies of it: the bowel goes with the corpse to the floor.
    FatalWound wound;
    wound.bone = static_cast<uint8_t>(Bone::Pelvis);
    wound.point = at;
    wound.impulse = {0.0f, 0.0f, -40.0f};
    view.BeginRagdoll(wound, DismemberState{});
    view.SetDead(true);
    Step(90 * 4);
    const Corpse* corpse = view.CurrentCorpse();
    ASSERT_NE(corpse, nullptr);
    const Vec3 hips = corpse->bones[static_cast<size_t>(Bone::Pelvis)].Get()->GetTransform().Position();
    eng::Camera& above = Eye(hips + Vec3(0.5f, 1.1f, 0.6f), hips, 45.0f);
    const eng::Image fallen = Shoot(above, "wound_entrails_corpse");
    EXPECT_GT(CountAround(fallen, PixelOf(above, hips), 90, Gut), 400);
    // and none is left hanging in the air where he stood.
    eng::Camera& stood = Eye(at + Vec3(1.0f, 0.0f, 1.0f), at, 40.0f);
    EXPECT_LT(CountAround(Shoot(stood, "wound_entrails_where_he_stood"), PixelOf(stood, at), 50, Gut), 40);
}

TEST_F(WoundPictureTest, ACorpseKeepsItsPoolAndSinksAtTheEndOfItsLife) {
    AvatarView& view = Figure({-0.3f, 1.0f, 0.15f}, {0.3f, 1.0f, 0.15f});
    const eng::Transform& chest = *view.BoneTransform(Bone::Chest);
    const Vec3 at = chest.TransformPoint({0.02f, 0.1f, 0.13f});
    view.Wound(ImpactType::Slash, VolumeOf(Bone::Chest), 0, at, chest.Forward(), chest.Right(), 40.0f, 3.0f, chest.Up(),
               5.0f);
    FatalWound wound;
    wound.bone = static_cast<uint8_t>(Bone::Chest);
    wound.point = at;
    wound.impulse = {0.0f, 0.0f, -60.0f};
    view.BeginRagdoll(wound, DismemberState{});
    view.SetDead(true);
    eng::Camera& eye = Eye({1.6f, 1.6f, 1.6f}, {0.0f, 0.1f, -0.4f}, 50.0f);
    Step(90 * 10);
    Shoot(eye, "corpse_10s");
    Step(90 * 64);  // a second before its life ends
    Corpse* corpse = view.CurrentCorpse();
    ASSERT_NE(corpse, nullptr);
    const eng::Vec2 hips =
        PixelOf(eye, corpse->bones[static_cast<size_t>(Bone::Pelvis)].Get()->GetTransform().Position());
    const eng::Image resting = Shoot(eye, "corpse_74s");
    Step(90 * 3);
    const eng::Image sunk = Shoot(eye, "corpse_77s");
    const auto dark = [](eng::Color32 c) { return std::max({c.r, c.g, c.b}) < 70; };
    const auto red = [](eng::Color32 c) { return c.r > c.g + 30 && c.r > c.b + 30; };
    // The hips' dark trousers lay there until the corpse sank out of sight; the pool it bled, fed by
    // no stream left behind where the body stood, lies on.
    const int lying = CountAround(resting, hips, 30, dark);
    EXPECT_GT(lying, 600);
    EXPECT_LT(CountAround(sunk, hips, 30, dark), lying / 2);
    EXPECT_GT(CountAround(sunk, hips, 60, red), 4000);
}

TEST_F(WoundPictureTest, EveryStumpShowsRawFleshWhicheverWayItFaces) {
    AvatarView& view = Figure({-0.3f, 1.0f, 0.15f}, {0.3f, 1.0f, 0.15f});
    const struct {
        Bone bone;
        Vec3 eye;  // m from the cut
        const char* name;
    } stumps[] = {
        {Bone::Neck, {0.0f, 0.45f, 0.35f}, "stump_neck"},         // facing up, toward the sun
        {Bone::ForearmR, {0.3f, -0.3f, 0.45f}, "stump_forearm"},  // facing down, in its own shade
        {Bone::ShinL, {-0.1f, -0.25f, 0.2f}, "stump_shin"},       // facing the floor
    };
    DismemberState cut;
    for (const auto& s : stumps) ASSERT_TRUE(cut.ApplyCut(s.bone, 0.5f, eng::k_Up, false));
    view.ApplyDismember(DismemberState{}, cut, false, Vec3(0.0f));  // no blood in front of the faces
    Step(2);
    for (const auto& s : stumps) {
        const eng::Transform& bone = *view.BoneTransform(s.bone);
        const Vec3 end = bone.TransformPoint({0.0f, 0.5f * GameConfig::Instance().avatar.BoneLength(s.bone), 0.0f});
        eng::Camera& eye = Eye(end + s.eye, end, 30.0f);
        const Mean face = MeanAround(Shoot(eye, s.name), PixelOf(eye, end), 8);
        EXPECT_GT(face.Brightest(), 75.0f) << s.name;
        EXPECT_GT(face.r, face.b + 30.0f) << s.name;
    }
}

}  // namespace
}  // namespace qm
