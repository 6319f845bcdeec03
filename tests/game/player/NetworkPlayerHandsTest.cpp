// The local human's hands through a real room: a hand closed on a severed piece is full, and the
// poses say so to the server as they do for a held weapon, so that hand presses no wound and takes
// nothing from the belt.

#include <gtest/gtest.h>

#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/core/Layers.h"
#include "support/TreatmentScene.h"

namespace qm::test {
namespace {

constexpr eng::Vec3 k_ClearOfEverything{0.45f, 1.45f, 0.15f};  // m: far from the pouches and the bot's hands

using NetworkPlayerHandsTest = TreatmentTest;

TEST_F(NetworkPlayerHandsTest, AHandHoldingASeveredPieceIsShownHoldingIt) {
    MoveHand(Hand::Right, k_ClearOfEverything);
    eng::GameObject& piece = eng::GameObject::Create("SeveredHand");
    piece.SetLayer(Layers::Gib);
    piece.GetTransform().SetPosition(m_Rig->rightController->GetTransform().Position());
    piece.AddComponent<eng::SphereCollider>().SetRadius(0.03f);
    auto& body = piece.AddComponent<eng::Rigidbody>();
    body.SetMass(0.3f);
    body.SetUseGravity(false);
    ASSERT_FALSE(LatestPose(*m_Human).Has(PoseFlags::RightHolding));

    Grip(Hand::Right, 1.0f);
    ASSERT_TRUE(PumpUntil([&] { return m_Rig->GoreHeld(Hand::Right) == &piece.GetTransform(); }));
    EXPECT_TRUE(PumpUntil([&] { return LatestPose(*m_Human).Has(PoseFlags::RightHolding); }))
        << "the server is told the hand is full";
    EXPECT_FALSE(LatestPose(*m_Human).Has(PoseFlags::LeftHolding));

    Grip(Hand::Right, 0.0f);
    ASSERT_TRUE(PumpUntil([&] { return m_Rig->GoreHeld(Hand::Right) == nullptr; }));
    EXPECT_TRUE(PumpUntil([&] { return !LatestPose(*m_Human).Has(PoseFlags::RightHolding); }));
}

}  // namespace
}  // namespace qm::test
