/*
 * Checks the fixed tables that map bones, organs, hands and item kinds to chains, limb numbers and
 * kinds of bleeding, with most weight on the answers for inputs that have no entry.
 */
#include "game/core/BodyTables.h"

#include <gtest/gtest.h>

namespace qm {
namespace {

TEST(BodyTables, OrganMasksChooseTheBleeding) {
    // The worst organ in the mask decides: the heart's arterial bleeding wins over the liver's
    // venous one.
    EXPECT_EQ(Organs::Bleed(Organs::Bit(OrganType::Liver) | Organs::Bit(OrganType::Heart)), BleedKind::Arterial);
    EXPECT_EQ(Organs::Bleed(Organs::Bit(OrganType::Liver)), BleedKind::Venous);
    EXPECT_EQ(Organs::Bleed(Organs::Bit(OrganType::Brain)), BleedKind::Capillary);
    EXPECT_EQ(Organs::Bleed(0), BleedKind::Capillary);
}

TEST(BodyTables, ChainsRunFromTheTrunkOutward) {
    EXPECT_EQ(LimbChains::Order(Bone::Head), 1);
    EXPECT_EQ(LimbChains::ChainOf(Bone::Head), LimbChain::Neck);
    EXPECT_EQ(LimbChains::Order(Bone::Chest), -1);
    EXPECT_EQ(LimbChains::ChainOf(Bone::Pelvis), LimbChain::None);
    // Each chain lists its bones outward, so the last one is the extremity.
    EXPECT_EQ(LimbChains::Bones(LimbChain::RightLeg).back(), Bone::FootR);
    EXPECT_TRUE(LimbChains::Bones(LimbChain::None).empty());
    EXPECT_TRUE(LimbChains::Bones(static_cast<LimbChain>(7)).empty());
    // No hand counts as the right arm here, whereas Limbs::OfArm answers -1 for it, so the two are
    // not interchangeable.
    EXPECT_EQ(LimbChains::ArmOf(Hand::None), LimbChain::RightArm);
}

TEST(BodyTables, LimbsAndItemKinds) {
    EXPECT_EQ(Limbs::Of(Bone::FootR), 3);
    // The neck has a chain but no limb number; code indexing by limb must handle -1.
    EXPECT_EQ(Limbs::Of(Bone::Neck), -1);
    EXPECT_EQ(Limbs::OfArm(Hand::None), -1);
    EXPECT_FALSE(ItemKinds::Strikes(ItemKind::Prop));
    EXPECT_FALSE(ItemKinds::Strikes(ItemKind::Shield));
    EXPECT_TRUE(ItemKinds::Strikes(ItemKind::Fist));
    EXPECT_TRUE(ItemKinds::IsRanged(ItemKind::Crossbow));
}

}  // namespace
}  // namespace qm
