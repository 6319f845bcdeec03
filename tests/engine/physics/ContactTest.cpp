/*
 * Drops, pushes and teleports boxes through a running physics scene and checks which contacts are
 * reported, who hears them and where the boxes end up. The tests share one order: build the
 * bodies, subscribe a listener, advance with Step, then compare the listener's counters or the
 * bodies' poses. Heard and TriggerLog turn events into counts, so a missed or doubled event shows
 * as a wrong number. Time is counted in steps of 1/90 s, which is why loop lengths and expected
 * heights belong together.
 */
#include <gtest/gtest.h>

#include <vector>

#include "PhysicsFixture.h"
#include "engine/scene/Scene.h"

namespace eng::test {
namespace {

// The callbacks capture this, so a Heard must stay where it is once Listen has run: a copy would
// leave them writing to the first one. The tokens are declared last and so are destroyed before
// the list.
struct Heard {
    std::vector<Collision> began;
    int stayed = 0;
    int ended = 0;
    std::vector<Subscription> tokens;
    void Listen(ContactEvents& events) {
        tokens.push_back(events.began.Subscribe([this](const Collision& c) { began.push_back(c); }));
        tokens.push_back(events.stayed.Subscribe([this](const Collision&) { ++stayed; }));
        tokens.push_back(events.ended.Subscribe([this](const Collision&) { ++ended; }));
    }
};

TEST_F(PhysicsTest, ContactBeginCarriesTheImpactToBothSides) {
    GameObject& ground = StaticBox("ground", Vec3(0, -0.5f, 0), Vec3(10, 1, 10));
    Rigidbody& ball = DynamicBox("ball", Vec3(0, 2, 0), Vec3(0.2f), 2.0f);
    ball.SetSpeculative(true);  // its empty predicted contacts ahead of the impact must not count
    Heard onBall;
    Heard onGround;
    onBall.Listen(ball.Contacts());
    onGround.Listen(ground.GetComponent<BoxCollider>()->Contacts());
    // Sampled before each step, so after the loop it holds the speed from just before the impact.
    // The underside falls 1.9 m, which takes about 56 steps and ends near 6.1 m/s; the 120 steps
    // only bound the wait.
    float lastFall = 0;
    for (int i = 0; i < 120 && onBall.began.empty(); ++i) {
        lastFall = ball.Velocity().y;
        Step();
    }
    ASSERT_EQ(onBall.began.size(), 1u);
    ASSERT_EQ(onGround.began.size(), 1u);
    const Collision& hit = onBall.began.front();
    EXPECT_EQ(hit.otherCollider, ground.GetComponent<BoxCollider>());
    EXPECT_EQ(hit.body, &ball);
    // With 2 kg at about 6.1 m/s the full stop is worth some 12 N·s, and the check asks for half
    // of it.
    EXPECT_GT(hit.impulse.y, 0.5f * 2.0f * -lastFall) << "the blow stops most of the fall on the first step";
    EXPECT_LT(hit.relativeVelocity.y, -3.0f) << "the approach, from before the solve";
    EXPECT_GT(hit.normal.y, 0.9f);
    EXPECT_FALSE(hit.points.empty());
    const Collision& felt = onGround.began.front();
    // Each side gets the collision from its own view, so the impulse and the relative velocity
    // change sign between the two.
    EXPECT_NEAR(felt.impulse.y, -hit.impulse.y, 1e-4f);
    EXPECT_GT(felt.relativeVelocity.y, 3.0f);
    Step(5);
    EXPECT_GT(onBall.stayed, 0);
    // The jump parts the pair without a bounce, so a single step must report the end exactly once
    // to each side.
    ball.SetPosition(Vec3(0, 5, 0));
    Step();
    EXPECT_EQ(onBall.ended, 1);
    EXPECT_EQ(onGround.ended, 1);
}

TEST_F(PhysicsTest, AKinematicBodyHearsWhatItStrikes) {
    Rigidbody& bat = DynamicBox("bat", Vec3(0, 1, 0), Vec3(0.3f));
    bat.SetKinematic(true);
    Rigidbody& box = DynamicBox("box", Vec3(0.5f, 1, 0), Vec3(0.3f));
    box.SetUseGravity(false);
    Heard onBat;
    onBat.Listen(bat.Contacts());
    Step();
    for (int i = 1; i <= 10 && onBat.began.empty(); ++i) {
        // The facing sides start 0.2 m apart and each move covers 0.05 m, so the bat reaches the
        // box after about four of the ten moves.
        bat.MovePosition(Vec3(0.05f * static_cast<float>(i), 1, 0));
        Step();
    }
    ASSERT_EQ(onBat.began.size(), 1u);
    EXPECT_EQ(onBat.began.front().otherBody, &box);
    // The bat strikes toward +x, so the impulse it feels itself points to -x.
    EXPECT_LT(onBat.began.front().impulse.x, 0.0f);
}

struct TriggerLog {
    int entered = 0;
    int exited = 0;
    Subscription a;
    Subscription b;
    void Listen(Collider& collider) {
        a = collider.Contacts().triggerEntered.Subscribe([this](Collider&, Collider&) { ++entered; });
        b = collider.Contacts().triggerExited.Subscribe([this](Collider&, Collider&) { ++exited; });
    }
};

TEST_F(PhysicsTest, TriggersReportEnterAndExitAlsoBetweenKinematicBodies) {
    Rigidbody& zone = DynamicBox("zone", Vec3(0, 1, 0), Vec3(1.0f));
    zone.SetKinematic(true);
    zone.GetComponent<BoxCollider>()->SetTrigger(true);
    Rigidbody& visitor = DynamicBox("visitor", Vec3(-3, 1, 0), Vec3(0.2f));
    visitor.SetKinematic(true);
    TriggerLog inZone;
    TriggerLog inVisitor;
    inZone.Listen(*zone.GetComponent<BoxCollider>());
    inVisitor.Listen(*visitor.GetComponent<BoxCollider>());
    Step();
    EXPECT_EQ(inZone.entered, 0);
    // The visitor travels from x = -3 to 3 and overlaps the zone while its centre is within 0.6 m
    // of the middle, from about move 24 to move 36. Moves of 0.1 m are too short to jump over the
    // zone.
    for (int i = 1; i <= 60; ++i) {
        visitor.MovePosition(Vec3(-3.0f + 0.1f * static_cast<float>(i), 1, 0));
        Step();
    }
    EXPECT_EQ(inZone.entered, 1);
    EXPECT_EQ(inZone.exited, 1);
    EXPECT_EQ(inVisitor.entered, 1);
    EXPECT_EQ(inVisitor.exited, 1);
    // A trigger pushes nothing: a dynamic box falls through it.
    Rigidbody& falling = DynamicBox("falling", Vec3(0, 2, 0), Vec3(0.2f));
    // In 60 steps a free fall covers about 2.2 m, from y = 2 to just below zero; a solid zone
    // would have stopped the box at 1.6.
    Step(60);
    EXPECT_LT(falling.Position().y, 0.0f);
}

TEST_F(PhysicsTest, TheLayerMatrixAndIgnoredPairsDecideWhatCollides) {
    Physics::IgnoreLayerCollision(3, 4);
    // The two floors do not overlap in x (-5 to 5 and 7 to 9), so each box has just one floor that
    // could hold it.
    StaticBox("floor3", Vec3(0, -0.5f, 0), Vec3(10, 1, 10), 3);
    Rigidbody& passes = DynamicBox("passes", Vec3(0, 0.5f, 0), Vec3(0.2f), 1.0f, 4);
    Rigidbody& rests = DynamicBox("rests", Vec3(2, 0.5f, 0), Vec3(0.2f), 1.0f, 5);
    GameObject& floor = StaticBox("floor0", Vec3(8, -0.5f, 0), Vec3(2, 1, 2));
    Rigidbody& ignored = DynamicBox("ignored", Vec3(8, 0.5f, 0), Vec3(0.2f));
    Physics::IgnoreCollision(*floor.GetComponent<BoxCollider>(), *ignored.GetComponent<BoxCollider>());
    // Switching kinematic and back keeps the pair ignored.
    ignored.SetKinematic(true);
    Step();
    ignored.SetKinematic(false);
    Step(60);
    EXPECT_LT(passes.Position().y, -1.0f);
    EXPECT_NEAR(rests.Position().y, 0.1f, 0.02f);
    EXPECT_LT(ignored.Position().y, -1.0f);
    // Ignoring a pair that already touches takes effect at once.
    Physics::IgnoreCollision(*floor.GetComponent<BoxCollider>(), *ignored.GetComponent<BoxCollider>(), false);
    ignored.SetPosition(Vec3(8, 0.1f, 0));
    // Setting the position keeps the velocity, and after 60 steps of falling that is about 6.5 m/s
    // downward.
    ignored.SetVelocity(Vec3(0.0f));
    Step(30);
    EXPECT_NEAR(ignored.Position().y, 0.1f, 0.02f);
    Physics::IgnoreCollision(*floor.GetComponent<BoxCollider>(), *ignored.GetComponent<BoxCollider>());
    Step(30);
    EXPECT_LT(ignored.Position().y, -0.2f);
}

// A room makes pairs at every death (a corpse's bones among themselves); they go with their
// colliders, while a pair of two colliders that stay still holds.
TEST_F(PhysicsTest, AnIgnoredPairGoesWithEitherOfItsColliders) {
    GameObject& floor = StaticBox("floor", Vec3(0, -0.5f, 0), Vec3(10, 1, 10));
    Rigidbody& kept = DynamicBox("kept", Vec3(0, 0.5f, 0), Vec3(0.2f));
    Rigidbody& gone = DynamicBox("gone", Vec3(2, 0.5f, 0), Vec3(0.2f));
    const BoxCollider& ground = *floor.GetComponent<BoxCollider>();
    const BoxCollider& stays = *kept.GetComponent<BoxCollider>();
    Physics::IgnoreCollision(ground, stays);
    Physics::IgnoreCollision(ground, *gone.GetComponent<BoxCollider>());
    // Three colliders make three pairs, and gone belongs to two of them, so its destruction must
    // leave only the pair of ground and stays.
    Physics::IgnoreCollision(stays, *gone.GetComponent<BoxCollider>());
    ASSERT_EQ(Physics::IgnoredPairCount(), 3u);
    Scene::Destroy(gone.Object());
    Step();
    EXPECT_EQ(Physics::IgnoredPairCount(), 1u);
    EXPECT_TRUE(Physics::IsIgnoringCollision(ground, stays));
    Step(60);
    EXPECT_LT(kept.Position().y, -1.0f) << "the pair that stayed is still ignored";
    Scene::Destroy(floor);
    Step();
    EXPECT_EQ(Physics::IgnoredPairCount(), 0u);
}

// A body asleep on the floor keeps hearing that it touches it without the pair being searched again;
// the floor's moving, or a new wall beside it, is searched at once.
TEST_F(PhysicsTest, ABodyAsleepOnTheFloorStaysInTouchUntilTheFloorMoves) {
    GameObject& floor = StaticBox("floor", Vec3(0, -0.5f, 0), Vec3(10, 1, 10));
    Rigidbody& box = DynamicBox("box", Vec3(0, 0.1f, 0), Vec3(0.2f));
    // Waits at most 900 steps, or 10 s, for the box to fall asleep. Listening starts only
    // afterwards, so the first touch of the floor is not in began and the wall's contact is the
    // only entry there later.
    for (int i = 0; i < 900 && !box.IsSleeping(); ++i) Step();
    ASSERT_TRUE(box.IsSleeping());
    Heard onBox;
    onBox.Listen(box.Contacts());
    Step(10);
    EXPECT_EQ(onBox.stayed, 10);
    EXPECT_EQ(onBox.ended, 0);

    // The wall spans x from 0.1 to 0.3, so its side just meets the box's side at 0.1.
    GameObject& wall = StaticBox("wall", Vec3(0.2f, 0.1f, 0), Vec3(0.2f, 1, 1));
    Step();
    ASSERT_EQ(onBox.began.size(), 1u);
    EXPECT_EQ(onBox.began.front().otherCollider, wall.GetComponent<BoxCollider>());

    // Each move opens a gap of 3 cm. A step of gravity moves a box by little more than a
    // millimetre, so the box cannot close the gap under it before the events are checked.
    floor.GetTransform().SetPosition(Vec3(0, -0.53f, 0));  // still in each other's boxes
    wall.GetTransform().SetPosition(Vec3(0.23f, 0.1f, 0));
    onBox.stayed = 0;
    Step();
    EXPECT_EQ(onBox.ended, 2) << "both pairs were searched again where the colliders now stand";
    EXPECT_EQ(onBox.stayed, 0);
}

TEST_F(PhysicsTest, MaterialsDecideTheBounce) {
    auto rubber = std::make_shared<PhysicsMaterial>(
        PhysicsMaterial{"Rubber", 0.6f, 0.6f, 1.0f, MaterialCombine::Average, MaterialCombine::Maximum});
    StaticBox("ground", Vec3(0, -0.5f, 0), Vec3(10, 1, 10));
    Rigidbody& dead = DynamicBox("dead", Vec3(0, 1, 0), Vec3(0.2f));
    Rigidbody& lively = DynamicBox("lively", Vec3(3, 1, 0), Vec3(0.2f));
    // Only lively gets the rubber; dead and the ground keep the material they were built with, so
    // the difference between the two boxes comes from this line.
    lively.GetComponent<BoxCollider>()->SetMaterial(rubber);
    float highest = -1;
    bool bounced = false;
    for (int i = 0; i < 90; ++i) {
        Step();
        if (lively.Velocity().y > 1.0f) bounced = true;
        // Heights count only after an upward speed above 1 m/s has been seen, or the starting
        // height of 1 m would pass for a bounce. The fall takes about 39 steps and a full rebound
        // as many again, which fits in the 90.
        if (bounced) highest = std::max(highest, lively.Position().y);
    }
    EXPECT_TRUE(bounced);
    EXPECT_GT(highest, 0.5f);
    EXPECT_NEAR(dead.Position().y, 0.1f, 0.02f);
}

}  // namespace
}  // namespace eng::test
