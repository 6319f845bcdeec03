// The belt kit: which rolls and straps show for the supply counts, the pieces held in each hand,
// hiding and showing again, and where the held pieces sit in the hand.

#include <gtest/gtest.h>

#include "engine/render/Material.h"
#include "engine/render/Shader.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/ProcessState.h"
#include "game/config/AnatomyConfig.h"
#include "game/config/AvatarConfig.h"
#include "game/core/Layers.h"
#include "game/player/BeltKit.h"

namespace qm {
namespace {

// Hangs a belt kit on a bare pelvis and two bare hands and reads back which pieces show after
// supply counts and held supplies are set. No avatar is built: the kit gets the three transforms,
// two materials and the default configs straight from the fixture. A test that changes a config
// value does so before it makes the kit. Counts and held supplies go in together through one call,
// and hiding acts on top of them.
class BeltKitTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The state of the process is cleared before the objects are made and again afterwards, so
        // nothing passes from one test to the next. The raw pointers of the fixture are of use
        // only between the two.
        eng::ResetProcessState();
        m_Pelvis = &eng::GameObject::Create("Pelvis");
        m_HandL = &eng::GameObject::Create("HandL");
        m_HandR = &eng::GameObject::Create("HandR");
        auto shader = eng::Shader::FromSource("Plain", "");
        m_Leather = eng::Material::Create(shader, "Leather");
        m_Linen = eng::Material::Create(shader, "Linen");
    }
    void TearDown() override { eng::ResetProcessState(); }

    // Without a right hand the kit gets a null transform for it, the case of a body that lacks
    // that bone. The avatar config goes in by address, so it has to live as long as the kit may
    // read it.
    BeltKit Make(bool withRightHand = true) {
        return BeltKit(m_Pelvis->GetTransform(), &m_HandL->GetTransform(),
                       withRightHand ? &m_HandR->GetTransform() : nullptr, m_Leather, m_Linen, m_Anatomy, &m_Avatar,
                       Layers::RemoteBody);
    }
    // Counts the shown rolls over all places on the belt; which ones show is checked separately by
    // index.
    static int Rolls(const BeltKit& kit) {
        int n = 0;
        for (int i = 0; i < BeltKit::k_Rolls; ++i) n += kit.RollShown(i) ? 1 : 0;
        return n;
    }
    static int Straps(const BeltKit& kit) {
        int n = 0;
        for (int j = 0; j < BeltKit::k_Straps; ++j) n += kit.StrapShown(j) ? 1 : 0;
        return n;
    }

    eng::GameObject* m_Pelvis = nullptr;
    eng::GameObject* m_HandL = nullptr;
    eng::GameObject* m_HandR = nullptr;
    std::shared_ptr<eng::Material> m_Leather;
    std::shared_ptr<eng::Material> m_Linen;
    AnatomyConfig m_Anatomy;
    AvatarConfig m_Avatar;
};

TEST_F(BeltKitTest, TheCountsShowThatManyRollsAndStrapsAndNoMoreThanThereAre) {
    struct Case {
        int bandages, tourniquets, rolls, straps;
    };
    // More than the belt holds, 9 and 5, shows the full 4 and 2, and negative counts show nothing.
    // The same kit runs through all cases, so the last one must also hide a full belt.
    const Case cases[] = {{0, 0, 0, 0}, {2, 1, 2, 1}, {4, 2, 4, 2}, {9, 5, 4, 2}, {-1, -3, 0, 0}};
    BeltKit kit = Make();
    EXPECT_EQ(Rolls(kit), 0);  // built empty
    EXPECT_EQ(Straps(kit), 0);
    for (const Case& c : cases) {
        kit.Set(c.bandages, c.tourniquets, Supply::None, Supply::None);
        EXPECT_EQ(Rolls(kit), c.rolls) << c.bandages;
        EXPECT_EQ(Straps(kit), c.straps) << c.tourniquets;
    }
    // The first pieces go first: two bandages are the two leftmost rolls.
    kit.Set(2, 0, Supply::None, Supply::None);
    EXPECT_TRUE(kit.RollShown(0));
    EXPECT_TRUE(kit.RollShown(1));
    EXPECT_FALSE(kit.RollShown(2));
}

TEST_F(BeltKitTest, EachHandShowsTheSupplyItHoldsAndNothingForNone) {
    BeltKit kit = Make();
    kit.Set(1, 1, Supply::Bandage, Supply::Tourniquet);
    EXPECT_TRUE(kit.HandRollShown(Hand::Left));
    EXPECT_FALSE(kit.HandStrapShown(Hand::Left));
    EXPECT_FALSE(kit.HandRollShown(Hand::Right));
    EXPECT_TRUE(kit.HandStrapShown(Hand::Right));
    // The left hand changes from roll to strap without being emptied in between, so the old piece
    // must go as the new one appears.
    kit.Set(1, 1, Supply::Tourniquet, Supply::None);
    EXPECT_FALSE(kit.HandRollShown(Hand::Left));
    EXPECT_TRUE(kit.HandStrapShown(Hand::Left));
    EXPECT_FALSE(kit.HandRollShown(Hand::Right));
    EXPECT_FALSE(kit.HandStrapShown(Hand::Right));
}

TEST_F(BeltKitTest, ShowingAgainBringsBackTheBeltButTheHandsWaitForTheNextSet) {
    BeltKit kit = Make();
    kit.Set(3, 2, Supply::Bandage, Supply::Bandage);
    kit.SetVisible(false);
    EXPECT_EQ(Rolls(kit), 0);
    EXPECT_FALSE(kit.HandRollShown(Hand::Left));
    EXPECT_FALSE(kit.HandRollShown(Hand::Right));
    kit.SetVisible(true);
    // The belt comes back with the counts from before it was hidden, without a new call to Set.
    EXPECT_EQ(Rolls(kit), 3);
    EXPECT_EQ(Straps(kit), 2);
    EXPECT_FALSE(kit.HandRollShown(Hand::Left));
    // The values are the same as in the first call, so Set may not pass over a repeated request:
    // it is what brings the pieces back into the hands.
    kit.Set(3, 2, Supply::Bandage, Supply::Bandage);
    EXPECT_TRUE(kit.HandRollShown(Hand::Left));
    EXPECT_TRUE(kit.HandRollShown(Hand::Right));
}

TEST_F(BeltKitTest, HeldPiecesSitInThePalmMirroredAndAMissingHandGetsNone) {
    // The offset has three different values, so a mixed up axis or a wrong sign shows in the
    // position below.
    m_Avatar.wristOffset = eng::Vec3(0.03f, 0.0326f, -0.0483f);
    BeltKit kit = Make(false);
    // Both hands are asked to hold a bandage, so the right one shows nothing only because it has
    // no transform.
    kit.Set(0, 0, Supply::Bandage, Supply::Bandage);
    EXPECT_TRUE(kit.HandRollShown(Hand::Left));
    EXPECT_FALSE(kit.HandRollShown(Hand::Right));
    // The held roll is found by its object name directly under the hand, so renaming that object
    // breaks the lookup.
    const eng::Transform* roll = m_HandL->GetTransform().FindChild("Cylinder");
    ASSERT_NE(roll, nullptr);
    // Left: c = -1, so (-0.004 + 0.03, -0.0326, 0.0483).
    const eng::Vec3 p = roll->LocalPosition();
    EXPECT_NEAR(p.x, 0.026f, 1e-6f);
    EXPECT_NEAR(p.y, -0.0326f, 1e-6f);
    EXPECT_NEAR(p.z, 0.0483f, 1e-6f);
    EXPECT_EQ(roll->Object().Layer(), Layers::RemoteBody);

    // The pouch hangs under the kit's own object on the pelvis, and its place there is taken
    // unchanged from the anatomy config.
    const eng::Transform* pouch = m_Pelvis->GetTransform().FindChild("BeltKit")->FindChild("BandagePouch");
    ASSERT_NE(pouch, nullptr);
    EXPECT_EQ(pouch->LocalPosition(), m_Anatomy.bandagePouch);
}

}  // namespace
}  // namespace qm
