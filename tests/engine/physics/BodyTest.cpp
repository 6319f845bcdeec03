#include <gtest/gtest.h>

#include <cmath>

#include "PhysicsFixture.h"

namespace eng::test {
namespace {

struct PushCase {
    const char* name;
    ForceMode mode;
    bool torque;
    float expectedPerUnit;  // velocity change per unit of push, for mass 2 and inertia 4, over one step (dt = 1)
    bool overStep;          // Force and Acceleration act over the step, so they scale with dt
};

class PushModes : public PhysicsTest, public ::testing::WithParamInterface<PushCase> {};

TEST_P(PushModes, GatherUntilTheStepAndActByTheirMode) {
    const PushCase& c = GetParam();
    Rigidbody& body = DynamicBox("box", Vec3(0, 5, 0), Vec3(0.2f), 2.0f);
    body.SetUseGravity(false);
    body.SetInertiaTensor(Vec3(4.0f));
    body.SetAngularDamping(0);  // so that the change is the push's alone
    Step();
    const Vec3 push(3.0f, 0, 0);
    if (c.torque) {
        body.AddTorque(push, c.mode);
        body.AddTorque(push, c.mode);
    } else {
        body.AddForce(push, c.mode);
        body.AddForce(push, c.mode);
    }
    // Nothing moves before the step.
    EXPECT_EQ(body.Velocity(), Vec3(0.0f));
    EXPECT_EQ(body.AngularVelocity(), Vec3(0.0f));
    Step();
    const float expected = 6.0f * c.expectedPerUnit * (c.overStep ? Dt() : 1.0f);
    const Vec3 got = c.torque ? body.AngularVelocity() : body.Velocity();
    EXPECT_NEAR(got.x, expected, 1e-4f);
    // The pushes are spent: the next step adds nothing.
    Step();
    EXPECT_NEAR((c.torque ? body.AngularVelocity() : body.Velocity()).x, expected, 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(Modes, PushModes,
                         ::testing::Values(PushCase{"Force", ForceMode::Force, false, 0.5f, true},
                                           PushCase{"Acceleration", ForceMode::Acceleration, false, 1.0f, true},
                                           PushCase{"Impulse", ForceMode::Impulse, false, 0.5f, false},
                                           PushCase{"VelocityChange", ForceMode::VelocityChange, false, 1.0f, false},
                                           PushCase{"Torque", ForceMode::Force, true, 0.25f, true},
                                           PushCase{"AngularAcceleration", ForceMode::Acceleration, true, 1.0f, true},
                                           PushCase{"AngularImpulse", ForceMode::Impulse, true, 0.25f, false},
                                           PushCase{"AngularVelocityChange", ForceMode::VelocityChange, true, 1.0f,
                                                    false}),
                         [](const ::testing::TestParamInfo<PushCase>& param) { return std::string(param.param.name); });

TEST_F(PhysicsTest, AnImpulseAtAPointPushesAndTurns) {
    Rigidbody& body = DynamicBox("box", Vec3(0, 5, 0), Vec3(0.2f), 2.0f);
    body.SetUseGravity(false);
    body.SetInertiaTensor(Vec3(4.0f));
    body.SetAngularDamping(0);  // so that the change is the push's alone
    Step();
    body.AddForceAtPosition(Vec3(0, 0, 2.0f), body.WorldCenterOfMass() + Vec3(1.0f, 0, 0), ForceMode::Impulse);
    Step();
    EXPECT_NEAR(body.Velocity().z, 1.0f, 1e-4f);
    // The arm x cross the push z gives a turn about -y, at 2 N·s·m / 4 kg·m².
    EXPECT_NEAR(body.AngularVelocity().y, -0.5f, 1e-4f);
}

TEST_F(PhysicsTest, MassPropertiesComeFromTheCollidersAtOnce) {
    GameObject& object = GameObject::Create("dumbbell");
    Rigidbody& body = object.AddComponent<Rigidbody>();
    body.SetMass(2.0f);
    object.AddComponent<BoxCollider>().SetSize(Vec3(0.1f));
    GameObject& far = GameObject::Create("weight", &object.GetTransform());
    far.GetTransform().SetLocalPosition(Vec3(1.0f, 0, 0));
    far.AddComponent<BoxCollider>().SetSize(Vec3(0.1f));
    // Two equal boxes: the centre lies half way, readable without a step.
    EXPECT_NEAR(body.CenterOfMass().x, 0.5f, 1e-5f);
    EXPECT_GT(body.InertiaTensor().y, 0.4f);  // two 1 kg boxes 0.5 m from the centre
    // The scale of the object reaches the shapes and the centre.
    object.GetTransform().SetLocalScale(Vec3(2.0f));
    Step();
    EXPECT_NEAR(body.CenterOfMass().x, 1.0f, 1e-4f);
    body.SetCenterOfMass(Vec3(0, 0.25f, 0));
    body.SetInertiaTensor(Vec3(1, 2, 3));
    EXPECT_EQ(body.CenterOfMass(), Vec3(0, 0.25f, 0));
    EXPECT_EQ(body.InertiaTensor(), Vec3(1, 2, 3));
}

TEST_F(PhysicsTest, SettingThePoseIsImmediateAndKeepsTheVelocity) {
    Rigidbody& body = DynamicBox("box", Vec3(0, 5, 0), Vec3(0.2f));
    body.SetUseGravity(false);
    body.SetVelocity(Vec3(1, 0, 0));
    Step();
    body.SetPosition(Vec3(10, 5, 0));
    EXPECT_EQ(body.Position(), Vec3(10, 5, 0));
    EXPECT_EQ(body.Velocity(), Vec3(1, 0, 0));
    // A write to the transform reaches the body too.
    body.GetTransform().SetPosition(Vec3(-3, 5, 0));
    Step();
    EXPECT_NEAR(body.Position().x, -3.0f + Dt(), 1e-4f);
    EXPECT_NEAR(body.GetTransform().Position().x, -3.0f + Dt(), 1e-4f);
}

TEST_F(PhysicsTest, AKinematicMoveTakesAStepAndGivesItsVelocity) {
    Rigidbody& pusher = DynamicBox("pusher", Vec3(0, 0.5f, 0), Vec3(0.5f));
    pusher.SetKinematic(true);
    Rigidbody& box = DynamicBox("box", Vec3(0.6f, 0.5f, 0), Vec3(0.5f));
    box.SetUseGravity(false);
    Step();
    pusher.MovePosition(Vec3(0.05f, 0.5f, 0));
    EXPECT_EQ(pusher.Position(), Vec3(0, 0.5f, 0));
    Step();
    EXPECT_NEAR(pusher.Position().x, 0.05f, 1e-5f);
    EXPECT_NEAR(pusher.Velocity().x, 0.05f / Dt(), 1e-2f);
    // Without another move it stands and its velocity is gone.
    Step();
    pusher.MovePosition(Vec3(0.15f, 0.5f, 0));
    Step();
    EXPECT_GT(box.Velocity().x, 1.0f) << "the kinematic's velocity reached the box it moved into";
}

TEST_F(PhysicsTest, InterpolatedBodiesAreShownBetweenSteps) {
    Rigidbody& body = DynamicBox("box", Vec3(0, 5, 0), Vec3(0.2f));
    body.SetUseGravity(false);
    body.SetInterpolate(true);
    body.SetVelocity(Vec3(1, 0, 0));
    Step(2);
    // Half a step later the transform shows the half-way pose of the last two steps.
    Application::StepFrame(Dt() * 0.5);
    const float shown = body.GetTransform().Position().x;
    EXPECT_NEAR(shown, body.Position().x - 0.5f * Dt(), 1e-4f);
}

TEST_F(PhysicsTest, NonFinitePushesAreRefused) {
    Rigidbody& body = DynamicBox("box", Vec3(0, 5, 0), Vec3(0.2f));
    body.AddForce(Vec3(std::nanf(""), 0, 0), ForceMode::Impulse);
    body.AddTorque(Vec3(INFINITY, 0, 0));
    body.SetPosition(Vec3(std::nanf(""), 0, 0));
    Step();
    EXPECT_TRUE(std::isfinite(body.Position().x));
    EXPECT_TRUE(std::isfinite(body.AngularVelocity().x));
    EXPECT_FALSE(body.SetMass(0));
}

}  // namespace
}  // namespace eng::test
