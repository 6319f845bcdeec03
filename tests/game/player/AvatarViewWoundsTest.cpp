// Wounds on a built avatar with a real gore hub: where a hit leaves its gash, blood, site and
// stream; that with gore off the site is still kept for treatment; how bandages and tourniquets
// mark sites; the pure shape rules of gashes, bands and torso cuts; and cuts that fly off and are
// cleared again with a whole body.

#include <gtest/gtest.h>

#include <algorithm>

#include "engine/scene/Transform.h"
#include "game/body/wounds/WoundDecal.h"
#include "game/core/BodyTables.h"
#include "game/gore/Corpse.h"
#include "game/gore/GorePiece.h"
#include "game/gore/HangingLimb.h"
#include "game/net/records/PlayerLifeState.h"
#include "support/WoundScene.h"

namespace qm::test {
namespace {

// Hits, bandages, cuts, kills and revives a standing avatar through its view, then reads the
// outcome back from the view's sites, the body's decals and the counters of GoreFX. The gore hub
// is made before the avatar wherever effects are checked, and the helpers need a current avatar
// because they work on its bones and body. Decals are told apart by a plain number: 0 is a gash, 1
// a bruise, 2 a running streak and 4 a stain of blood. Drops and pieces are not counted per
// avatar, so a test that makes several avatars or expects a change compares with a count taken
// beforehand.
class AvatarWoundTest : public WoundScene {
protected:
    // Searches the configured anatomy for the first volume that belongs to the bone and returns
    // its index, which is the form in which Wound takes the place of a hit.
    static int VolumeOf(Bone bone) {
        const auto& volumes = GameConfig::Instance().anatomy.volumes;
        for (size_t i = 0; i < volumes.size(); ++i) {
            if (volumes[i].bone == bone) return static_cast<int>(i);
        }
        // A bone without a volume gives -1, which is no valid index into the list.
        return -1;
    }
    // A point on the front of the chest, where a slash lands.
    eng::Vec3 ChestFront() const {
        // The point is worked out from the current avatar at each call, so it must be asked for
        // again after a new avatar is made.
        const eng::Transform& chest = *avatar->BoneOf(Bone::Chest);
        return chest.TransformPoint({0.0f, 0.12f, 0.12f});
    }
    // Damage and bleeding are the only things that vary; no organ is hit, so whatever a test sees
    // comes from these two numbers.
    void SlashChest(float damage, float bleed) {
        avatar->view->Wound(ImpactType::Slash, VolumeOf(Bone::Chest), 0, ChestFront(), {0, 0, 1}, {1, 0, 0}, damage,
                            bleed, {0, 1, 0}, 3.0f);
    }
    // Kinds are small whole numbers held as floats, which compare exactly. The null check comes
    // first because an entry of the list may refer to no decal.
    int DecalsOfKind(float kind) const {
        const auto& wounds = avatar->body->Wounds();
        return static_cast<int>(std::count_if(wounds.begin(), wounds.end(), [kind](const eng::Ref<WoundDecal>& w) {
            return w.Get() != nullptr && w.Get()->Kind() == kind;
        }));
    }
};

TEST_F(AvatarWoundTest, ASlashLeavesAGashWhereItLandedWithBloodASiteAndAStream) {
    MakeWoundHub();
    MakeAvatar();
    // Taken before the hit, so that the site and the gash are measured against the place that was
    // struck.
    const eng::Vec3 at = ChestFront();
    SlashChest(25.0f, 1.5f);

    EXPECT_GT(DropCount(), 0) << "the wound spurts";
    EXPECT_GT(avatar->view->Pain(), 0.0f);
    ASSERT_EQ(avatar->view->Sites().size(), 1u);
    const WoundSite& site = avatar->view->Sites()[0];
    EXPECT_EQ(site.bone, Bone::Chest);
    // The site is stored in the space of its bone, so it goes back through the chest to world
    // space before it is compared with the struck point.
    EXPECT_LT(eng::Distance(avatar->BoneOf(Bone::Chest)->TransformPoint(site.local), at), 1e-4f);
    EXPECT_EQ(GoreFX::StreamCount(avatar->root), 1);

    // The slash leaves several decals, so the gash has to be picked out by its kind; the bone and
    // centre of the others are not checked here.
    const WoundDecal* gash = nullptr;
    for (const auto& w : avatar->body->Wounds()) {
        if (w.Get() != nullptr && w.Get()->Kind() == 0.0f) gash = w.Get();
    }
    ASSERT_NE(gash, nullptr);
    EXPECT_EQ(gash->bone, Bone::Chest);
    // The gash may lie up to 3 cm from the blow, while the site above must match it to a tenth of
    // a millimetre.
    EXPECT_LT(eng::Distance(avatar->BoneOf(Bone::Chest)->TransformPoint(gash->localCenter), at), 0.03f)
        << "the gash sits where the blade landed";
    EXPECT_EQ(DecalsOfKind(2.0f), 1) << "a bleeding wound runs a streak";
    EXPECT_EQ(DecalsOfKind(4.0f), 1) << "and soaks the cloth";
}

TEST_F(AvatarWoundTest, WithGoreOffAHitOnlyFlinchesButItsSiteIsKeptForTreatment) {
    MakeWoundHub();
    MakeAvatar();
    // The switch is a static of GoreFX rather than a setting of one avatar, and it has to be off
    // before the blow lands.
    GoreFX::LocalGoreEnabled = false;
    const eng::Vec3 at = ChestFront();
    SlashChest(25.0f, 1.5f);

    EXPECT_GT(avatar->view->Pain(), 0.0f);
    EXPECT_EQ(DropCount(), 0);
    // The list itself must be empty, which is stricter than finding no gash: neither streak nor
    // stain may be made.
    EXPECT_TRUE(avatar->body->Wounds().empty());
    EXPECT_EQ(GoreFX::StreamCount(avatar->root), 0);
    ASSERT_EQ(avatar->view->Sites().size(), 1u);
    // The asking point lies 10 cm in front of the site and the reach is 17 cm, so the site is
    // found although nothing of it is drawn.
    EXPECT_TRUE(avatar->view->OpenWoundNear(at + eng::Vec3(0.0f, 0.0f, 0.1f), 0.17f));

    // The last argument is false for a bandage and true for a tourniquet. Treatment has to work on
    // the kept site alone, since there is no decal to aim at.
    avatar->view->Bandage(Bone::Chest, avatar->view->Sites()[0].local, false);
    EXPECT_TRUE(avatar->view->Sites()[0].bandaged);
    EXPECT_FALSE(avatar->view->OpenWoundNear(at, 0.17f));
    EXPECT_TRUE(avatar->body->Wounds().empty()) << "no bandage is drawn with gore off";
}

// Sites decide what can be treated, so they must not depend on a display setting. Each row is
// played twice, with gore on and off, and must give the same number of sites.
TEST_F(AvatarWoundTest, AHitLeavesTheSameSiteWithGoreOnOrOff) {
    MakeWoundHub();
    const auto liver = static_cast<uint16_t>(Organs::Bit(OrganType::Liver));
    const auto lung = static_cast<uint16_t>(Organs::Bit(OrganType::Lung));
    struct Row {
        const char* name;
        ImpactType type;
        uint16_t organs;
        float bleed;
        bool built;
        size_t sites;
    };
    // On a built body a slash needs bleeding to leave a site, a thrust into an organ leaves one
    // with no bleeding at all, and a flat blow leaves one over the liver but not from a bleed of
    // 1.0 alone.
    const Row rows[] = {
        {"bleeding slash", ImpactType::Slash, 0, 1.5f, true, 1},
        {"dry slash", ImpactType::Slash, 0, 0.0f, true, 0},
        {"thrust into a lung", ImpactType::Thrust, lung, 0.0f, true, 1},
        {"bruise", ImpactType::Flat, 0, 1.0f, true, 0},
        {"bruise over the liver", ImpactType::Flat, liver, 0.0f, true, 1},
        // Without a built body the blow is a stain, and a bleeding stain is a wound to treat.
        {"bleeding blow on an unbuilt body", ImpactType::Flat, 0, 1.0f, false, 1},
    };
    for (const Row& r : rows) {
        for (const bool gore : {true, false}) {
            GoreFX::LocalGoreEnabled = gore;
            if (r.built) {
                MakeAvatar();
            } else {
                // This path leaves out the call to Build, so the view has a body that was never
                // built. The mannequin is set by hand because MakeAvatar is not used here.
                avatar = std::make_unique<StandingAvatar>(GameConfig::Instance().avatar);
                avatar->view->mannequin = *avatar->body;
            }
            avatar->view->Wound(r.type, VolumeOf(Bone::Chest), r.organs, ChestFront(), {0, 0, 1}, {1, 0, 0}, 20.0f,
                                r.bleed, {0, 1, 0}, 3.0f);
            EXPECT_EQ(avatar->view->Sites().size(), r.sites) << r.name << (gore ? ", gore on" : ", gore off");
        }
    }
}

// Bleeding is zero in all three rows, so the drops of the last one come from the skull breaking
// and not from the bleed argument.
TEST_F(AvatarWoundTest, ABluntBlowBruisesWithoutBloodUnlessItBreaksTheSkull) {
    MakeWoundHub();
    const auto brain = static_cast<uint16_t>(Organs::Bit(OrganType::Brain));
    struct Row {
        const char* name;
        Bone bone;
        uint16_t organs;
        float damage;
        bool opened;  // a gash with its spurt
    };
    // The two head rows enclose the limit: damage 29 to the brain stays a bruise, 30 opens a gash
    // as well. The chest takes 40 without opening, so damage alone is not enough.
    for (const Row& r : {Row{"chest", Bone::Chest, 0, 40.0f, false}, Row{"head", Bone::Head, brain, 29.0f, false},
                         Row{"broken skull", Bone::Head, brain, 30.0f, true}}) {
        MakeAvatar();
        const eng::Transform& bone = *avatar->BoneOf(r.bone);
        const eng::Vec3 at = bone.TransformPoint({0.0f, 0.08f, 0.1f});
        // The hub outlives the avatar of each row, so drops from an earlier row may still be
        // counted; only an increase over this number belongs to the blow.
        const int drops = DropCount();
        avatar->view->Wound(ImpactType::Flat, VolumeOf(r.bone), r.organs, at, bone.Forward(), {0, -1, 0}, r.damage,
                            0.0f, {0, 0, 0}, 1.0f);
        // The bruise is expected in the broken skull row too: the gash is added to it and does not
        // take its place.
        EXPECT_EQ(DecalsOfKind(1.0f), 1) << r.name << ": a bruise";
        EXPECT_EQ(DecalsOfKind(0.0f), r.opened ? 1 : 0) << r.name;
        EXPECT_EQ(DropCount() > drops, r.opened) << r.name;
    }
}

TEST_F(AvatarWoundTest, SpatterTriesOneToFiveTimesByTheAmountAndOnlyOnTheLivingWithGoreOn) {
    MakeWoundHub();
    struct Row {
        float amount;
        int marks;
    };
    // One attempt per mark: every spatter bone is within reach and faces the blow.
    for (const Row& r : {Row{0.0f, 1}, Row{0.5f, 2}, Row{0.84f, 4}, Row{1.2f, 5}, Row{3.0f, 5}}) {
        // A fresh avatar for each row starts without stains, so the count belongs to this one
        // spatter.
        MakeAvatar();
        avatar->view->Spatter(ChestFront() + eng::Vec3(0.0f, 0.0f, 0.45f), r.amount);
        EXPECT_EQ(DecalsOfKind(4.0f), r.marks) << r.amount;
    }
    MakeAvatar();
    GoreFX::LocalGoreEnabled = false;
    avatar->view->Spatter(ChestFront() + eng::Vec3(0.0f, 0.0f, 0.45f), 1.0f);
    EXPECT_EQ(DecalsOfKind(4.0f), 0) << "gore off";
    // Gore goes back on before the avatar dies; otherwise the zero below would follow from the
    // switch and prove nothing about the dead.
    GoreFX::LocalGoreEnabled = true;
    avatar->view->SetDead(true);
    avatar->view->Spatter(ChestFront() + eng::Vec3(0.0f, 0.0f, 0.45f), 1.0f);
    EXPECT_EQ(DecalsOfKind(4.0f), 0) << "dead";
}

TEST_F(AvatarWoundTest, AHitLungCoughsBloodFromTheMouthWithinASecondButNotOnceDead) {
    MakeWoundHub();
    const auto lung = static_cast<uint16_t>(Organs::Bit(OrganType::Lung));
    // The dead one first: the living one after it stands in the same place and goes on coughing.
    for (const bool dies : {true, false}) {
        MakeAvatar();
        AvatarView& view = *avatar->view;
        // The thrust has a bleed of zero, so the cough has to follow from the lung bit and not
        // from the bleeding of the wound.
        view.Wound(ImpactType::Thrust, VolumeOf(Bone::Chest), lung, ChestFront(), {0, 0, 1}, {0, 0, -1}, 20.0f, 0.0f,
                   {0, 1, 0}, 3.0f);
        // Death comes after the wound, so a cough that the hit has already set up must be held
        // back as well.
        if (dies) view.SetDead(true);
        const eng::Transform& head = *avatar->BoneOf(Bone::Head);
        const eng::Vec3 mouth = head.TransformPoint({0.0f, -0.05f, 0.09f});
        int atMouth = 0;
        // The loop ends at the first frame with a drop near the mouth, so the count comes from
        // that single frame. For the dead avatar it has to run through all 110 frames without one.
        for (int frame = 0; frame < 110 && atMouth == 0; ++frame) {  // 1.2 s at most
            Step();
            for (const eng::Particle& p : Drops().Particles()) {
                // A radius of 6 cm around the mouth keeps out the drops that the thrust itself
                // throws from the chest.
                if (eng::Distance(p.position, mouth) < 0.06f) ++atMouth;
            }
        }
        if (dies) {
            EXPECT_EQ(atMouth, 0) << "the dead do not cough";
            continue;
        }
        EXPECT_GE(atMouth, 9) << "a cough is nine drops or more";
        // Only streaks on the head are counted, since the thrust may leave decals of its own on
        // the chest.
        int marks = 0;
        for (const auto& w : avatar->body->Wounds()) {
            if (w.Get() != nullptr && w.Get()->bone == Bone::Head && w.Get()->Kind() == 2.0f) ++marks;
        }
        EXPECT_EQ(marks, 1) << "blood runs from a corner of the mouth";
    }
}

TEST_F(AvatarWoundTest, DamageJustBelowTheLeastShowsNothingNotEvenAFlinch) {
    MakeWoundHub();
    MakeAvatar();
    // The bleed of 3.0 is high on purpose: damage under the least must stop the whole hit, however
    // much it would bleed.
    SlashChest(0.499f, 3.0f);
    EXPECT_EQ(avatar->view->Pain(), 0.0f);
    EXPECT_TRUE(avatar->view->Sites().empty());
    EXPECT_EQ(DropCount(), 0);
    SlashChest(0.5f, 0.0f);
    // Exactly 0.5 already counts. The first hit left pain at 0, so the whole 0.015625 comes from
    // this one, which is 0.5 divided by 32.
    EXPECT_FLOAT_EQ(avatar->view->Pain(), 0.015625f);
}

TEST_F(AvatarWoundTest, BandagesAndTourniquetsMarkTheSitesTheyCover) {
    MakeWoundHub();
    MakeAvatar();
    AvatarView& view = *avatar->view;
    // The checks below go by index, in the order of adding: 0 and 1 on the left arm, 2 and 3 on
    // the chest, 4 on the right thigh.
    view.AddSite(Bone::ForearmL, {0.0f, 0.1f, 0.0f});
    view.AddSite(Bone::UpperArmL, {0.0f, 0.15f, 0.0f});
    view.AddSite(Bone::Chest, {0.0f, 0.1f, 0.1f});
    view.AddSite(Bone::Chest, {0.0f, 0.3f, 0.1f});
    view.AddSite(Bone::ThighR, {0.0f, 0.2f, 0.0f});

    // A tourniquet on the hand binds every site of that arm and nothing else.
    view.Bandage(Bone::HandL, {0.0f, 0.05f, 0.0f}, true);
    // The reference shows later changes too, so the checks after the second Bandage read the new
    // marks without asking again.
    const auto& sites = view.Sites();
    EXPECT_TRUE(sites[0].bound && sites[0].bandaged);
    EXPECT_TRUE(sites[1].bound && sites[1].bandaged);
    EXPECT_FALSE(sites[2].bandaged || sites[3].bandaged || sites[4].bandaged);

    // On the chest (no limb) it is a bandage within reach of its spot.
    view.Bandage(Bone::Chest, {0.0f, 0.12f, 0.1f}, true);
    EXPECT_TRUE(sites[2].bandaged);
    EXPECT_FALSE(sites[2].bound);
    EXPECT_FALSE(sites[3].bandaged);
    EXPECT_GT(avatar->body->Wounds().size(), 0u) << "bandages are drawn with gore on";

    // Limb wounds: a bound one no longer counts, trunk sites never do.
    const eng::Vec3 chestSite = avatar->BoneOf(Bone::Chest)->TransformPoint(sites[3].local);
    const eng::Vec3 armSite = avatar->BoneOf(Bone::ForearmL)->TransformPoint(sites[0].local);
    const eng::Vec3 thighSite = avatar->BoneOf(Bone::ThighR)->TransformPoint(sites[4].local);
    EXPECT_FALSE(view.LimbWoundNear(chestSite, 0.02f));
    EXPECT_TRUE(view.OpenWoundNear(chestSite, 0.02f));
    EXPECT_FALSE(view.LimbWoundNear(armSite, 0.02f));
    EXPECT_TRUE(view.LimbWoundNear(thighSite, 0.02f));
    // Half a metre to the side is far beyond the 2 cm of reach, so the open thigh wound no longer
    // answers.
    EXPECT_FALSE(view.LimbWoundNear(thighSite + eng::Vec3(0.5f, 0.0f, 0.0f), 0.02f));
}

TEST_F(AvatarWoundTest, TheFortyNinthSiteDropsTheFirstAndRevivalClearsThemAll) {
    MakeWoundHub();
    MakeAvatar();
    AvatarView& view = *avatar->view;
    // Each height carries its number: site i lies at i thousandths. With 49 added, a front of
    // 0.001 and a back of 0.048 show that number 0 was dropped and the rest kept their order.
    for (int i = 0; i < 49; ++i) view.AddSite(Bone::Chest, {0.0f, 0.001f * static_cast<float>(i), 0.0f});
    ASSERT_EQ(view.Sites().size(), AvatarView::k_MaxSites);
    EXPECT_FLOAT_EQ(view.Sites().front().local.y, 0.001f);
    EXPECT_FLOAT_EQ(view.Sites().back().local.y, 0.048f);
    // Death and revival are both needed: the sites are expected to be gone only once the avatar
    // lives again.
    view.SetDead(true);
    view.SetDead(false);
    EXPECT_TRUE(view.Sites().empty());
}

TEST(AvatarWoundShapes, LimbRadiiInteriorsAndPartRadii) {
    struct Row {
        Bone bone;
        float radius;
    };
    // Neck, arm and leg segments have a radius of their own, while hand, chest and head give 0.
    for (const Row& r :
         {Row{Bone::Neck, 0.052f}, Row{Bone::UpperArmR, 0.047f}, Row{Bone::ForearmL, 0.038f}, Row{Bone::ThighL, 0.075f},
          Row{Bone::ShinR, 0.05f}, Row{Bone::HandL, 0.0f}, Row{Bone::Chest, 0.0f}, Row{Bone::Head, 0.0f}}) {
        EXPECT_FLOAT_EQ(AvatarView::LimbRadius(r.bone), r.radius) << static_cast<int>(r.bone);
    }

    // The new object is neither moved nor turned, so directions in the space of the bone and of
    // the world are the same for the cases below.
    eng::GameObject& object = eng::GameObject::Create("Bone");
    eng::Transform& bone = object.GetTransform();
    struct Inside {
        Bone bone;
        eng::Vec3 gash;
        float length;
        float depthCm;
        eng::Vec4 expected;
    };
    // The first number follows the bone: 2 pelvis, 1 chest, 4 neck, 3 head, 0 shin. The others
    // depend on the gash. On the pelvis, halving length and depth from 0.06 and 5.0 turns 2 and 1
    // into 1 and 0, and on the chest an upright gash gives 2 where a level one gives 0. The shin
    // stays all zero even at depth 9.
    for (const Inside& r : {Inside{Bone::Pelvis, {1, 0, 0}, 0.06f, 5.0f, {2.0f, 2.0f, 1.0f, 0.0f}},
                            Inside{Bone::Pelvis, {1, 0, 0}, 0.03f, 2.5f, {2.0f, 1.0f, 0.0f, 0.0f}},
                            Inside{Bone::Chest, {0, 1, 0}, 0.064f, 1.2f, {1.0f, 2.0f, 0.0f, 0.0f}},
                            Inside{Bone::Chest, {1, 0, 0}, 0.064f, 3.0f, {1.0f, 0.0f, 1.0f, 0.0f}},
                            Inside{Bone::Neck, {1, 0, 0}, 0.024f, 2.5f, {4.0f, 2.0f, 1.0f, 0.0f}},
                            Inside{Bone::Head, {1, 0, 0}, 0.05f, 3.0f, {3.0f, 0.0f, 1.0f, 0.5f}},
                            Inside{Bone::ShinL, {1, 0, 0}, 0.05f, 9.0f, {0.0f, 0.0f, 0.0f, 0.0f}}}) {
        const eng::Vec4 v = AvatarView::WoundInterior(r.bone, bone, r.gash, r.length, r.depthCm);
        for (int i = 0; i < 4; ++i) EXPECT_NEAR(v[i], r.expected[i], 1e-5f) << static_cast<int>(r.bone) << " " << i;
    }

    // A box turned a quarter about y measures its z size along world x.
    const ShapeDef box = ShapeDef::Box({0, 0, 0}, {0.2f, 0.3f, 0.1f}, {0, 90, 0});
    // The result is half the size along the asked direction: the z size of 0.1 gives 0.05, where
    // the unturned x size of 0.2 would give 0.1.
    EXPECT_NEAR(AvatarView::PartRadius(box, bone, {1, 0, 0}), 0.05f, 1e-5f);
    // Small parts measure more than they are: this cube has a half size of 0.01 but gives 0.04,
    // and the sphere of radius 0.01 below gives 0.02. The capsule keeps its radius of 0.05.
    EXPECT_NEAR(AvatarView::PartRadius(ShapeDef::Box({0, 0, 0}, {0.02f, 0.02f, 0.02f}, {0, 0, 0}), bone, {1, 0, 0}),
                0.04f, 1e-6f);
    EXPECT_FLOAT_EQ(AvatarView::PartRadius(ShapeDef::Sphere({0, 0, 0}, 0.01f), bone, {1, 0, 0}), 0.02f);
    EXPECT_FLOAT_EQ(AvatarView::PartRadius(ShapeDef::Capsule({0, 0, 0}, 0.05f, 0.3f, {0, 0, 0}), bone, {0, 1, 0}),
                    0.05f);
}

TEST_F(AvatarWoundTest, TheTorsoCutHeightIsClampedToItsBone) {
    MakeAvatar();
    struct Row {
        Bone bone;
        float localY;
        bool zeroPoint;
        Bone cutBone;
        float y;
    };
    // Heights outside the range are pulled to its end, 0.3 to 0.20 on the pelvis and -0.2 to -0.10
    // on the chest, while 0.1 passes unchanged. A zero point stands for no point and gives a fixed
    // height, 0.05 on the chest; a head wound is cut at the pelvis at 0.12.
    for (const Row& r :
         {Row{Bone::Pelvis, 0.3f, false, Bone::Pelvis, 0.20f}, Row{Bone::Pelvis, 0.1f, false, Bone::Pelvis, 0.1f},
          Row{Bone::Chest, -0.2f, false, Bone::Chest, -0.10f}, Row{Bone::Chest, 0.0f, true, Bone::Chest, 0.05f},
          Row{Bone::Head, 0.0f, true, Bone::Pelvis, 0.12f}}) {
        FatalWound wound;
        wound.bone = static_cast<uint8_t>(r.bone);
        const eng::Transform& t = *avatar->BoneOf(r.cutBone);
        // The wound carries a world point, so the local height is sent through the bone here and
        // TrunkCut has to bring it back into the space of that bone.
        wound.point = r.zeroPoint ? eng::Vec3(0.0f) : t.TransformPoint({0.02f, r.localY, 0.05f});
        const TorsoCut cut = avatar->view->TrunkCut(wound);
        EXPECT_EQ(cut.bone, r.cutBone);
        EXPECT_NEAR(cut.y, r.y, 1e-5f) << static_cast<int>(r.bone) << " at " << r.localY;
    }
}

TEST_F(AvatarWoundTest, ASeveredArmFliesOffBleedsAndARespawnLeavesTheBodyWholeAndClean) {
    MakeWoundHub();
    MakeAvatar();
    AvatarView& view = *avatar->view;
    // Owner and life are set before the cut because the flying piece is looked up by them,
    // together with its kind and limb chain.
    view.ownerId = 77;
    view.lifeId = 3;
    DismemberState cut;
    cut.Set(LimbChain::LeftArm, LimbCut::Make(Bone::ForearmL, 0.5f, {0, 1, 0}, false));
    // A replicated bone code past the sixteen bones is no cut: it is skipped, never indexed.
    LimbCut bad = LimbCut::Make(Bone::ForearmR, 0.5f, {0, 1, 0}, false);
    // Make takes a real bone, so the bad code has to be written into the finished cut.
    bad.boneCode = 17;
    cut.Set(LimbChain::RightArm, bad);

    const int pieces = GoreFX::PieceCount();
    // ApplyDismember works from the difference between the state before and the new one; the third
    // argument asks for effects and the last is the push given to the piece.
    view.ApplyDismember(DismemberState{}, cut, true, {2, 0, 0});
    EXPECT_EQ(GoreFX::PieceCount(), pieces + 1);
    GorePiece* piece = GorePiece::Find(77, 3, GorePiece::k_Limb, static_cast<uint8_t>(LimbChain::LeftArm));
    ASSERT_NE(piece, nullptr);
    EXPECT_EQ(GorePiece::Find(77, 3, GorePiece::k_Limb, static_cast<uint8_t>(LimbChain::RightArm)), nullptr);
    EXPECT_EQ(GoreFX::StreamCount(avatar->root), 2) << "an arterial and a venous stream from the stump";
    EXPECT_GT(DropCount(), 0);
    // One site for two marked arms: the skipped right arm leaves no wound to treat either.
    ASSERT_EQ(view.Sites().size(), 1u);
    EXPECT_EQ(view.Sites()[0].bone, Bone::ForearmL);
    EXPECT_TRUE(avatar->body->State().leftArm.IsCut());

    // The same state again makes nothing more.
    view.ApplyDismember(cut, cut, true, {2, 0, 0});
    EXPECT_EQ(GoreFX::PieceCount(), pieces + 1);
    EXPECT_EQ(GoreFX::StreamCount(avatar->root), 2);

    // Respawn: alive again, then the empty state without effects.
    view.SetDead(true);
    view.SetDead(false);
    // Both states are empty, so there is no difference to act on, and yet the body must be whole
    // again. The count of pieces must fall back as well, so the severed arm is cleared from the
    // world.
    view.ApplyDismember(DismemberState{}, DismemberState{}, false, eng::Vec3(0.0f));
    Step();
    EXPECT_FALSE(avatar->body->State().Any());
    EXPECT_EQ(GoreFX::PieceCount(), pieces);
    EXPECT_EQ(GoreFX::StreamCount(avatar->root), 0);
    EXPECT_TRUE(view.Sites().empty());
}

TEST_F(AvatarWoundTest, ACutOnABoneTheBodyLacksIsSkippedAndTheOtherCutsStillFly) {
    MakeWoundHub();
    // The avatar is put together by hand because one bone is to be missing. The body gets its
    // materials before it is built.
    avatar = std::make_unique<StandingAvatar>(GameConfig::Instance().avatar, Bone::ForearmL);
    avatar->view->mannequin = *avatar->body;
    GiveMaterials(*avatar->body);
    avatar->body->Build(GameConfig::Instance().avatar);
    AvatarView& view = *avatar->view;
    view.ownerId = 78;
    view.lifeId = 1;
    DismemberState cut;
    cut.Set(LimbChain::LeftArm, LimbCut::Make(Bone::ForearmL, 0.5f, {0, 1, 0}, false));
    cut.Set(LimbChain::RightArm, LimbCut::Make(Bone::ForearmR, 0.5f, {0, 1, 0}, false));
    view.ApplyDismember(DismemberState{}, cut, true, {1, 0, 0});
    // The left arm has no bone to cut at and makes no piece, but skipping it must not end the work
    // on the right arm.
    EXPECT_EQ(GorePiece::Find(78, 1, GorePiece::k_Limb, static_cast<uint8_t>(LimbChain::LeftArm)), nullptr);
    EXPECT_NE(GorePiece::Find(78, 1, GorePiece::k_Limb, static_cast<uint8_t>(LimbChain::RightArm)), nullptr);
    ASSERT_EQ(view.Sites().size(), 1u);
    EXPECT_EQ(view.Sites()[0].bone, Bone::ForearmR);

    // A replicated change from hanging to torn free on the missing bone is skipped as well.
    DismemberState hanging = cut;
    hanging.Set(LimbChain::LeftArm, LimbCut::Make(Bone::ForearmL, 0.5f, {0, 1, 0}, true));
    view.ApplyDismember(hanging, cut, true, {1, 0, 0});
    EXPECT_EQ(view.Sites().size(), 1u);
}

TEST_F(AvatarWoundTest, AHangingArmTornFreeIsTheSamePieceAndANeckNeverHangs) {
    MakeWoundHub();
    MakeAvatar();
    AvatarView& view = *avatar->view;
    const int pieces = GoreFX::PieceCount();
    DismemberState hanging;
    hanging.Set(LimbChain::LeftArm, LimbCut::Make(Bone::ForearmL, 0.5f, {0, 1, 0}, true));
    view.ApplyDismember(DismemberState{}, hanging, true, eng::Vec3(0.0f));
    // A hanging arm is found by the root of the avatar and its chain. It already counts as a
    // piece, which is why the count rises before anything is torn off.
    eng::Rigidbody* limb = HangingLimb::PieceOf(avatar->root, LimbChain::LeftArm);
    ASSERT_NE(limb, nullptr) << "the half-cut arm hangs by its flap";
    EXPECT_EQ(GoreFX::PieceCount(), pieces + 1);

    // The flap gives way at the same place: the hanging piece is freed, no second one is made.
    DismemberState severed;
    severed.Set(LimbChain::LeftArm, LimbCut::Make(Bone::ForearmL, 0.5f, {0, 1, 0}, false));
    view.ApplyDismember(hanging, severed, true, {0, 0, 3});
    // Both checks are needed: the arm no longer hangs, and the unchanged count shows that the same
    // piece goes on instead of a new one.
    EXPECT_EQ(HangingLimb::PieceOf(avatar->root, LimbChain::LeftArm), nullptr);
    EXPECT_EQ(GoreFX::PieceCount(), pieces + 1);

    // A neck cut marked hanging still flies free, as a head.
    DismemberState neck = severed;
    // The neck state starts as a copy of the severed one, so the arm is unchanged and the second
    // extra piece can only be the head.
    neck.Set(LimbChain::Neck, LimbCut::Make(Bone::Neck, 0.5f, {0, 1, 0}, true));
    view.ApplyDismember(severed, neck, true, eng::Vec3(0.0f));
    EXPECT_EQ(HangingLimb::PieceOf(avatar->root, LimbChain::Neck), nullptr);
    EXPECT_EQ(GoreFX::PieceCount(), pieces + 2);
}

TEST_F(AvatarWoundTest, ABisectingDeathFallsAsACorpseCutAtTheWound) {
    MakeWoundHub();
    MakeAvatar();
    AvatarView& view = *avatar->view;
    const int corpses = Corpse::Count();
    FatalWound wound;
    wound.bone = static_cast<uint8_t>(Bone::Pelvis);
    wound.flags = WoundFlags::Bisected;
    // The height of 0.3 lies above the range of the pelvis on purpose, so the corpse must show the
    // same limit of 0.20 that TrunkCut keeps.
    wound.point = avatar->BoneOf(Bone::Pelvis)->TransformPoint({0.0f, 0.3f, 0.1f});
    wound.impulse = {0, 0, 40};
    // The dismember state is empty, so the cut through the trunk comes from the flag of the wound
    // alone. The corpse is made before the avatar is marked dead.
    view.BeginRagdoll(wound, DismemberState{});
    view.SetDead(true);
    Corpse* corpse = view.CurrentCorpse();
    ASSERT_NE(corpse, nullptr);
    EXPECT_EQ(Corpse::Count(), corpses + 1);
    ASSERT_TRUE(corpse->Trunk().has_value());
    EXPECT_EQ(corpse->Trunk()->bone, Bone::Pelvis);
    EXPECT_NEAR(corpse->Trunk()->y, 0.20f, 1e-5f);
    // The streams are counted on the corpse and not on the root of the avatar, since the blood has
    // to run from the body that fell.
    EXPECT_GT(GoreFX::StreamCount(&corpse->Object()), 0) << "the cut trunk runs with blood";

    // Revival forgets the corpse but leaves it in the world.
    view.SetDead(false);
    // Two separate matters: the view lets go of its corpse, while the number of corpses in the
    // world stays one higher.
    EXPECT_EQ(view.CurrentCorpse(), nullptr);
    EXPECT_EQ(Corpse::Count(), corpses + 1);
}

}  // namespace
}  // namespace qm::test
