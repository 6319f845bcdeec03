/*
 * Checks the compact record of severed and hanging limbs. A LimbCut packs bone, position, normal
 * and a hanging flag into small integers, and a DismemberState keeps one cut per chain: neck, two
 * arms and two legs. ApplyCut lets only a cut nearer the trunk replace the stored one, TearOff
 * turns a hanging cut into a severed one, and the queries derive removed bones, usable hands and
 * lost legs from the stored cuts. As the state is replicated, codes that name no bone and exact
 * equality are tested too.
 */
#include "game/core/DismemberState.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qm {
namespace {

const eng::Vec3 k_Side{1, 0, 0};

TEST(LimbCut, MakeQuantisesPositionAndNormal) {
    struct Row {
        float t;
        uint8_t stored;
    };
    // Never 0 for a made cut, halves to even, and nothing past the bone's end.
    for (const Row& row : {Row{0.0f, 1}, Row{1.2f, 250}, Row{0.5f, 125}, Row{0.002f, 1}, Row{0.006f, 2}, Row{-3.0f, 1},
                           Row{std::numeric_limits<float>::quiet_NaN(), 1}}) {
        // Positions are stored in steps of 1/250 of the bone: 0.5 gives 125 and 1.2 is clamped to
        // 250. 0.006 is 1.5 steps and rounds to 2, while 0.002 is half a step, rounds to 0 and is
        // then raised to 1. NaN also ends at 1.
        EXPECT_EQ(LimbCut::Make(Bone::ForearmL, row.t, k_Side, false).t, row.stored) << row.t;
    }

    // A zero normal has no direction, so up is stored instead, as 127 in y.
    const LimbCut up = LimbCut::Make(Bone::ShinR, 0.5f, eng::Vec3(0, 0, 0), true);
    // The code is the bone's number plus one, which leaves 0 to mean no cut.
    EXPECT_EQ(up.boneCode, static_cast<uint8_t>(Bone::ShinR) + 1);
    EXPECT_EQ(up.nx, 0);
    EXPECT_EQ(up.ny, 127);
    EXPECT_EQ(up.nz, 0);
    EXPECT_EQ(up.flags, LimbCut::HangingFlag);

    // 0.6 x 127 = 76.2 and 0.8 x 127 = 101.6; the normal is made unit first.
    const LimbCut slanted = LimbCut::Make(Bone::ShinR, 0.5f, eng::Vec3(3, 0, 4), false);
    EXPECT_EQ(slanted.nx, 76);
    EXPECT_EQ(slanted.ny, 0);
    EXPECT_EQ(slanted.nz, 102);
    EXPECT_EQ(slanted.flags, 0);
    // Reading back only divides by 127. (76, 0, 102) is about 127.2 long, so making it unit again
    // would give about 0.802 rather than 0.803.
    EXPECT_NEAR(slanted.Normal().z, 102.0f / 127.0f, 1e-7f);
    EXPECT_EQ(LimbCut::Make(Bone::ShinR, 0.5f, eng::Vec3(0, -2, 0), false).ny, -127);

    EXPECT_FALSE(LimbCut{}.IsCut());
    LimbCut flagOnly;
    flagOnly.flags = LimbCut::HangingFlag;
    EXPECT_FALSE(flagOnly.IsHanging()) << "no cut, no hanging";
    EXPECT_EQ(slanted.Bone(), Bone::ShinR);
    EXPECT_FLOAT_EQ(slanted.T(), 0.5f);
}

TEST(LimbCut, SamePlaceIgnoresTheFlagsAndEqualityDoesNot) {
    const LimbCut hanging = LimbCut::Make(Bone::ThighL, 0.3f, k_Side, true);
    const LimbCut severed = LimbCut::Make(Bone::ThighL, 0.3f, k_Side, false);
    EXPECT_TRUE(hanging.SamePlace(severed));
    EXPECT_FALSE(hanging.Equals(severed));
    // 0.3 is stored as 75 and 0.31 lands at least two steps further, so rounding cannot merge
    // them.
    EXPECT_FALSE(hanging.SamePlace(LimbCut::Make(Bone::ThighL, 0.31f, k_Side, true)));
    // Five times the normal is the same direction, so the stored bytes, equality and hash all
    // agree.
    EXPECT_EQ(severed, LimbCut::Make(Bone::ThighL, 0.3f, k_Side * 5.0f, false));
    EXPECT_EQ(severed.Hash(), LimbCut::Make(Bone::ThighL, 0.3f, k_Side * 5.0f, false).Hash());
}

TEST(DismemberState, ACutNearerTheTrunkWins) {
    DismemberState s;
    ASSERT_TRUE(s.ApplyCut(Bone::ForearmL, 0.5f, k_Side, false));
    EXPECT_FALSE(s.ApplyCut(Bone::HandL, 0.5f, k_Side, false)) << "the hand is already gone";
    EXPECT_EQ(s.leftArm.Bone(), Bone::ForearmL);

    // Further out on the same bone, or in the same place, changes nothing; nearer replaces.
    EXPECT_FALSE(s.ApplyCut(Bone::ForearmL, 0.7f, k_Side, false));
    // The same place with the hanging flag set is refused as well: a severed limb cannot become a
    // hanging one again.
    EXPECT_FALSE(s.ApplyCut(Bone::ForearmL, 0.5f, k_Side, true));
    EXPECT_FALSE(s.leftArm.IsHanging());
    ASSERT_TRUE(s.ApplyCut(Bone::ForearmL, 0.2f, k_Side, false));
    EXPECT_EQ(s.leftArm.t, 50);

    // The bone is compared before the position: 0.9 along the upper arm still beats 0.2 along the
    // forearm. A hanging cut may replace a severed one further out.
    ASSERT_TRUE(s.ApplyCut(Bone::UpperArmL, 0.9f, k_Side, true));
    EXPECT_EQ(s.leftArm.Bone(), Bone::UpperArmL);
    EXPECT_TRUE(s.IsHanging(LimbChain::LeftArm));
    // Refused although the upper arm only hangs and 0.1 is a smaller position, because the forearm
    // lies further out.
    EXPECT_FALSE(s.ApplyCut(Bone::ForearmL, 0.1f, k_Side, false));

    // The trunk carries no chain.
    EXPECT_FALSE(s.ApplyCut(Bone::Chest, 0.5f, k_Side, false));
    EXPECT_FALSE(s.ApplyCut(Bone::Pelvis, 0.5f, k_Side, false));
    // Cuts to the left arm and refused cuts must leave the other chains untouched.
    EXPECT_TRUE(s.rightArm == LimbCut{} && s.neck == LimbCut{});
}

TEST(DismemberState, RemovedBonesAndTheCutBone) {
    DismemberState s;
    ASSERT_TRUE(s.ApplyCut(Bone::UpperArmL, 0.4f, k_Side, true));
    LimbCut cut;
    // False means this bone is not the cut one, yet the output still receives the cut of the
    // bone's chain. A caller must test the result and not the output.
    EXPECT_FALSE(s.TryGetCut(Bone::ForearmL, cut));
    EXPECT_EQ(cut, s.leftArm);
    EXPECT_TRUE(s.TryGetCut(Bone::UpperArmL, cut));
    EXPECT_TRUE(s.IsBoneRemoved(Bone::ForearmL));
    EXPECT_TRUE(s.IsBoneRemoved(Bone::HandL));
    // The cut bone keeps a stump and does not count as removed; only bones further out do.
    EXPECT_FALSE(s.IsBoneRemoved(Bone::UpperArmL));
    EXPECT_FALSE(s.IsBoneRemoved(Bone::HandR));
    EXPECT_FALSE(s.IsBoneRemoved(Bone::Chest));
    EXPECT_FALSE(s.TryGetCut(Bone::Chest, cut));
    // A trunk bone has no chain, so the output is reset to an empty cut instead of keeping the
    // upper arm's from above.
    EXPECT_EQ(cut, LimbCut{});

    ASSERT_TRUE(s.ApplyCut(Bone::Neck, 0.5f, k_Side, true));
    EXPECT_FALSE(s.neck.IsHanging()) << "a neck cut never hangs";
    EXPECT_TRUE(s.IsBoneRemoved(Bone::Head));
    EXPECT_FALSE(s.ApplyCut(Bone::Head, 0.5f, k_Side, false));
}

// A replicated bone code past the 16 game bones names no bone, so it removes nothing: read as a
// cut it has no place in its chain and every bone of the chain would look gone.
TEST(DismemberState, ABoneCodePastTheGameBonesIsNoCut) {
    // Codes 1 to 16 name the bones, so 17 is the first that names none and 255 the largest a byte
    // can hold.
    for (uint8_t code : {uint8_t{17}, uint8_t{40}, uint8_t{255}}) {
        DismemberState s;
        s.leftArm = LimbCut::Make(Bone::ForearmL, 0.5f, k_Side, true);
        s.leftArm.boneCode = code;
        s.leftLeg = s.leftArm;
        s.neck = s.leftArm;
        EXPECT_FALSE(s.leftArm.IsCut()) << int(code);
        EXPECT_FALSE(s.leftArm.IsHanging()) << int(code);
        EXPECT_FALSE(s.Any()) << int(code);
        EXPECT_EQ(s.LegsLost(), 0) << int(code);
        EXPECT_TRUE(s.HandUsable(Hand::Left)) << int(code);
        for (int b = 0; b < k_BoneCount; ++b) {
            LimbCut cut;
            EXPECT_FALSE(s.IsBoneRemoved(static_cast<Bone>(b))) << int(code) << " bone " << b;
            EXPECT_FALSE(s.TryGetCut(static_cast<Bone>(b), cut)) << int(code) << " bone " << b;
        }
        // The hand is the outermost bone and loses to any valid cut further in, so its success
        // shows that the bad code counts as an empty chain.
        EXPECT_TRUE(s.ApplyCut(Bone::HandL, 0.5f, k_Side, false)) << "a real cut takes the chain";
    }
    LimbCut last;
    last.boneCode = static_cast<uint8_t>(k_BoneCount);
    EXPECT_TRUE(last.IsCut()) << "the last game bone is a cut";
}

TEST(DismemberState, HandsLegsAndTearingOff) {
    DismemberState s;
    EXPECT_FALSE(s.Any());
    ASSERT_TRUE(s.ApplyCut(Bone::ForearmR, 0.5f, k_Side, true));
    EXPECT_FALSE(s.HandUsable(Hand::Right)) << "a hanging arm holds nothing";
    EXPECT_TRUE(s.HandUsable(Hand::Left));
    ASSERT_TRUE(s.ApplyCut(Bone::HandL, 0.5f, k_Side, false));
    EXPECT_FALSE(s.HandUsable(Hand::Left));
    // Asking for no hand answers true even with both arms cut.
    EXPECT_TRUE(s.HandUsable(Hand::None));
    EXPECT_TRUE(s.Any());

    EXPECT_EQ(s.LegsLost(), 0);
    ASSERT_TRUE(s.ApplyCut(Bone::ShinL, 0.5f, k_Side, true));
    EXPECT_EQ(s.LegsLost(), 1) << "a hanging leg counts";
    ASSERT_TRUE(s.ApplyCut(Bone::FootR, 0.5f, k_Side, false));
    EXPECT_EQ(s.LegsLost(), 2);

    // Only a hanging cut tears off, and only its flag changes.
    const DismemberState before = s;
    // The three refusals differ in cause: the neck has no cut, the left arm is already severed and
    // None has no chain.
    EXPECT_FALSE(s.TearOff(LimbChain::Neck));
    EXPECT_FALSE(s.TearOff(LimbChain::LeftArm));
    EXPECT_FALSE(s.TearOff(LimbChain::None));
    EXPECT_EQ(s, before);
    EXPECT_TRUE(s.TearOff(LimbChain::RightArm));
    EXPECT_FALSE(s.IsHanging(LimbChain::RightArm));
    EXPECT_TRUE(s.rightArm.SamePlace(before.rightArm));
    EXPECT_NE(s, before) << "the change of the hanging flag alone is sent";
    // The first call cleared the flag, so a second finds nothing hanging and reports no change.
    EXPECT_FALSE(s.TearOff(LimbChain::RightArm));
}

TEST(DismemberState, ChainsOutsideTheFiveAreIgnored) {
    DismemberState s;
    const LimbCut cut = LimbCut::Make(Bone::Neck, 0.5f, k_Side, false);
    // Writes to None or to a number past the chains are dropped rather than landing in some other
    // chain, and reads of them below give an empty cut.
    s.Set(LimbChain::None, cut);
    s.Set(static_cast<LimbChain>(5), cut);
    EXPECT_EQ(s, DismemberState{});
    s.Set(LimbChain::Neck, cut);
    EXPECT_EQ(s.Get(LimbChain::Neck), cut);
    EXPECT_EQ(s.Get(LimbChain::None), LimbCut{});
    EXPECT_EQ(s.Get(static_cast<LimbChain>(9)), LimbCut{});

    DismemberState other;
    // Writing the field directly and going through Set must give the same state, and equal states
    // must have equal hashes.
    other.neck = cut;
    EXPECT_EQ(s, other);
    EXPECT_EQ(s.Hash(), other.Hash());
}

}  // namespace
}  // namespace qm
