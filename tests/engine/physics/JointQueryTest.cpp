/*
 * Checks joints under load and the answers of scene queries, by placing simple shapes where the
 * expected distance can be worked out by hand. The joint tests let gravity or a teleport strain a
 * joint and then read the bodies' positions. The query tests change transforms, shapes or layers
 * and cast rays at the result, some of them without a step in between, because a query must not
 * depend on one to see a move. Most expected distances are the distance to a centre less half the
 * shape's size.
 */
#include <gtest/gtest.h>

#include <array>

#include "PhysicsFixture.h"
#include "engine/physics/Joint.h"
#include "engine/scene/Scene.h"

namespace eng::test {
namespace {

TEST_F(PhysicsTest, AJointBreaksPastItsForceWithItsCallback) {
    Rigidbody& strong = DynamicBox("strong", Vec3(0, 3, 0), Vec3(0.2f), 5.0f);
    Rigidbody& weak = DynamicBox("weak", Vec3(2, 3, 0), Vec3(0.2f), 5.0f);
    std::array<Joint*, 2> joints{};
    std::array<Rigidbody*, 2> bodies{&strong, &weak};
    // At 5 kg each body hangs with 5 × 9.81 = 49.05 N on its joint, which lies between the two
    // limits: 200 N holds and 30 N gives way.
    const std::array<float, 2> limits{200.0f, 30.0f};  // N; the weight is 49 N
    int breaks = 0;
    float brokeAt = 0;
    std::vector<Subscription> tokens;
    for (int i = 0; i < 2; ++i) {
        Joint& joint = bodies[i]->Object().AddComponent<Joint>();
        // No connected body is set, so the joint holds its body to the spot in the world where it
        // stands.
        joint.xMotion = joint.yMotion = joint.zMotion = JointMotion::Locked;
        joint.breakForce = limits[i];
        tokens.push_back(joint.broken.Subscribe([&](Joint&, float force) {
            ++breaks;
            brokeAt = force;
        }));
        joints[i] = &joint;
    }
    // Taken while the joint still lives, so that it can tell afterwards that the joint is gone.
    // The plain pointer joints[1] must not be used after the break; only joints[0] is read below.
    const Ref<Joint> weakJoint(joints[1]);
    Step(30);
    EXPECT_EQ(breaks, 1);
    EXPECT_GT(brokeAt, 30.0f);
    EXPECT_FALSE(weakJoint) << "a broken joint is destroyed";
    // A free fall of 30 steps covers about 0.56 m, so a released body is well below 2.8 by now.
    EXPECT_LT(weak.Position().y, 2.8f);
    EXPECT_NEAR(strong.Position().y, 3.0f, 0.01f);
    EXPECT_NEAR(joints[0]->LastForce(), 49.05f, 2.0f);
}

TEST_F(PhysicsTest, LinearDrivesPullTowardTheTargetWithinTheirCap) {
    Rigidbody& anchor = DynamicBox("anchor", Vec3(0, 2, 0), Vec3(0.1f));
    anchor.SetKinematic(true);
    Rigidbody& piece = DynamicBox("piece", Vec3(0.5f, 2, 0), Vec3(0.1f), 0.3f);
    Joint& joint = anchor.Object().AddComponent<Joint>();
    joint.connectedBody = &piece;
    // With the automatic anchor off, the zero anchor written next stays in force and the drives
    // pull the piece's centre onto the anchor's. The piece starts 0.5 m away from that target and
    // has 180 steps, or 2 s, to get there.
    joint.autoConfigureConnectedAnchor = false;
    joint.connectedAnchor = Vec3(0.0f);
    joint.xDrive = joint.yDrive = joint.zDrive = JointDrive{4500, 140, 900};
    Step(180);
    EXPECT_LT(Length(piece.Position() - anchor.Position()), 0.01f) << "the spring holds it, gravity sagging little";
    EXPECT_TRUE(std::isfinite(piece.Velocity().x));
}

TEST_F(PhysicsTest, ProjectionPutsAnOpenedJointBack) {
    Rigidbody& piece = DynamicBox("piece", Vec3(0, 2, 0), Vec3(0.1f), 1.0f);
    Joint& joint = piece.Object().AddComponent<Joint>();
    joint.xMotion = joint.yMotion = joint.zMotion = JointMotion::Locked;
    joint.projection = true;
    joint.projectionDistance = 0.02f;
    // Lets the joint take hold at the starting pose before the body is torn away from it.
    Step();
    piece.SetPosition(Vec3(0, 1.5f, 0));  // torn half a metre open
    ASSERT_TRUE(Physics::Raycast(Vec3(-1, 1.5f, 0), k_Right, 2.0f)) << "a query sees it torn open";
    Step();
    // The allowed opening of 0.02 m plus a millimetre for rounding.
    EXPECT_LT(Length(piece.Position() - Vec3(0, 2, 0)), 0.021f);
    // A query right after the step finds it where it was put back, not where the step began.
    const auto hit = Physics::Raycast(Vec3(-1, piece.Position().y, 0), k_Right, 2.0f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->body, &piece);
}

// A batch of queries sees the scene as it stood at its first query, moves made before it included;
// once the batch is over, every query sees the scene afresh again.
TEST_F(PhysicsTest, ABatchOfQueriesSeesTheSceneAsItStoodAtItsFirstQuery) {
    GameObject& wall = StaticBox("wall", Vec3(0, 0, 5), Vec3(4, 4, 0.5f));
    Step();
    // No step follows this move, so the first query itself has to bring it in. The near face lies
    // 0.25 m before the centre: a stale answer would be 4.75, the right one is 2.75.
    wall.GetTransform().SetPosition(Vec3(0, 0, 3));
    {
        const Physics::QueryBatch batch;
        const auto first = Physics::Raycast(Vec3(0.0f), k_Forward, 10.0f);
        ASSERT_TRUE(first);
        EXPECT_NEAR(first->distance, 2.75f, 1e-3f) << "the move before the batch is seen";
        // Opening a batch inside another must not take a fresh view of the scene: the wall now
        // moves to 7, yet the second ray still reports 2.75. Both batches end at the closing
        // brace, after which the same ray gives 6.75.
        const Physics::QueryBatch nested;
        wall.GetTransform().SetPosition(Vec3(0, 0, 7));
        const auto second = Physics::Raycast(Vec3(0.0f), k_Forward, 10.0f);
        ASSERT_TRUE(second);
        EXPECT_NEAR(second->distance, 2.75f, 1e-3f);
    }
    const auto after = Physics::Raycast(Vec3(0.0f), k_Forward, 10.0f);
    ASSERT_TRUE(after);
    EXPECT_NEAR(after->distance, 6.75f, 1e-3f) << "outside a batch each query brings the scene in";
}

// Between steps a query finds a body where the scene last put it: moved by its holder or in it,
// sized by its holder's scale, or carried by its own speed in the last step.
TEST_F(PhysicsTest, AQueryFindsABodyWhereverItsHolderItselfOrItsStepLastPutIt) {
    GameObject& holder = GameObject::Create("holder");
    GameObject& block = GameObject::Create("block", &holder.GetTransform());
    block.GetTransform().SetLocalPosition(Vec3(3, 0, 0));
    block.AddComponent<BoxCollider>().SetSize(Vec3(0.5f));
    Rigidbody& body = block.AddComponent<Rigidbody>();
    body.SetUseGravity(false);
    Step();
    struct Row {
        const char* name;
        void (*change)(GameObject& holder, GameObject& block);
        float x;    // where the block stands afterwards
        float top;  // how high its top face stands
    };
    // The rows build on each other, so their order matters. The holder goes to x = 1 and the block
    // stands at 1 + 3 = 4; its local 2 gives 3; twice the scale gives 1 + 2 × 2 = 5 and a top at
    // 0.5; one step of 1/90 s at 90 m/s adds a metre and gives 6.
    const Row rows[] = {
        {"as built", [](GameObject&, GameObject&) {}, 3.0f, 0.25f},
        {"its holder moved a metre", [](GameObject& h, GameObject&) { h.GetTransform().SetPosition(Vec3(1, 0, 0)); },
         4.0f, 0.25f},
        {"moved back in its holder",
         [](GameObject&, GameObject& b) { b.GetTransform().SetLocalPosition(Vec3(2, 0, 0)); }, 3.0f, 0.25f},
        {"its holder at twice the scale",
         [](GameObject& h, GameObject&) { h.GetTransform().SetLocalScale(Vec3(2.0f)); }, 5.0f, 0.5f},
        {"a step at 90 m/s",
         [](GameObject&, GameObject& b) {
             b.GetComponent<Rigidbody>()->SetVelocity(Vec3(90, 0, 0));
             // The only row that steps; the others must be seen by the query straight after the
             // transform is written. Step is static, so a lambda without captures can call it and
             // still convert to a function pointer.
             Step();
         },
         6.0f, 0.5f},
    };
    for (const Row& r : rows) {
        r.change(holder, block);
        // Straight down onto where it should stand, and nowhere near where it stood before.
        const auto hit = Physics::Raycast(Vec3(r.x, 2, 0), -k_Up, 4.0f);
        ASSERT_TRUE(hit) << r.name;
        EXPECT_EQ(hit->body, &body) << r.name;
        EXPECT_NEAR(hit->distance, 2.0f - r.top, 1e-3f) << r.name;
    }
}

TEST_F(PhysicsTest, ACapsuleRefittedInPlaceStandsWhereAFreshOneWould) {
    // A capsule along each axis grows and moves its centre along that axis after it was built; the
    // rays along and across it meet it where a capsule built at that size would stand.
    struct Case {
        int axis;
        Vec3 along;
        Vec3 across;
    };
    const std::array<Case, 3> cases{{{0, Vec3(1, 0, 0), Vec3(0, 1, 0)},
                                     {1, Vec3(0, 1, 0), Vec3(0, 0, 1)},
                                     {2, Vec3(0, 0, 1), Vec3(1, 0, 0)}}};
    constexpr float k_Radius = 0.2f;
    constexpr float k_Far = 5.0f;
    constexpr float k_RayTolerance = 2e-3f;  // m; a ray meets a round side within about a millimetre
    for (const Case& c : cases) {
        GameObject& object = GameObject::Create("capsule");
        auto& capsule = object.AddComponent<CapsuleCollider>();
        ASSERT_TRUE(capsule.SetDirection(c.axis));
        ASSERT_TRUE(capsule.SetRadius(k_Radius));
        ASSERT_TRUE(capsule.SetHeight(1.0f));
        Step();
        // The capsule starts at height 1, so the first pass grows it and the second shrinks it
        // again.
        for (const float height : {2.0f, 1.4f}) {
            ASSERT_TRUE(capsule.SetHeight(height));
            // Half the height puts the lower end at the origin and the upper end at the height
            // itself, round caps included. For height 1.4 the ray from 5 m therefore meets it
            // after 3.6 m.
            capsule.SetCenter(c.along * (0.5f * height));
            Step();
            const auto top = Physics::Raycast(c.along * k_Far, -c.along, 2 * k_Far);
            ASSERT_TRUE(top) << "axis " << c.axis;
            EXPECT_NEAR(top->distance, k_Far - height, k_RayTolerance) << "axis " << c.axis << " height " << height;
            // Aimed at the middle of the capsule, where the straight side stands one radius from
            // the axis: 5 - 0.2 = 4.8 at either height.
            const auto side = Physics::Raycast(c.along * (0.5f * height) + c.across * k_Far, -c.across, 2 * k_Far);
            ASSERT_TRUE(side) << "axis " << c.axis;
            EXPECT_NEAR(side->distance, k_Far - k_Radius, k_RayTolerance) << "axis " << c.axis << " height " << height;
        }
        // Removed before the next axis is tried, so that its rays cannot meet this capsule.
        Scene::Destroy(object);
        Step();
    }
}

TEST_F(PhysicsTest, QueriesFindOnlyWhatTheMaskAndTriggerRuleAllow) {
    StaticBox("wall", Vec3(0, 0, 5), Vec3(4, 4, 0.5f), 3);
    GameObject& zone = StaticBox("zone", Vec3(0, 0, 2), Vec3(1, 1, 1), 4);
    zone.GetComponent<BoxCollider>()->SetTrigger(true);
    Rigidbody& ball = DynamicBox("ball", Vec3(3, 0, 0), Vec3(0.5f), 1.0f, 5);
    // Kinematic, so that the step does not let it drop out of the rays' way.
    ball.SetKinematic(true);
    Step();

    const auto wallHit = Physics::Raycast(Vec3(0.0f), k_Forward, 10.0f, 1 << 3);
    ASSERT_TRUE(wallHit);
    EXPECT_NEAR(wallHit->distance, 4.75f, 1e-3f);
    EXPECT_NEAR(wallHit->normal.z, -1.0f, 1e-3f);
    // The mask leaves only the ball's layer, and the ball stands off to the side of this ray.
    EXPECT_FALSE(Physics::Raycast(Vec3(0.0f), k_Forward, 10.0f, 1 << 5));
    EXPECT_FALSE(Physics::Raycast(Vec3(0.0f), k_Forward, 4.0f, 1 << 3)) << "too short";
    const auto triggerHit = Physics::Raycast(Vec3(0.0f), k_Forward, 10.0f, k_AllLayers, QueryTriggers::Collide);
    ASSERT_TRUE(triggerHit);
    EXPECT_NEAR(triggerHit->distance, 1.5f, 1e-3f);
    const auto past = Physics::Raycast(Vec3(0.0f), k_Forward, 10.0f, k_AllLayers, QueryTriggers::Ignore);
    ASSERT_TRUE(past);
    EXPECT_NEAR(past->distance, 4.75f, 1e-3f);

    const auto cast = Physics::SphereCast(Vec3(0, 0, 0), 0.25f, k_Right, 10.0f, 1 << 5);
    ASSERT_TRUE(cast);
    EXPECT_EQ(cast->body, &ball);
    // The distance is how far the sphere's centre travels: the ball's near side is at 2.75, less
    // the radius of 0.25.
    EXPECT_NEAR(cast->distance, 2.5f, 1e-2f);

    std::array<Collider*, 4> found{};
    EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 0, 2), 0.3f, found, k_AllLayers, QueryTriggers::Collide), 1);
    EXPECT_EQ(found[0], zone.GetComponent<BoxCollider>());
    EXPECT_EQ(Physics::OverlapSphere(Vec3(0, 0, 2), 0.3f, found, k_AllLayers, QueryTriggers::Ignore), 0);
    // This capsule passes 1.75 m from the ball's near side and finds only the zone, which also
    // shows that triggers count when no rule is given. Below, its far end dips into the ball and
    // makes it two.
    EXPECT_EQ(Physics::OverlapCapsule(Vec3(0, 0, 2), Vec3(3, 0, 2), 0.3f, found, k_AllLayers), 1);
    EXPECT_EQ(Physics::OverlapCapsule(Vec3(0, 0, 2), Vec3(3, 0, 0.2f), 0.3f, found, k_AllLayers), 2);

    const Vec3 closest = ball.GetComponent<BoxCollider>()->ClosestPoint(Vec3(0, 0, 0));
    EXPECT_NEAR(closest.x, 2.75f, 1e-3f);
    // A point inside the collider is its own closest point.
    EXPECT_EQ(ball.GetComponent<BoxCollider>()->ClosestPoint(Vec3(3, 0, 0)), Vec3(3, 0, 0));

    // The counter is compared with its value here, so earlier refusals do not matter. A direction
    // of zero length and a centre that is not a number each add one and find nothing.
    const int64_t refused = Physics::RefusedQueries();
    EXPECT_FALSE(Physics::Raycast(Vec3(0.0f), Vec3(0.0f), 10.0f));
    EXPECT_EQ(Physics::OverlapSphere(Vec3(std::nanf(""), 0, 0), 1.0f, found), 0);
    EXPECT_EQ(Physics::RefusedQueries(), refused + 2);
}

}  // namespace
}  // namespace eng::test
