#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>

#include <vector>

#include "PhysicsFixture.h"
#include "engine/scene/Scene.h"

namespace eng::test {
namespace {

constexpr float k_BladeThickness = 0.008f;  // m
constexpr float k_BladeWidth = 0.05f;       // m
constexpr float k_BladeLength = 0.9f;       // m
constexpr float k_Reach = 0.15f;            // m from the pivot to the blade's base
constexpr float k_WallThickness = 0.02f;    // m

constexpr float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

// A thin blade along its object's +x, from k_Reach to k_Reach + k_BladeLength, turned about the
// pivot at the origin by `startDegrees` from +x toward +z.
Rigidbody& Blade(float startDegrees, const std::string& name = "blade") {
    GameObject& object = GameObject::Create(name);
    object.GetTransform().SetRotation(AngleAxis(-startDegrees, k_Up));
    object.AddComponent<BoxCollider>().SetSize(Vec3(k_BladeLength, k_BladeWidth, k_BladeThickness));
    object.GetComponent<BoxCollider>()->SetCenter(Vec3(k_Reach + k_BladeLength * 0.5f, 0, 0));
    Rigidbody& body = object.AddComponent<Rigidbody>();
    body.SetMass(1.2f);
    body.SetUseGravity(false);
    body.SetSpeculative(true);
    body.SetMaxAngularVelocity(100.0f);
    return body;
}

// The hand turns the blade about the pivot at `speed` (rad/s, toward +z): the angular velocity of
// the swing, and the velocity that carries its centre of mass along the chord to where the swing
// puts it at the end of the step.
void Swing(Rigidbody& blade, float speed, float dt) {
    const Vec3 w(0, -speed, 0);
    const Vec3 centre = blade.WorldCenterOfMass();
    const Vec3 next = AngleAxis(-speed * dt * 180.0f / std::numbers::pi_v<float>, k_Up) * centre;
    blade.SetAngularVelocity(w);
    blade.SetVelocity((next - centre) / dt);
}

// The points of the blade's middle line at its base and its tip.
Vec3 BladePoint(const Rigidbody& blade, float along) {
    return blade.Position() + blade.Rotation() * Vec3(k_Reach + along, 0, 0);
}

// How far the blade's middle line has gone past the plane x = 0 (the obstacle's near face) within
// the obstacle's span along z; negative while it stays in front of it.
float Depth(const Rigidbody& blade, float nearZ, float farZ) {
    float deepest = -1;
    for (int i = 0; i <= 8; ++i) {
        const Vec3 p = BladePoint(blade, k_BladeLength * static_cast<float>(i) / 8.0f);
        if (p.z >= nearZ && p.z <= farZ) deepest = std::max(deepest, -p.x);
    }
    return deepest;
}

struct SwingCase {
    const char* name;
    float speed;         // rad/s
    bool bladeObstacle;  // another player's blade (8 mm, kinematic) rather than a 2 cm wall
};

constexpr float k_MostDepth = k_BladeThickness * 0.25f;  // m

class BladeSwing : public PhysicsTest, public ::testing::WithParamInterface<SwingCase> {};

// A hand swings the blade into an obstacle standing across its path, from many starting angles so
// that the impact falls at every point between two steps. The blade's middle line must never reach
// more than a quarter of its thickness past the obstacle's face.
TEST_P(BladeSwing, NeverPassesTheObstacle) {
    const SwingCase& c = GetParam();
    const float thickness = c.bladeObstacle ? k_BladeThickness : k_WallThickness;
    const float nearZ = 0.15f;
    const float farZ = 1.15f;
    GameObject& obstacle =
        StaticBox("obstacle", Vec3(-thickness * 0.5f, 0, (nearZ + farZ) * 0.5f), Vec3(thickness, 0.6f, farZ - nearZ));
    if (c.bladeObstacle) obstacle.AddComponent<Rigidbody>().SetKinematic(true);
    constexpr int k_Trials = 16;
    const float turnPerStep = c.speed * Dt() * 180.0f / std::numbers::pi_v<float>;  // degrees
    int passed = 0;
    for (int trial = 0; trial < k_Trials; ++trial) {
        Rigidbody& blade = Blade(20.0f + turnPerStep * static_cast<float>(trial) / k_Trials);
        Step();
        float deepest = -1;
        float mostHeading = 0;
        for (int i = 0; i < 40; ++i) {
            Swing(blade, c.speed, Dt());
            Step();
            deepest = std::max(deepest, Depth(blade, nearZ, farZ));
            const Vec3 along = blade.Rotation() * k_Right;
            mostHeading = std::max(mostHeading, std::atan2(along.z, along.x) * 180.0f / std::numbers::pi_v<float>);
        }
        if (deepest > k_MostDepth || mostHeading > 100.0f) {
            ++passed;
            ADD_FAILURE() << "trial " << trial << ": " << deepest * 1000.0f << " mm deep, heading " << mostHeading;
        }
        Scene::Destroy(blade.Object());
        Step();
    }
    EXPECT_EQ(passed, 0);
}

INSTANTIATE_TEST_SUITE_P(Speeds, BladeSwing,
                         ::testing::Values(SwingCase{"Wall8", 8, false}, SwingCase{"Blade8", 8, true},
                                           SwingCase{"Wall22", 22, false}, SwingCase{"Blade22", 22, true},
                                           SwingCase{"Wall42", 42, false}, SwingCase{"Blade42", 42, true}),
                         [](const ::testing::TestParamInfo<SwingCase>& param) {
                             return std::string(param.param.name);
                         });

// A swing at full speed whose path just misses an obstacle goes on as if it were not there.
struct MissCase {
    const char* name;
    Vec3 position;  // of a 2 cm wall across the path
    Vec3 size;
};

class NearMiss : public PhysicsTest, public ::testing::WithParamInterface<MissCase> {};

TEST_P(NearMiss, IsNotStopped) {
    const MissCase& c = GetParam();
    StaticBox("wall", c.position, c.size);
    Rigidbody& blade = Blade(20.0f);
    Step();
    float mostHeading = 0;
    float slowest = 1e9f;
    for (int i = 0; i < 6; ++i) {
        Swing(blade, 42.0f, Dt());
        Step();
        const Vec3 along = blade.Rotation() * k_Right;
        mostHeading = std::max(mostHeading, std::atan2(along.z, along.x) * 180.0f / std::numbers::pi_v<float>);
        slowest = std::min(slowest, Length(blade.AngularVelocity()));
    }
    EXPECT_GT(mostHeading, 120.0f);
    EXPECT_NEAR(slowest, 42.0f, 0.5f) << "not slowed by a contact";
}

INSTANTIATE_TEST_SUITE_P(Paths, NearMiss,
                         ::testing::Values(
                             // Its near end 2 cm beyond the tip's circle.
                             MissCase{"BeyondTheTip", Vec3(-0.01f, 0, k_Reach + k_BladeLength + 0.02f + 0.5f),
                                      Vec3(k_WallThickness, 0.6f, 1.0f)},
                             // Its top 1 cm below the blade's lower edge.
                             MissCase{"BelowTheEdge", Vec3(-0.01f, -k_BladeWidth * 0.5f - 0.01f - 0.3f, 0.65f),
                                      Vec3(k_WallThickness, 0.6f, 1.0f)}),
                         [](const ::testing::TestParamInfo<MissCase>& param) { return std::string(param.param.name); });

// An 8 mm blade thrown at 20 m/s: stopped at the face of a 2 cm wall or another blade whichever
// way it meets it, its contact beginning with the blow; let through where the layers or an ignored
// pair say the two do not meet.
struct ThrowCase {
    const char* name;
    bool edgeFirst;      // its 8 mm edge leads rather than its flat
    bool bladeObstacle;  // a kinematic 8 mm blade rather than a 2 cm wall
    bool layersApart;    // the blade's layer ignores the obstacle's
    bool pairIgnored;
};

class ThrownBlade : public PhysicsTest, public ::testing::WithParamInterface<ThrowCase> {};

TEST_P(ThrownBlade, IsStoppedAtTheFaceUnlessTheyDoNotMeet) {
    const ThrowCase& c = GetParam();
    constexpr float k_Speed = 20.0f;  // m/s toward -x
    constexpr int k_BladeLayer = 3;
    constexpr int k_ObstacleLayer = 4;
    const float thickness = c.bladeObstacle ? k_BladeThickness : k_WallThickness;
    GameObject& obstacle =
        StaticBox("obstacle", Vec3(-thickness * 0.5f, 0, 0), Vec3(thickness, 0.6f, 1.2f), k_ObstacleLayer);
    if (c.bladeObstacle) obstacle.AddComponent<Rigidbody>().SetKinematic(true);
    if (c.layersApart) Physics::IgnoreLayerCollision(k_BladeLayer, k_ObstacleLayer);

    // Flat: its thickness along x. Edge first: its width along x.
    const Vec3 size = c.edgeFirst ? Vec3(k_BladeWidth, k_BladeLength, k_BladeThickness)
                                  : Vec3(k_BladeThickness, k_BladeWidth, k_BladeLength);
    Rigidbody& blade = DynamicBox("blade", Vec3(0.37f, 0, 0), size, 1.2f, k_BladeLayer);
    blade.SetUseGravity(false);
    blade.SetSpeculative(true);
    if (c.pairIgnored) {
        Physics::IgnoreCollision(*blade.Object().GetComponent<BoxCollider>(), *obstacle.GetComponent<BoxCollider>());
    }
    std::vector<Collision> began;
    const Subscription token = blade.Contacts().began.Subscribe([&](const Collision& hit) { began.push_back(hit); });
    blade.SetVelocity(Vec3(-k_Speed, 0, 0));
    float nearest = 1e9f;  // the blade's leading face, x
    for (int i = 0; i < 20; ++i) {
        Step();
        nearest = std::min(nearest, blade.Position().x - size.x * 0.5f);
    }
    if (c.layersApart || c.pairIgnored) {
        EXPECT_LT(nearest, -1.0f) << "it flies on through";
        EXPECT_NEAR(blade.Velocity().x, -k_Speed, 0.01f);
        EXPECT_TRUE(began.empty());
        return;
    }
    EXPECT_GT(nearest, -0.002f) << "its face stops at the obstacle's";
    EXPECT_GT(blade.Velocity().x, -0.5f);
    ASSERT_EQ(began.size(), 1u);
    EXPECT_GT(began.front().impulse.x, 0.8f * 1.2f * k_Speed) << "the contact begins with the blow";
}

INSTANTIATE_TEST_SUITE_P(Throws, ThrownBlade,
                         ::testing::Values(ThrowCase{"FlatIntoWall", false, false, false, false},
                                           ThrowCase{"EdgeIntoWall", true, false, false, false},
                                           ThrowCase{"FlatIntoBlade", false, true, false, false},
                                           ThrowCase{"EdgeIntoBlade", true, true, false, false},
                                           ThrowCase{"LayersApart", false, false, true, false},
                                           ThrowCase{"PairIgnored", false, false, false, true}),
                         [](const ::testing::TestParamInfo<ThrowCase>& param) {
                             return std::string(param.param.name);
                         });

// Another player's blade, kinematic, cuts through a resting blade at 20 m/s: the resting one is
// struck and carried ahead of it, not passed through.
TEST_F(PhysicsTest, AKinematicBladeAtTwentyMetresASecondStrikesARestingBlade) {
    constexpr float k_Speed = 20.0f;  // m/s toward -x
    Rigidbody& striker = DynamicBox("striker", Vec3(0.5f, 0, 0), Vec3(k_BladeThickness, k_BladeWidth, k_BladeLength));
    striker.SetKinematic(true);
    Rigidbody& resting =
        DynamicBox("resting", Vec3(0, 0, 0), Vec3(k_BladeThickness, k_BladeLength, k_BladeWidth), 1.2f);
    resting.SetUseGravity(false);
    resting.SetSpeculative(true);
    Step();
    for (int i = 1; i <= 6; ++i) {
        striker.MovePosition(Vec3(0.5f - k_Speed * Dt() * static_cast<float>(i), 0, 0));
        Step();
        EXPECT_LT(resting.Position().x, striker.Position().x - k_BladeThickness * 0.75f) << "step " << i;
    }
    EXPECT_LT(resting.Velocity().x, -0.8f * k_Speed);
}

// A blade thrown slowly enough that its pair is left to the ordinary contact, and just fast
// enough that it is predicted: either way it stops at the face of a 2 cm wall or another blade,
// and its contact begins with the blow.
struct SlowThrowCase {
    const char* name;
    float speed;         // m/s toward -x
    bool bladeObstacle;  // a kinematic 8 mm blade rather than a 2 cm wall
};

class SlowBlade : public PhysicsTest, public ::testing::WithParamInterface<SlowThrowCase> {};

TEST_P(SlowBlade, StopsAtTheFaceWithItsBlow) {
    const SlowThrowCase& c = GetParam();
    const float thickness = c.bladeObstacle ? k_BladeThickness : k_WallThickness;
    GameObject& obstacle = StaticBox("obstacle", Vec3(-thickness * 0.5f, 0, 0), Vec3(thickness, 0.6f, 1.2f));
    if (c.bladeObstacle) obstacle.AddComponent<Rigidbody>().SetKinematic(true);
    const Vec3 size(k_BladeThickness, k_BladeWidth, k_BladeLength);
    Rigidbody& blade = DynamicBox("blade", Vec3(0.05f, 0, 0), size, 1.2f);
    blade.SetUseGravity(false);
    blade.SetSpeculative(true);
    std::vector<Collision> began;
    const Subscription token = blade.Contacts().began.Subscribe([&](const Collision& hit) { began.push_back(hit); });
    blade.SetVelocity(Vec3(-c.speed, 0, 0));
    float nearest = 1e9f;
    for (int i = 0; i < 60; ++i) {
        Step();
        nearest = std::min(nearest, blade.Position().x - size.x * 0.5f);
    }
    EXPECT_GT(nearest, -k_MostDepth) << "its face stops at the obstacle's";
    EXPECT_GT(blade.Velocity().x, -0.1f * c.speed);
    ASSERT_EQ(began.size(), 1u);
    EXPECT_GT(began.front().impulse.x, 0.8f * 1.2f * c.speed) << "the contact begins with the blow";
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, SlowBlade,
    ::testing::Values(
        // 1.7 mm a step: under a quarter of the blade's thickness.
        SlowThrowCase{"BelowTheShareIntoWall", 0.15f, false}, SlowThrowCase{"BelowTheShareIntoBlade", 0.15f, true},
        // 5.6 mm a step: past the share, though short of the thickness.
        SlowThrowCase{"AboveTheShareIntoWall", 0.5f, false}, SlowThrowCase{"AboveTheShareIntoBlade", 0.5f, true}),
    [](const ::testing::TestParamInfo<SlowThrowCase>& param) { return std::string(param.param.name); });

// Where a thrown blade's last free step ends decides how much of the gap its contacts ahead close,
// and so how fast it is still going when it reaches the face: the touch reports the speed it came
// in at, however short of the face that step ended.
struct ApproachCase {
    const char* name;
    float lastGap;  // share of a step's travel left between the faces when the step before the touch begins
};

class BladeApproach : public PhysicsTest, public ::testing::WithParamInterface<ApproachCase> {};

TEST_P(BladeApproach, TheTouchReportsTheSpeedItCameInAt) {
    constexpr float k_Speed = 13.0f;  // m/s toward -x
    const float travel = k_Speed * Dt();
    StaticBox("wall", Vec3(-k_WallThickness * 0.5f, 0, 0), Vec3(k_WallThickness, 0.6f, 1.2f));
    const Vec3 size(k_BladeWidth, k_BladeLength, k_BladeThickness);  // edge first
    const float face = (2.0f + GetParam().lastGap) * travel;
    Rigidbody& blade = DynamicBox("blade", Vec3(face + size.x * 0.5f, 0, 0), size, 1.2f);
    blade.SetUseGravity(false);
    blade.SetSpeculative(true);
    std::vector<Collision> began;
    const Subscription token = blade.Contacts().began.Subscribe([&](const Collision& hit) { began.push_back(hit); });
    blade.SetVelocity(Vec3(-k_Speed, 0, 0));
    Step(8);
    ASSERT_EQ(began.size(), 1u);
    EXPECT_LT(began.front().relativeVelocity.x, -0.9f * k_Speed) << "the approach, not what was left of it";
    EXPECT_GT(began.front().impulse.x, 0.8f * 1.2f * k_Speed);
}

INSTANTIATE_TEST_SUITE_P(Gaps, BladeApproach,
                         ::testing::Values(ApproachCase{"AHairShort", 0.02f}, ApproachCase{"AFifthShort", 0.2f},
                                           ApproachCase{"HalfAStepShort", 0.5f},
                                           ApproachCase{"AlmostAStepShort", 0.9f}),
                         [](const ::testing::TestParamInfo<ApproachCase>& param) {
                             return std::string(param.param.name);
                         });

}  // namespace
}  // namespace eng::test
