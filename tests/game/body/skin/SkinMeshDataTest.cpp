/*
 * Checks how vertex weights move between game bones and the finer skin bones, where a limb can
 * have several twist bones. DominantBone goes from skin weights to one game bone, WeightAt goes
 * from a point on a game bone to skin weights, and Retwist applies that spreading to vertices
 * already in a build. The tests share the layout and bone lengths of SkinTestBody.
 */
#include "game/body/skin/SkinMeshData.h"

#include <gtest/gtest.h>

#include "support/SkinTestBody.h"

namespace qm {
namespace {

using test::SkinTestBody;

// Fills the slots in the order given and leaves the rest at their defaults. The list must fit the
// slots of BoneWeight; the longest one here has four entries.
eng::BoneWeight Weights(std::initializer_list<std::pair<int, float>> slots) {
    eng::BoneWeight w;
    int k = 0;
    for (const auto& [index, weight] : slots) {
        w.index[k] = index;
        w.weight[k++] = weight;
    }
    return w;
}

TEST(SkinBones, DominantBoneSumsInfluencesOfOneGameBone) {
    const SkinTestBody body = SkinTestBody::Make();
    const int twist0 = body.layout.TwistSkinIndex(Bone::ForearmL, 0);
    const int twist1 = body.layout.TwistSkinIndex(Bone::ForearmL, 1);
    struct Case {
        eng::BoneWeight w;
        Bone expected;
    };
    // Influences are added up per game bone before comparing: 0.3 + 0.3 = 0.6 for the forearm
    // beats 0.4 for the hand. In the last case the index past the end adds 0.4 to the head's 0.1,
    // and 0.5 beats the neck's 0.3. The even split goes to the bone listed first.
    const Case cases[] = {
        // Two forearm twists together outweigh the hand that leads.
        {Weights({{static_cast<int>(Bone::HandL), 0.4f}, {twist0, 0.3f}, {twist1, 0.3f}}), Bone::ForearmL},
        {Weights({{static_cast<int>(Bone::Chest), 0.5f}, {static_cast<int>(Bone::Neck), 0.5f}}), Bone::Chest},
        {Weights({{static_cast<int>(Bone::Chest), 0.2f},
                  {static_cast<int>(Bone::Neck), 0.3f},
                  {static_cast<int>(Bone::Head), 0.1f},
                  {body.layout.SkinBoneCount() - 1 + 5, 0.4f}}),
         Bone::Head},  // past the end counts as the head, like the face bones
    };
    for (const Case& c : cases) EXPECT_EQ(DominantBone(c.w, body.layout), c.expected);
}

TEST(SkinBones, WeightAtSpreadsAlongTheTwistBones) {
    const SkinTestBody body = SkinTestBody::Make();
    const float len = body.cfg.forearmLength;
    struct Case {
        float along;
        int first;
        float w0;
        int second;
        float w1;
    };
    // Three twist bones sit at 0, 0.5 and 1 of the length, so the place among them is along * 2:
    // 0.6 gives 1.2, which is 0.8 on bone 1 and 0.2 on bone 2. Beyond the end it stops at bone 2,
    // and the second slot names a neighbour with weight 0.
    const Case cases[] = {
        {0.75f, 1, 0.5f, 2, 0.5f},  // half and half on the second and third
        {0.0f, 0, 1.0f, 1, 0.0f},
        {1.2f, 2, 1.0f, 1, 0.0f},  // beyond the end: all on the last
        {0.6f, 1, 0.8f, 2, 0.2f},
    };
    for (const Case& c : cases) {
        const eng::BoneWeight w = WeightAt(body.View(), Bone::ForearmL, body.OnBone(Bone::ForearmL, c.along * len));
        EXPECT_EQ(w.index[0], body.layout.TwistSkinIndex(Bone::ForearmL, c.first)) << c.along;
        EXPECT_NEAR(w.weight[0], c.w0, 1e-5f) << c.along;
        EXPECT_EQ(w.index[1], body.layout.TwistSkinIndex(Bone::ForearmL, c.second)) << c.along;
        EXPECT_NEAR(w.weight[1], c.w1, 1e-5f) << c.along;
    }
    // A bone with a single twist bone hangs on it whole, wherever along the bone.
    SkinTestBody one = body;
    one.layout.twistCount[static_cast<size_t>(Bone::ForearmL)] = 1;
    for (const float along : {0.0f, 0.5f, 1.0f}) {
        const eng::BoneWeight w = WeightAt(one.View(), Bone::ForearmL, one.OnBone(Bone::ForearmL, along * len));
        EXPECT_EQ(w.index[0], one.layout.TwistSkinIndex(Bone::ForearmL, 0));
        EXPECT_EQ(w.weight[0], 1.0f);
        EXPECT_EQ(w.weight[1], 0.0f);
    }
    // A bone without twist bones keeps its own index, which equals its game bone number.
    const eng::BoneWeight hand = WeightAt(body.View(), Bone::HandL, body.OnBone(Bone::HandL, 0.05f));
    EXPECT_EQ(hand.index[0], static_cast<int>(Bone::HandL));
    EXPECT_EQ(hand.weight[0], 1.0f);
}

TEST(SkinBones, RetwistSpreadsOnlyWholeGameBoneWeights) {
    const SkinTestBody body = SkinTestBody::Make();
    SkinBuild b(1);
    const eng::Vec3 p = body.OnBone(Bone::UpperArmR, 0.1f);
    b.Add(p, eng::k_Up, eng::Vec2(0.0f), Bone::UpperArmR);
    b.Add(p, eng::k_Up, eng::Vec2(0.0f), Bone::Chest);
    b.Add(p, eng::k_Up, eng::Vec2(0.0f), Bone::UpperArmR);
    // Overwrites the whole weight that Add gave this vertex, making it the blended one that
    // Retwist must not touch.
    b.bw[2] = Weights({{static_cast<int>(Bone::UpperArmR), 0.7f}, {static_cast<int>(Bone::Chest), 0.3f}});
    const eng::BoneWeight blended = b.bw[2];
    Retwist(body.View(), b);
    EXPECT_EQ(body.layout.GameBone(b.bw[0].index[0]), Bone::UpperArmR);
    // Twist bones are numbered after the game bones, so an index from k_BoneCount up shows that
    // the weight has moved, while GameBone still leads back to the upper arm.
    EXPECT_GE(b.bw[0].index[0], k_BoneCount);
    EXPECT_EQ(b.bw[1].index[0], static_cast<int>(Bone::Chest));
    EXPECT_EQ(b.bw[2].index[0], blended.index[0]);
    EXPECT_EQ(b.bw[2].weight[1], blended.weight[1]);
}

}  // namespace
}  // namespace qm
