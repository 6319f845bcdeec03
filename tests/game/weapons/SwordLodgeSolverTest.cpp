// The lodge's impulse solver against the real physics world: what it predicts for the body after
// one step is what the world then does, its constraints meet their targets unless their limit is
// too small, and what it commits is exactly what it predicted.

#include <gtest/gtest.h>

#include "engine/math/Rotation.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/weapons/SwordLodge.h"

namespace qm::test {
namespace {

using eng::Quat;
using eng::Vec3;

constexpr float k_Step = 1.0f / 90.0f;  // s

// A free, turned, long thin body with unequal inertia, moving and spinning, high above any floor.
class SolverScene : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        eng::Time::SetFixedStep(k_Step);
        eng::Application::StartUp();
        eng::GameObject& item = eng::GameObject::Create("item");
        item.GetTransform().SetPosition(Vec3(0.0f, 20.0f, 0.0f));
        item.GetTransform().SetRotation(eng::Euler(20.0f, 35.0f, -10.0f));
        item.AddComponent<eng::BoxCollider>().SetSize(Vec3(0.05f, 1.0f, 0.01f));
        body = &item.AddComponent<eng::Rigidbody>();
        body->SetMass(1.3f);
        body->SetCenterOfMass(Vec3(0.0f, 0.1f, 0.0f));
        body->SetInertiaTensor(Vec3(0.11f, 0.004f, 0.12f));
        body->SetLinearDamping(0.0f);
        body->SetAngularDamping(0.0f);
        body->SetVelocity(Vec3(1.0f, -2.0f, 3.0f));
        body->SetAngularVelocity(Vec3(0.5f, 4.0f, -1.0f));
    }
    void TearDown() override {
        eng::Application::ShutDown();
        eng::ResetProcessState();
    }

    static void ExpectNear(Vec3 got, Vec3 want, float tolerance, const char* what) {
        EXPECT_NEAR(got.x, want.x, tolerance) << what;
        EXPECT_NEAR(got.y, want.y, tolerance) << what;
        EXPECT_NEAR(got.z, want.z, tolerance) << what;
    }

    eng::Rigidbody* body = nullptr;
};

TEST_F(SolverScene, PredictsTheVelocityTheDriveAndGravityGiveAfterOneStep) {
    const Vec3 force(30.0f, 5.0f, -12.0f);
    const Vec3 torque(0.4f, -0.05f, 0.3f);
    SwordLodge::Solver s;
    s.Init(*body, force, torque, k_Step);
    body->AddForce(force);
    body->AddTorque(torque);
    eng::Application::StepFrame(k_Step);
    ExpectNear(body->Velocity(), s.v, 1e-3f, "linear");
    ExpectNear(body->AngularVelocity(), s.w, 0.02f, "angular");
    // Gravity is left out for a body that does not feel it.
    body->SetUseGravity(false);
    SwordLodge::Solver weightless;
    weightless.Init(*body, Vec3(0.0f), Vec3(0.0f), k_Step);
    ExpectNear(weightless.v, body->Velocity(), 1e-6f, "no gravity");
}

TEST_F(SolverScene, ConstraintsMeetTheirTargetsWithinTheirLimits) {
    SwordLodge::Solver s;
    s.Init(*body, Vec3(0.0f), Vec3(0.0f), k_Step);
    const Vec3 tip = s.com + body->Rotation() * Vec3(0.0f, 0.4f, 0.0f);
    const Vec3 n = eng::Normalized(Vec3(0.3f, 1.0f, -0.2f));

    // Unlimited enough: the tip's speed along n becomes the target, and the constraint is met.
    EXPECT_FALSE(s.Eq(tip, n, -0.5f, 1000.0f));
    EXPECT_NEAR(eng::Dot(n, s.PointVel(tip)), -0.5f, 1e-4f);

    // A limit smaller than the need: only the limit is spent, and the constraint says so.
    const float before = eng::Dot(n, s.PointVel(tip));
    const float need = (3.0f - before) / s.InvEff(tip, n);
    EXPECT_TRUE(s.Eq(tip, n, 3.0f, 0.25f * need));
    EXPECT_NEAR(eng::Dot(n, s.PointVel(tip)) - before, 0.25f * (3.0f - before), 1e-3f);

    // Turning about an axis: met, then refused past its limit.
    const Vec3 a = eng::Normalized(Vec3(1.0f, 0.2f, 0.0f));
    EXPECT_FALSE(s.AngEq(a, 2.0f, 100.0f));
    EXPECT_NEAR(eng::Dot(a, s.w), 2.0f, 1e-4f);
    EXPECT_TRUE(s.AngEq(a, -30.0f, 1e-3f));
    EXPECT_GT(eng::Dot(a, s.w), 1.9f);

    // Friction stops a point along a direction, never past it.
    const Vec3 side = eng::Normalized(eng::Cross(n, Vec3(0.0f, 0.0f, 1.0f)));
    s.Friction(tip, side, 1000.0f);
    EXPECT_NEAR(eng::Dot(side, s.PointVel(tip)), 0.0f, 1e-4f);
}

TEST_F(SolverScene, CommitsExactlyWhatItPredicted) {
    body->SetUseGravity(false);
    SwordLodge::Solver s;
    s.Init(*body, Vec3(0.0f), Vec3(0.0f), k_Step);
    const Vec3 tip = s.com + body->Rotation() * Vec3(0.02f, 0.45f, 0.0f);
    s.Impulse(tip, Vec3(0.0f, 0.0f, -0.8f));
    s.AngularImpulse(Vec3(0.01f, 0.0f, 0.02f));
    s.Eq(tip, eng::k_Right, 0.7f, 10.0f);
    s.Commit(*body);
    eng::Application::StepFrame(k_Step);
    ExpectNear(body->Velocity(), s.v, 1e-3f, "linear");
    ExpectNear(body->AngularVelocity(), s.w, 0.02f, "angular");
    ExpectNear(body->PointVelocity(body->WorldCenterOfMass() + (tip - s.com)), s.PointVel(tip), 0.02f, "tip");

    // A solver that added nothing hands nothing over.
    SwordLodge::Solver idle;
    idle.Init(*body, Vec3(0.0f), Vec3(0.0f), k_Step);
    idle.Commit(*body);
    ExpectNear(body->PendingForce(), Vec3(0.0f), 0.0f, "nothing pending");
    ExpectNear(body->PendingTorque(), Vec3(0.0f), 0.0f, "nothing pending");
}

}  // namespace
}  // namespace qm::test
