// Hanging limbs on real physics: attaching replaces an older limb, the break force floor, a
// jumping body carries its piece along, releasing, rebinding to a corpse, and a limb that is freed
// exactly once however many physics steps a frame runs.

#include <gtest/gtest.h>

#include "engine/physics/Colliders.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/Time.h"
#include "game/feedback/TimedDestroy.h"
#include "game/gore/GoreFX.h"
#include "game/gore/HangingLimb.h"
#include "support/GoreScene.h"

namespace qm {
namespace {

class HangingLimbTest : public test::GoreTest {
protected:
    // Also called by hand in the last test after a reset, so it must be able to run twice in one
    // test and set both pointers anew.
    void SetUp() override {
        test::GoreTest::SetUp();
        MakeHub();
        owner = &eng::GameObject::Create("Body");
        // A child of the owner, as a limb's bone is of its body; the limb hangs on this transform
        // and not on the owner's.
        bone = &eng::GameObject::Create("ForearmL", &owner->GetTransform());
        bone->GetTransform().SetPosition({0.0f, 1.2f, 0.0f});
    }
    // Makes a free body 0.1 m below the bone with no joint yet; hanging it up is left to Attach.
    // At 0.5 kg, an impulse of 1 changes its speed by 2 m/s.
    eng::Rigidbody& Piece(const char* name = "Hand") {
        eng::GameObject& p = eng::GameObject::Create(name);
        p.SetLayer(Layers::Gib);
        p.GetTransform().SetPosition({0.0f, 1.1f, 0.0f});
        p.AddComponent<eng::SphereCollider>().SetRadius(0.04f);
        auto& rb = p.AddComponent<eng::Rigidbody>();
        rb.SetMass(0.5f);
        return rb;
    }
    // The cut lies at y = 1.15, half way between bone and piece. The final 8 is how many seconds
    // the piece lasts once freed, not while it hangs.
    HangingLimb* Attach(eng::Rigidbody& piece, float breakForce = 200.0f) {
        return HangingLimb::Attach(owner, LimbChain::LeftArm, static_cast<uint8_t>(Bone::ForearmL),
                                   &bone->GetTransform(), {0.0f, 1.15f, 0.0f}, &piece, nullptr, breakForce, 8.0f);
    }
    eng::GameObject* owner = nullptr;
    eng::GameObject* bone = nullptr;
};

TEST_F(HangingLimbTest, ASecondAttachOnTheSameChainFreesTheFirstAndTheBreakForceHasAFloor) {
    eng::Rigidbody& first = Piece("First");
    // 10 is below the least break force, so the joint gets the floor and not the value asked for.
    HangingLimb* old = Attach(first, 10.0f);
    ASSERT_NE(old, nullptr);
    EXPECT_EQ(old->Object().Name(), "HangingLimb_LeftArm");
    EXPECT_FLOAT_EQ(old->Joint()->breakForce, HangingLimb::k_MinBreakForce);
    eng::Rigidbody& second = Piece("Second");
    HangingLimb* now = Attach(second);
    ASSERT_NE(now, nullptr);
    EXPECT_TRUE(old->Freed());
    // A body's chain holds one limb at a time: the freed one leaves the registry at once, though
    // its object can still be read here.
    EXPECT_EQ(HangingLimb::All().size(), 1u);
    EXPECT_EQ(HangingLimb::PieceOf(owner, LimbChain::LeftArm), &second);
    const auto* timer = first.Object().GetComponent<TimedDestroy>();
    ASSERT_NE(timer, nullptr) << "the freed piece falls and goes after its lifetime";
    EXPECT_FLOAT_EQ(timer->seconds, 8.0f);
    EXPECT_EQ(second.Object().GetComponent<TimedDestroy>(), nullptr) << "a hanging piece lives with the body";
}

TEST_F(HangingLimbTest, TheAttachRefusesAMissingBoneOrPiece) {
    eng::Rigidbody& piece = Piece();
    EXPECT_EQ(HangingLimb::Attach(owner, LimbChain::Neck, 2, nullptr, {}, &piece, nullptr, 100.0f, 5.0f), nullptr);
    EXPECT_EQ(HangingLimb::Attach(owner, LimbChain::Neck, 2, &bone->GetTransform(), {}, nullptr, nullptr, 100.0f, 5.0f),
              nullptr);
    // A refused attach must leave nothing behind in the registry.
    EXPECT_TRUE(HangingLimb::All().empty());
}

TEST_F(HangingLimbTest, ABodyThatJumpsTwoMetresTakesItsPieceAlong) {
    eng::Rigidbody& piece = Piece();
    ASSERT_NE(Attach(piece), nullptr);
    // A third of a second for the piece to settle, so that the distance measured below comes from
    // the jump and not from its first swing.
    Step(30);
    const eng::Vec3 before = piece.Position();
    bone->GetTransform().SetPosition(bone->GetTransform().Position() + eng::Vec3(2.0f, 0.0f, 0.0f));
    Step(2);
    // Two steps last about 0.022 s. A piece merely pulled by its joint would need some 90 m/s to
    // cover 2 m in that time, so it has to be moved along with the bone.
    EXPECT_NEAR(piece.Position().x - before.x, 2.0f, 0.1f);
    EXPECT_NE(HangingLimb::PieceOf(owner, LimbChain::LeftArm), nullptr) << "the joint held";
}

TEST_F(HangingLimbTest, ReleasingFreesOnlyWhatHangs) {
    eng::Rigidbody& loose = Piece("Loose");
    // Releasing a body that hangs on nothing is allowed and does nothing.
    HangingLimb::Release(&loose);
    EXPECT_FALSE(HangingLimb::Release(owner, LimbChain::LeftArm, eng::Vec3(0.0f)));
    eng::Rigidbody& piece = Piece();
    HangingLimb* limb = Attach(piece);
    ASSERT_NE(limb, nullptr);
    // The chain has to match: asking for the other arm returns false and leaves this limb hanging,
    // as the next call shows.
    EXPECT_FALSE(HangingLimb::Release(owner, LimbChain::RightArm, eng::Vec3(0.0f)));
    EXPECT_TRUE(HangingLimb::Release(owner, LimbChain::LeftArm, eng::Vec3(0.0f, 0.0f, 2.0f)));
    EXPECT_TRUE(limb->Freed());
    Step();
    // An impulse of 2 on 0.5 kg gives 4 m/s; the check asks for only 1 to leave room for what else
    // acts during the step.
    EXPECT_GT(piece.Velocity().z, 1.0f) << "the release impulse threw the piece";
    EXPECT_EQ(HangingLimb::PieceOf(owner, LimbChain::LeftArm), nullptr);
}

TEST_F(HangingLimbTest, RebindHandsTheLimbToTheCorpsesBoneUnlessTheArrayIsTooShort) {
    eng::Rigidbody& piece = Piece();
    ASSERT_NE(Attach(piece), nullptr);
    eng::GameObject& corpse = eng::GameObject::Create("Corpse");
    eng::GameObject& corpseBone = eng::GameObject::Create("ForearmL", &corpse.GetTransform());
    corpseBone.GetTransform().SetPosition({3.0f, 1.2f, 0.0f});
    auto& ragdoll = corpseBone.AddComponent<eng::CapsuleCollider>();
    // Indexed by Bone, with null for each bone that the corpse in this test does not have.
    std::array<eng::Transform*, 16> bones{};
    bones[static_cast<size_t>(Bone::ForearmL)] = &corpseBone.GetTransform();
    std::array<eng::Collider*, 1> ignore{&ragdoll};
    // Too short for the forearm's index: the owner changes, the bone stays.
    HangingLimb::Rebind(owner, &corpse, std::span<eng::Transform* const>(bones.data(), 3), {});
    EXPECT_EQ(HangingLimb::PieceOf(&corpse, LimbChain::LeftArm), &piece);
    Step(2);
    // Still near x = 0, because the piece hangs on the old body's bone although the corpse now
    // owns it.
    EXPECT_LT(piece.Position().x, 0.5f);
    // Rebinding an owner to itself is allowed; here it changes only the bone and the colliders to
    // ignore.
    HangingLimb::Rebind(&corpse, &corpse, bones, ignore);
    EXPECT_TRUE(eng::Physics::IsIgnoringCollision(*piece.Object().GetComponent<eng::Collider>(), ragdoll));
    Step(2);
    EXPECT_GT(piece.Position().x, 2.5f) << "the piece follows the corpse's bone";
}

TEST_F(HangingLimbTest, ALimbIsFreedExactlyOnceWhateverAsksForItInTheSameFrame) {
    eng::Rigidbody& piece = Piece();
    HangingLimb* limb = Attach(piece);
    ASSERT_NE(limb, nullptr);
    eng::Ref<HangingLimb> ref(limb);
    const int before = Drops().ParticleCount();
    // Computed with the emitter's own function, so the number stays right on a headset too. On a
    // desktop with the default config it is 12 x 2.4 = 28.8, so 29 drops.
    const int spurt = GoreFX::SpurtCount(*GoreFX::Config(), 12.0f, GoreFX::Mobile());
    eng::Scene::Destroy(*bone);
    // The lost bone, a grab and a completed cut may all ask before the limb's object is gone.
    EXPECT_TRUE(limb->Free(eng::Vec3(0.0f)));
    // The second call reports false and its impulse must be dropped: 3 on 0.5 kg would throw the
    // piece at 6 m/s.
    EXPECT_FALSE(limb->Free(eng::Vec3(0.0f, 0.0f, 3.0f)));
    HangingLimb::Release(&piece);
    EXPECT_EQ(Drops().ParticleCount() - before, spurt) << "one spurt from the stump, not two";
    // A second timer would show that the piece had been freed twice.
    EXPECT_EQ(piece.Object().GetComponents<TimedDestroy>().size(), 1u);
    // One frame that runs two fixed steps with the bone gone.
    eng::Application::StepFrame(2.0f * test::k_GoreStep);
    EXPECT_FALSE(ref);
    EXPECT_TRUE(HangingLimb::All().empty());
    // Two steps of falling add only about 0.2 m/s, so a limit of 1 clearly tells a plain fall from
    // the refused 6 m/s throw.
    EXPECT_LT(eng::Length(piece.Velocity()), 1.0f) << "the refused second free threw nothing";
}

TEST_F(HangingLimbTest, ALimbForgottenWithTheSceneLeavesTheRegistry) {
    ASSERT_NE(Attach(Piece()), nullptr);
    // Everything dropped without its callbacks, as between test cases: no later release may meet it.
    eng::ResetProcessState();
    EXPECT_TRUE(HangingLimb::All().empty());
    // The reset dropped the objects that owner and bone pointed to, so both must be made again
    // before the next attach.
    SetUp();
    ASSERT_NE(Attach(Piece()), nullptr);
    // Exactly one, so nothing from before the reset has come back into the registry.
    EXPECT_EQ(HangingLimb::All().size(), 1u);
}

}  // namespace
}  // namespace qm
