// The lobby's figure of the player with the real rig and a scripted headset: hidden until the
// first late frame finds a rig in the lobby, then posed from the tracked head and hands, and
// hidden again when the rig goes.

#include <gtest/gtest.h>

#include "RigFixture.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "game/body/mannequin/Mannequin.h"
#include "game/player/AvatarView.h"
#include "game/player/LobbyBody.h"
#include "support/MannequinFixture.h"

namespace qm::test {
namespace {

class LobbyBodyTest : public RigTest {
protected:
    void SetUp() override {
        RigTest::SetUp();
        m_Avatar = std::make_unique<StandingAvatar>();
        GiveMaterials(*m_Avatar->body);
        m_Avatar->view->mannequin = *m_Avatar->body;
        m_Avatar->body->Build(AvatarConfig{});
        m_Figure = &m_Avatar->root->AddComponent<LobbyBody>();
        m_Figure->avatar = *m_Avatar->view;
    }

    bool AllHidden() const {
        for (const eng::Ref<eng::Renderer>& ref : m_Avatar->body->SkinRenderers()) {
            if (!ref->ForceRenderingOff()) return false;
        }
        return true;
    }
    bool AllShown() const {
        for (const eng::Ref<eng::Renderer>& ref : m_Avatar->body->SkinRenderers()) {
            if (ref->ForceRenderingOff()) return false;
        }
        return true;
    }

    std::unique_ptr<StandingAvatar> m_Avatar;
    LobbyBody* m_Figure = nullptr;
};

TEST_F(LobbyBodyTest, TheFigureFollowsTheTrackedHandsAndHeadAsTheOwnersOwnView) {
    Device().SetPose(eng::TrackedNode::LeftHand, {-0.35f, 1.2f, 0.4f}, eng::Quat::Identity());
    Device().SetPose(eng::TrackedNode::RightHand, {0.3f, 1.0f, 0.35f}, eng::Quat::Identity());
    Step(3);
    ASSERT_TRUE(m_Figure->Shown());
    EXPECT_TRUE(AllShown());
    EXPECT_TRUE(m_Avatar->view->LocalHuman());
    EXPECT_FALSE(m_Avatar->view->IsBot());
    // The solved hands stand where the rig says the hands are, within the wrist's offset.
    for (Hand hand : {Hand::Left, Hand::Right}) {
        const eng::Vec3 tracked = Rig().GetHand(hand).position;
        const eng::Vec3 shown =
            m_Avatar->view->BoneTransform(hand == Hand::Left ? Bone::HandL : Bone::HandR)->Position();
        EXPECT_LT(eng::Distance(tracked, shown), 0.12f) << static_cast<int>(hand);
    }
    // The head moves the body: a step to the side carries the pelvis along.
    const float pelvisX = m_Avatar->view->BoneTransform(Bone::Pelvis)->Position().x;
    Device().SetPose(eng::TrackedNode::Head, {0.6f, 1.7f, 0.0f}, eng::Quat::Identity());
    Step(120);
    EXPECT_GT(m_Avatar->view->BoneTransform(Bone::Pelvis)->Position().x, pelvisX + 0.4f);
}

TEST_F(LobbyBodyTest, WithoutTheRigTheFigureHidesAndShowingTwiceChangesNothing) {
    Step();
    ASSERT_TRUE(AllShown());
    m_Figure->Show(true);
    EXPECT_TRUE(AllShown());
    eng::Scene::Destroy(Rig().Object());
    Step(2);
    EXPECT_FALSE(m_Figure->Shown());
    EXPECT_TRUE(AllHidden());
}

}  // namespace
}  // namespace qm::test
