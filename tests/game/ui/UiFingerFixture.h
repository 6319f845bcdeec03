#pragma once
// Widgets on a board in front of the real rig, pressed and dragged by the rig's scripted fingertips.

#include <gtest/gtest.h>

#include "../player/RigFixture.h"
#include "engine/math/Rotation.h"
#include "engine/tracking/ScriptedDevice.h"
#include "game/ui/UiPoke.h"

namespace qm::test {

class UiFingerTest : public RigTest {
protected:
    // The board stands half a metre in front of the player, facing them.
    static constexpr eng::Vec3 k_Board{0.0f, 1.2f, 0.5f};
    static constexpr eng::Vec3 k_Away{0.0f, 0.6f, -0.4f};  // a fingertip far from every widget

    void SetUp() override {
        RigTest::SetUp();
        Tip(Hand::Left, k_Away + eng::Vec3(-0.2f, 0.0f, 0.0f));
        Tip(Hand::Right, k_Away);
        Step();
    }

    // Moves the scripted controller so that its fingertip lands on `world`.
    void Tip(Hand hand, eng::Vec3 world) {
        const eng::TrackedNode node = hand == Hand::Left ? eng::TrackedNode::LeftHand : eng::TrackedNode::RightHand;
        Device().SetPose(node, world - UiPoke::k_TipOffset, eng::Quat::Identity());
    }

    // The fingertip as the widgets see it.
    eng::Vec3 SeenTip(Hand hand) {
        const eng::GameObject* controller =
            hand == Hand::Left ? Rig().leftController.Get() : Rig().rightController.Get();
        return controller ? UiPoke::Tip(controller->GetTransform()) : eng::Vec3(1e9f);
    }

    // Presses with the right fingertip: one frame in front of `target`, then `framesInside` inside it.
    void Poke(eng::Vec3 target, int framesInside = 3) {
        Tip(Hand::Right, target + eng::Vec3(0.0f, 0.0f, -0.07f));
        Step();
        Tip(Hand::Right, target);
        Step(framesInside);
    }

    void Withdraw() {
        Tip(Hand::Right, k_Away);
        Step();
    }
};

}  // namespace qm::test
