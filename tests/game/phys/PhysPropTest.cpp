// Props in the hands of the game's rig: the two-handed carry, slipping out of a hand pulled away,
// breaking under a hard blow, impact thresholds and going home.

#include <gtest/gtest.h>

#include <array>

#include "PropScene.h"
#include "engine/interaction/GrabInteractor.h"
#include "engine/scene/Scene.h"

namespace qm::test {
namespace {

using eng::Vec3;

constexpr Vec3 k_CrateAt{0.0f, 0.3f, 0.6f};  // resting on the floor in front of the player
// Just clear of the crate's sides, so the hand boxes do not shove it, with the crate in reach.
constexpr Vec3 k_LeftAtCrate{-0.36f, 0.3f, 0.6f};
constexpr Vec3 k_RightAtCrate{0.36f, 0.3f, 0.6f};

// Matches the whole name, so the boards of "Box1" are not counted for "Box0", and the prop they
// came from, which lacks the suffix, is not counted either.
int CountBoards(std::string_view name) {
    int boards = 0;
    for (PhysProp* prop : eng::Scene::FindAll<PhysProp>()) boards += prop->Object().Name() == name ? 1 : 0;
    return boards;
}

class PropTest : public PropScene {};

TEST_F(PropTest, ATwoHandedCratePassesToTheSupportHandAndFallsOnlyWhenBothLetGo) {
    Build(k_LeftAtCrate, k_RightAtCrate);
    PhysProp& crate = Prop("Crate", k_CrateAt);
    Step(10);
    const float mass = crate.Drive()->body->Mass();
    EXPECT_GE(mass, 6.0f);
    EXPECT_LE(mass, 14.0f);

    // The order of the grips sets the roles: the first hand to close holds the crate, the second
    // becomes its support.
    Grip(Hand::Left, true);
    Step();
    ASSERT_TRUE(crate.IsHeld());
    EXPECT_EQ(crate.HeldHand(), Hand::Left);
    // Starts as true so that the check for false proves HeldBy wrote to it.
    bool support = true;
    EXPECT_EQ(PhysProp::HeldBy(Hand::Left, support), &crate);
    EXPECT_FALSE(support);
    EXPECT_FALSE(Hands().IsPhysical(Hand::Left)) << "a holding hand is glued to its controller the same frame";
    EXPECT_TRUE(Hands().HandBody(Hand::Left)->IsKinematic());
    EXPECT_TRUE(Hands().IsPhysical(Hand::Right));

    Grip(Hand::Right, true);
    Step();
    EXPECT_EQ(crate.HeldHand(), Hand::Left);
    EXPECT_EQ(crate.SupportHand(), Hand::Right);
    EXPECT_EQ(PhysProp::HeldBy(Hand::Right, support), &crate);
    EXPECT_TRUE(support);

    // Lift it 40 cm with both hands.
    for (int i = 1; i <= 40; ++i) {
        // One centimetre a step, about 0.9 m/s at 90 steps a second. A single 40 cm jump would
        // leave the hands well away from the crate, and a crate left behind for long slides out of
        // the hand.
        const Vec3 up(0.0f, 0.01f * static_cast<float>(i), 0.0f);
        SetHand(Hand::Left, k_LeftAtCrate + up);
        SetHand(Hand::Right, k_RightAtCrate + up);
        Step();
    }
    Step(40);
    EXPECT_NEAR(crate.Drive()->body->Position().y, k_CrateAt.y + 0.4f, 0.06f);

    Grip(Hand::Left, false);
    Step();
    EXPECT_TRUE(crate.IsHeld());
    EXPECT_EQ(crate.HeldHand(), Hand::Right);
    EXPECT_EQ(crate.SupportHand(), Hand::None);
    EXPECT_EQ(PhysProp::HeldBy(Hand::Left, support), nullptr);
    EXPECT_EQ(PhysProp::HeldBy(Hand::Right, support), &crate);
    EXPECT_FALSE(support);
    Step(45);
    // Lifted to about 0.7 m, the crate may sag to 0.55 m in half a second on one hand, but not
    // drop to the floor at 0.3 m.
    EXPECT_GT(crate.Drive()->body->Position().y, k_CrateAt.y + 0.25f) << "the one hand left still carries it";
    EXPECT_TRUE(Hands().IsPhysical(Hand::Left));

    Grip(Hand::Right, false);
    Step();
    EXPECT_FALSE(crate.IsHeld());
    EXPECT_EQ(PhysProp::HeldBy(Hand::Right, support), nullptr);
    // One second, while a free fall of 0.4 m takes about 0.29 s, so the crate has time to settle.
    Step(90);
    EXPECT_NEAR(crate.Drive()->body->Position().y, k_CrateAt.y, 0.03f) << "dropped, it lands on the floor";
}

TEST_F(PropTest, AHandPulledFarFromAHeldCrateLetsItSlideOut) {
    Build(k_LeftAtCrate, Vec3(0.6f, 1.1f, -0.2f));
    PhysProp& crate = Prop("Crate", k_CrateAt);
    // Something heavy on the floor the crate cannot pass: a wall between it and where the hand goes.
    Solid(Vec3(0.0f, 1.0f, 1.2f), Vec3(3.0f, 2.0f, 0.2f), PhysMat::Stone);
    Step(10);
    Grip(Hand::Left, true);
    Step();
    ASSERT_TRUE(crate.IsHeld());
    // The hand goes through the wall; the crate is stopped at it.
    SetHand(Hand::Left, Vec3(-0.2f, 0.5f, 2.2f));
    Step(12);  // 0.13 s: too far, but not for long enough
    EXPECT_TRUE(crate.IsHeld());
    // Now 42 steps, about 0.47 s since the hand jumped away, so the grace time has to lie between
    // 0.13 s and this.
    Step(30);
    EXPECT_FALSE(crate.IsHeld());
    bool support = false;
    EXPECT_EQ(PhysProp::HeldBy(Hand::Left, support), nullptr);
    EXPECT_FALSE(Rig().leftInteractor->HasSelection()) << "the hand's grab is let go too";
    // The wall is 0.2 m thick around z = 1.2, so its near face is at 1.1; a centre short of that
    // shows the crate was not dragged through.
    EXPECT_LT(crate.Drive()->body->Position().z, 1.1f);
}

TEST_F(PropTest, AHardDropBreaksACrateIntoSixBoardsAndASoftOneDoesNot) {
    Build(Vec3(-0.3f, 1.1f, -0.2f), Vec3(0.3f, 1.1f, -0.2f));
    PhysProp& soft = Prop("Crate", Vec3(-2.0f, 0.5f, 2.0f));
    PhysProp& hard = Prop("Crate", Vec3(2.0f, 5.0f, 2.0f));
    // Breaking destroys the crate, after which the reference hard must not be touched. The Ref
    // turns null instead, and that is what the test reads.
    const eng::Ref<eng::GameObject> hardObject = &hard.Object();
    // About 1.67 s. The crate falls 4.7 m to its resting height of 0.3 m in just under a second,
    // which leaves time for the break and the scatter of the boards.
    Step(150);
    EXPECT_FALSE(soft.Broken()) << "a 20 cm drop";
    EXPECT_EQ(hardObject.Get(), nullptr) << "a broken crate is gone";
    const std::vector<PhysProp*> all = eng::Scene::FindAll<PhysProp>();
    int boards = 0;
    for (const PhysProp* board : all) {
        if (board->Object().Name() != "Crate_Board") continue;
        ++boards;
        // A crate of 10 kg gives boards of about 1.43 kg. Six of them at a seventh each weigh 8.57
        // kg, so the boards together are lighter than the crate.
        EXPECT_NEAR(board->Drive()->body->Mass(), 10.0f / 7.0f, 1e-4f);
        EXPECT_EQ(board->Object().Layer(), Layers::Prop);
        EXPECT_EQ(board->material, PhysMat::Wood);
        EXPECT_NEAR(eng::Distance(board->Drive()->body->Position(), Vec3(2.0f, 0.3f, 2.0f)), 0.0f, 3.0f);
    }
    EXPECT_EQ(boards, 6);
}

// When breaks is false there are no boards, and boardMass is not compared.
struct ImpactCase {
    float mass;     // kg
    float impulse;  // N·s
    bool breaks;
    float boardMass;  // kg
};

TEST_F(PropTest, OneImpactAtTheBreakImpulseBreaksIntoBoardsOfASeventhOfTheMass) {
    Build(Vec3(-0.3f, 1.1f, -0.2f), Vec3(0.3f, 1.1f, -0.2f));
    eng::GameObject& wall = Solid(Vec3(0.0f, 5.0f, 10.0f), Vec3(1.0f), PhysMat::Stone);
    // The limit itself breaks: 39.9 holds and 40.0 does not. A seventh of 2 kg would be 0.29 kg,
    // so that row shows a floor of 0.4 kg for a board; 14 kg gives exactly 2 kg.
    const std::array<ImpactCase, 4> cases = {{{8.0f, 39.9f, false, 0.0f},
                                              {8.0f, 40.0f, true, 8.0f / 7.0f},
                                              {2.0f, 40.0f, true, 0.4f},
                                              {14.0f, 41.0f, true, 2.0f}}};
    int n = 0;
    for (const ImpactCase& c : cases) {
        const std::string name = "Box" + std::to_string(n);
        eng::GameObject& object = eng::GameObject::Create(name);
        // The counter goes up here, after the name has used it, so Box0 stands at x = 0 and Box1
        // at x = 2, apart from each other's boards.
        object.GetTransform().SetPosition(Vec3(static_cast<float>(n++) * 2.0f, 5.0f, 5.0f));
        {
            // The batch ends with this block, so mass and breakImpulse are in place before the
            // contact is delivered.
            eng::Scene::Batch batch;
            object.AddComponent<eng::BoxCollider>().SetSize(Vec3(0.4f, 0.4f, 0.4f));
            // Kinematic, so the box hangs at y = 5 and no landing adds an impact of its own.
            object.AddComponent<eng::Rigidbody>().SetKinematic(true);
            PhysProp& prop = object.AddComponent<PhysProp>();
            prop.mass = c.mass;
            prop.breakImpulse = 40.0f;
        }
        PhysProp& prop = *object.GetComponent<PhysProp>();
        // The collision holds just a span over this point, so the point has to outlive the
        // OnContact call.
        const eng::ContactPoint point{object.GetTransform().Position(), Vec3(0.0f, 1.0f, 0.0f), 0.0f, c.impulse};
        eng::Collision hit;
        hit.collider = object.GetComponent<eng::BoxCollider>();
        hit.otherCollider = wall.GetComponent<eng::BoxCollider>();
        hit.body = object.GetComponent<eng::Rigidbody>();
        hit.impulse = Vec3(0.0f, c.impulse, 0.0f);
        hit.relativeVelocity = Vec3(0.0f, -6.0f, 0.0f);
        hit.points = std::span<const eng::ContactPoint>(&point, 1);
        // Called directly rather than through a simulated hit, since a solver could not be made to
        // deliver 39.9 and 40.0 exactly.
        prop.OnContact(hit);
        // Read before the step, because a broken prop may be destroyed during it; after that the
        // test goes by the name alone.
        EXPECT_EQ(prop.Broken(), c.breaks) << name;
        Step();
        const std::string boardName = name + "_Board";
        EXPECT_EQ(CountBoards(boardName), c.breaks ? 6 : 0) << name;
        for (const PhysProp* board : eng::Scene::FindAll<PhysProp>()) {
            if (board->Object().Name() == boardName) {
                EXPECT_NEAR(board->mass, c.boardMass, 1e-5f) << name;
            }
        }
    }
}

TEST_F(PropTest, ADroppedPropGoesHomeAfterItsIdleTimeButNeverWhileHeld) {
    Build(Vec3(-0.2f, 0.15f, 0.8f), Vec3(0.3f, 1.1f, -0.2f));
    PhysProp& bucket = Prop("Bucket", Vec3(0.0f, 0.15f, 0.8f));
    bucket.returnAfter = 1.0f;
    Step(10);
    const Vec3 home = bucket.Home().position;
    Grip(Hand::Left, true);
    Step();
    ASSERT_TRUE(bucket.IsHeld());
    for (int i = 1; i <= 30; ++i) {
        // Thirty steps of 2 cm to the left and 2 cm up carry the hand about 0.85 m from where it
        // gripped, well clear of the distances checked below.
        SetHand(Hand::Left, Vec3(-0.2f - 0.02f * static_cast<float>(i), 0.15f + 0.02f * static_cast<float>(i), 0.8f));
        Step();
    }
    Step(120);  // held far longer than its idle time
    EXPECT_GT(eng::Distance(bucket.Drive()->body->Position(), home), 0.4f);
    Grip(Hand::Left, false);
    Step(85);  // about 0.95 s idle
    EXPECT_GT(eng::Distance(bucket.Drive()->body->Position(), home), 0.3f) << "not yet";
    // Now 95 steps, about 1.06 s after the release. The fall takes part of that, so the idle time
    // has to count from letting go, not from landing.
    Step(10);
    EXPECT_LT(eng::Distance(bucket.GetTransform().Position(), home), 0.02f);
}

TEST_F(PropTest, LosingAuthorityLetsGoAndGainingItGivesThePropBackToTheHandStillGripping) {
    Build(k_LeftAtCrate, Vec3(0.6f, 1.1f, -0.2f));
    PhysProp& crate = Prop("Crate", k_CrateAt);
    Step(10);
    Grip(Hand::Left, true);
    Step();
    ASSERT_TRUE(crate.IsHeld());
    ItemPose hand;
    EXPECT_FALSE(crate.TryGetHandPose(Hand::Right, hand));
    ASSERT_TRUE(crate.TryGetHandPose(Hand::Left, hand));
    const Vec3 controller = Rig().leftInteractor->AttachTransform().Position();
    EXPECT_LT(eng::Distance(hand.position, controller), 0.02f) << "the hand is shown where it holds the crate";

    // Losing authority ends the hold but leaves the interactor's selection closed on the crate.
    // That selection is what lets the crate return to the same hand when authority comes back
    // below.
    crate.AuthorityChanged(false);
    EXPECT_FALSE(crate.IsHeld());
    EXPECT_TRUE(crate.Drive()->body->IsKinematic()) << "another peer moves it now";
    bool support = false;
    EXPECT_EQ(PhysProp::HeldBy(Hand::Left, support), nullptr);
    EXPECT_TRUE(Rig().leftInteractor->HasSelection()) << "the grip is still closed on it";

    crate.AuthorityChanged(true);
    EXPECT_TRUE(crate.IsHeld());
    EXPECT_EQ(crate.HeldHand(), Hand::Left);
    EXPECT_FALSE(crate.Drive()->body->IsKinematic());
    EXPECT_EQ(PhysProp::HeldBy(Hand::Left, support), &crate);

    // Unlike the loss of authority, this ends the interactor's selection too, so no closed grip is
    // left to take the crate up again.
    PhysProp::DropHeld(Hand::Left);
    EXPECT_FALSE(crate.IsHeld());
    EXPECT_EQ(PhysProp::HeldBy(Hand::Left, support), nullptr);
    EXPECT_FALSE(Rig().leftInteractor->HasSelection());
}

}  // namespace
}  // namespace qm::test
