// One physics step of a room in play: sixteen held blades, driven by forces toward hands that sweep
// through thirty props (boxes and cylinders as hulls), through our physics and through bare Bullet
// built the same way. Both are stepped in turn in one run, so that the ratio of the two is measured
// on the same machine at the same moment. Ours must cost at most 1.5 times the bare scene and
// allocate nothing once warm.

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <numbers>
#include <vector>

#include "AllocationCount.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"

namespace eng {
namespace {

constexpr int k_Items = 16;
constexpr int k_Props = 30;
constexpr float k_Dt = 1.0f / 90.0f;       // s
constexpr int k_Iterations = 8;            // solver iterations, as the game runs
constexpr int k_WarmSteps = 900;           // ten seconds: every pair the sweep makes has been seen
constexpr int k_CatchSteps = 90;           // the first second, while the blades catch their hands
constexpr float k_MostLag = 0.3f;          // m, the blades' mean distance from their hands
constexpr float k_ItemMass = 1.2f;         // kg
constexpr float k_Stiffness = 900.0f;      // 1/s², the hand's pull per metre
constexpr float k_Damping = 60.0f;         // 1/s
constexpr float k_TurnStiffness = 900.0f;  // 1/s² per radian
constexpr float k_TurnDamping = 60.0f;     // 1/s
constexpr float k_SweepRate = 7.0f;        // rad/s of a hand's circle
constexpr float k_SweepRadius = 0.5f;      // m
constexpr float k_MostRatio = 1.5f;        // ours against bare Bullet
// The framework's first runs time a step or a few, too few to judge a ratio by: one step of either
// room swings by half its cost with what else the machine is doing.
constexpr int64_t k_LeastJudgedSteps = 200;

// The parts of a held blade in its own frame: size and centre of each box.
struct Part {
    btVector3 size;
    btVector3 centre;
};
constexpr int k_Parts = 3;
const Part k_BladeParts[k_Parts] = {
    {btVector3(0.9f, 0.05f, 0.008f), btVector3(0.6f, 0, 0)},   // blade
    {btVector3(0.02f, 0.15f, 0.03f), btVector3(0.14f, 0, 0)},  // guard
    {btVector3(0.2f, 0.03f, 0.03f), btVector3(0.0f, 0, 0)},    // grip
};

float BoxMargin(const btVector3& half) {
    const float smallest = std::min({half.x(), half.y(), half.z()});
    return std::clamp(smallest * 0.25f, std::min(0.001f, smallest), 0.04f);
}

std::vector<Vec3> CylinderPoints(float radius, float height) {
    std::vector<Vec3> points;
    constexpr int k_Sides = 12;
    for (int i = 0; i < k_Sides; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / k_Sides;
        for (float y : {-height * 0.5f, height * 0.5f})
            points.emplace_back(radius * std::cos(a), y, radius * std::sin(a));
    }
    return points;
}

btVector3 PropPlace(int i) {
    return btVector3(-1.5f + 0.6f * static_cast<float>(i % 6), 0.25f, -1.2f + 0.6f * (i / 6));
}
bool PropIsBox(int i) { return i % 2 == 0; }
constexpr float k_PropBox = 0.3f;  // m, side
constexpr float k_CylinderRadius = 0.12f;
constexpr float k_CylinderHeight = 0.4f;

// Where item i's hand is at `time`, and how the blade in it is turned.
btTransform Hand(int i, double time) {
    const float phase = static_cast<float>(i) * 0.4f + static_cast<float>(time) * k_SweepRate;
    const btVector3 centre(-1.2f + 0.8f * static_cast<float>(i % 4), 0.45f + 0.1f * (i / 4), -0.9f + 0.6f * (i / 4));
    const btVector3 at = centre + btVector3(std::cos(phase), 0, std::sin(phase)) * k_SweepRadius;
    return btTransform(btQuaternion(btVector3(0, 1, 0), -phase), at);
}

struct Drive {
    btVector3 force;                // N
    btVector3 angularAcceleration;  // rad/s²
};

// The hand's pull on a blade: a damped spring toward the hand, in place and in turn.
Drive DriveToward(const btTransform& hand, const btVector3& position, const btVector3& velocity,
                  const btQuaternion& rotation, const btVector3& angular) {
    Drive drive;
    drive.force = ((hand.getOrigin() - position) * k_Stiffness - velocity * k_Damping) * k_ItemMass;
    btQuaternion error = hand.getRotation() * rotation.inverse();
    if (error.w() < 0) error = -error;
    const btScalar angle = error.getAngle();
    const btVector3 axis = angle > 1e-6f ? error.getAxis() : btVector3(0, 1, 0);
    drive.angularAcceleration = axis * (angle * k_TurnStiffness) - angular * k_TurnDamping;
    return drive;
}

btVector3 Bt(Vec3 v) { return btVector3(v.x, v.y, v.z); }
Vec3 Ours(const btVector3& v) { return Vec3(v.x(), v.y(), v.z()); }

// The room through our physics.
class OurRoom {
public:
    OurRoom() {
        ResetProcessState();
        Physics::SetDefaultSolverIterations(k_Iterations);
        Application::StartUp();
        m_World = &PhysicsWorld::Require();
        GameObject& ground = GameObject::Create("ground");
        ground.GetTransform().SetPosition(Vec3(0, -0.5f, 0));
        ground.AddComponent<BoxCollider>().SetSize(Vec3(20, 1, 20));
        for (int i = 0; i < k_Props; ++i) {
            GameObject& prop = GameObject::Create("prop");
            prop.GetTransform().SetPosition(Ours(PropPlace(i)));
            if (PropIsBox(i)) {
                prop.AddComponent<BoxCollider>().SetSize(Vec3(k_PropBox));
            } else {
                prop.AddComponent<ConvexCollider>().SetPoints(CylinderPoints(k_CylinderRadius, k_CylinderHeight));
            }
            prop.AddComponent<Rigidbody>().SetMass(2.0f);
        }
        for (int i = 0; i < k_Items; ++i) {
            const btTransform hand = Hand(i, 0);
            GameObject& item = GameObject::Create("item");
            item.GetTransform().SetPositionAndRotation(Ours(hand.getOrigin()), FromBtQuat(hand.getRotation()));
            for (const Part& part : k_BladeParts) {
                GameObject& piece = GameObject::Create("part", &item.GetTransform());
                piece.GetTransform().SetLocalPosition(Ours(part.centre));
                piece.AddComponent<BoxCollider>().SetSize(Ours(part.size));
            }
            Rigidbody& body = item.AddComponent<Rigidbody>();
            body.SetMass(k_ItemMass);
            body.SetUseGravity(false);
            body.SetSpeculative(true);
            body.SetMaxAngularVelocity(100.0f);
            m_Items.push_back(&body);
        }
    }
    ~OurRoom() { ResetProcessState(); }

    void Step(double time) {
        for (int i = 0; i < k_Items; ++i) {
            Rigidbody& body = *m_Items[i];
            const Quat r = body.Rotation();
            const Drive drive = DriveToward(Hand(i, time), Bt(body.WorldCenterOfMass()), Bt(body.Velocity()),
                                            btQuaternion(r.x, r.y, r.z, r.w), Bt(body.AngularVelocity()));
            body.AddForce(Ours(drive.force));
            body.AddTorque(Ours(drive.angularAcceleration), ForceMode::Acceleration);
        }
        m_World->Step(k_Dt);
    }

    // How far the blades are from their hands, on average (m).
    float MeanLag(double time) const {
        float total = 0;
        for (int i = 0; i < k_Items; ++i)
            total += Length(m_Items[i]->WorldCenterOfMass() - Ours(Hand(i, time).getOrigin()));
        return total / k_Items;
    }

private:
    static Quat FromBtQuat(const btQuaternion& q) { return Quat(q.x(), q.y(), q.z(), q.w()); }

    PhysicsWorld* m_World = nullptr;
    std::vector<Rigidbody*> m_Items;
};

// The same room on bare Bullet: the same shapes, margins, masses and drive, Bullet's own contacts.
class BareRoom {
public:
    BareRoom() : m_Dispatcher(&m_Config), m_World(&m_Dispatcher, &m_Broadphase, &m_Solver, &m_Config) {
        m_World.setGravity(btVector3(0, -9.81f, 0));
        m_World.getSolverInfo().m_numIterations = k_Iterations;
        AddStatic(std::make_unique<btBoxShape>(btVector3(10, 0.5f, 10)), btVector3(0, -0.5f, 0));
        for (int i = 0; i < k_Props; ++i) {
            std::unique_ptr<btCollisionShape> shape;
            if (PropIsBox(i)) {
                auto box = std::make_unique<btBoxShape>(btVector3(1, 1, 1) * (k_PropBox * 0.5f));
                box->setMargin(BoxMargin(btVector3(1, 1, 1) * (k_PropBox * 0.5f)));
                shape = std::move(box);
            } else {
                auto hull = std::make_unique<btConvexHullShape>();
                for (const Vec3& p : CylinderPoints(k_CylinderRadius, k_CylinderHeight)) hull->addPoint(Bt(p), false);
                hull->recalcLocalAabb();
                hull->setMargin(0.002f);
                shape = std::move(hull);
            }
            AddBody(std::move(shape), btTransform(btQuaternion::getIdentity(), PropPlace(i)), 2.0f, true);
        }
        for (int i = 0; i < k_Items; ++i) {
            // Children placed about the centre of mass, as a body's origin must be.
            auto staging = std::make_unique<btCompoundShape>(false);
            btScalar masses[k_Parts];
            btScalar volume = 0;
            for (const Part& part : k_BladeParts) volume += part.size.x() * part.size.y() * part.size.z();
            for (int k = 0; k < k_Parts; ++k) {
                const Part& part = k_BladeParts[k];
                auto box = std::make_unique<btBoxShape>(part.size * 0.5f);
                box->setMargin(BoxMargin(part.size * 0.5f));
                staging->addChildShape(btTransform(btQuaternion::getIdentity(), part.centre), box.get());
                masses[k] = k_ItemMass * part.size.x() * part.size.y() * part.size.z() / volume;
                m_Shapes.push_back(std::move(box));
            }
            btTransform principal;
            btVector3 inertia;
            staging->calculatePrincipalAxisTransform(masses, principal, inertia);
            auto compound = std::make_unique<btCompoundShape>(false);
            for (int k = 0; k < k_Parts; ++k)
                compound->addChildShape(principal.inverse() * staging->getChildTransform(k), staging->getChildShape(k));
            m_Shapes.push_back(std::move(staging));
            btRigidBody& body = AddBody(std::move(compound), Hand(i, 0) * principal, k_ItemMass, false, &inertia);
            body.setActivationState(DISABLE_DEACTIVATION);
            m_Items.push_back(&body);
            m_Principal.push_back(principal);
        }
    }
    ~BareRoom() {
        for (int i = m_World.getNumCollisionObjects() - 1; i >= 0; --i)
            m_World.removeCollisionObject(m_World.getCollisionObjectArray()[i]);
    }

    void Step(double time) {
        for (int i = 0; i < k_Items; ++i) {
            btRigidBody& body = *m_Items[i];
            const btTransform pose = body.getWorldTransform() * m_Principal[i].inverse();
            const Drive drive = DriveToward(Hand(i, time), body.getWorldTransform().getOrigin(),
                                            body.getLinearVelocity(), pose.getRotation(), body.getAngularVelocity());
            body.applyCentralForce(drive.force);
            body.applyTorque(body.getInvInertiaTensorWorld().inverse() * drive.angularAcceleration);
        }
        m_World.stepSimulation(k_Dt, 0, k_Dt);
    }

    float MeanLag(double time) const {
        float total = 0;
        for (int i = 0; i < k_Items; ++i)
            total += (m_Items[i]->getWorldTransform().getOrigin() - Hand(i, time).getOrigin()).length();
        return total / k_Items;
    }

private:
    void AddStatic(std::unique_ptr<btCollisionShape> shape, const btVector3& at) {
        auto object = std::make_unique<btCollisionObject>();
        object->setCollisionShape(shape.get());
        object->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        m_World.addCollisionObject(object.get());
        m_Shapes.push_back(std::move(shape));
        m_Objects.push_back(std::move(object));
    }
    btRigidBody& AddBody(std::unique_ptr<btCollisionShape> shape, const btTransform& at, float mass, bool gravity,
                         const btVector3* given = nullptr) {
        btVector3 inertia(0, 0, 0);
        if (given) {
            inertia = *given;
        } else {
            shape->calculateLocalInertia(mass, inertia);
        }
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
        info.m_startWorldTransform = at;
        auto body = std::make_unique<btRigidBody>(info);
        body->setFlags(BT_DISABLE_WORLD_GRAVITY);  // no gyroscopic term, as ours
        m_World.addRigidBody(body.get());
        body->setGravity(gravity ? btVector3(0, -9.81f, 0) : btVector3(0, 0, 0));
        btRigidBody& out = *body;
        m_Shapes.push_back(std::move(shape));
        m_Bodies.push_back(std::move(body));
        return out;
    }

    btDefaultCollisionConfiguration m_Config;
    btCollisionDispatcher m_Dispatcher;
    btDbvtBroadphase m_Broadphase;
    btSequentialImpulseConstraintSolver m_Solver;
    btDiscreteDynamicsWorld m_World;
    std::vector<std::unique_ptr<btCollisionShape>> m_Shapes;
    std::vector<std::unique_ptr<btCollisionObject>> m_Objects;
    std::vector<std::unique_ptr<btRigidBody>> m_Bodies;
    std::vector<btRigidBody*> m_Items;
    std::vector<btTransform> m_Principal;
};

void BM_PhysicsStepAgainstBareBullet(benchmark::State& state) {
    OurRoom ours;
    BareRoom bare;
    // How well the hands carry their blades is read over the same stretch of the warm-up in every
    // run, so that it does not hang on where the timed steps happen to stop in a swing.
    double time = 0;
    double oursLag = 0;
    double bareLag = 0;
    for (int i = 0; i < k_WarmSteps; ++i) {
        ours.Step(time);
        bare.Step(time);
        if (i >= k_CatchSteps) {
            oursLag += ours.MeanLag(time);
            bareLag += bare.MeanLag(time);
        }
        time += k_Dt;
    }
    oursLag /= k_WarmSteps - k_CatchSteps;
    bareLag /= k_WarmSteps - k_CatchSteps;
    using Clock = std::chrono::steady_clock;
    Clock::duration oursTime{};
    Clock::duration bareTime{};
    uint64_t allocations = 0;
    int64_t steps = 0;
    for (auto _ : state) {
        const uint64_t before = bench::AllocationCount();
        const auto t0 = Clock::now();
        ours.Step(time);
        const auto t1 = Clock::now();
        allocations += bench::AllocationCount() - before;
        bare.Step(time);
        const auto t2 = Clock::now();
        oursTime += t1 - t0;
        bareTime += t2 - t1;
        time += k_Dt;
        ++steps;
    }
    const double oursMicros = std::chrono::duration<double, std::micro>(oursTime).count() / static_cast<double>(steps);
    const double bareMicros = std::chrono::duration<double, std::micro>(bareTime).count() / static_cast<double>(steps);
    state.counters["ours_us"] = oursMicros;
    state.counters["bare_us"] = bareMicros;
    state.counters["ratio"] = oursMicros / bareMicros;
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["ours_lag_m"] = oursLag;
    state.counters["bare_lag_m"] = bareLag;
    // The hands really carry their blades in both rooms.
    if (oursLag > k_MostLag || bareLag > k_MostLag) {
        state.SkipWithError("the blades lost their hands");
    } else if (allocations != 0) {
        state.SkipWithError("our step allocated");
    } else if (steps >= k_LeastJudgedSteps && oursMicros > k_MostRatio * bareMicros) {
        // A failed run shows no counters, so its message carries the figures.
        char message[160];
        std::snprintf(message, sizeof message,
                      "our step costs more than 1.5 times bare Bullet: %.1f us against %.1f us, %.2f times",
                      oursMicros, bareMicros, oursMicros / bareMicros);
        state.SkipWithError(message);
    }
}
BENCHMARK(BM_PhysicsStepAgainstBareBullet)->Unit(benchmark::kMicrosecond)->MinTime(2.0);

}  // namespace
}  // namespace eng
