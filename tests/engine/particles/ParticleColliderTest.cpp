/*
 * Fires single particles at static boxes and checks what the collider does to them and what it
 * reports. A test places its boxes, calls Step() so that physics knows them, emits particles with
 * a known path and runs Simulate for 1/90 s. At 9 m/s a particle moves 0.1 m in that time, so one
 * starting 5 cm above a surface would end 5 cm below it if nothing stopped it. The struck signal
 * names the objects hit, and CollisionEvents gives the single impacts on one of them.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../physics/PhysicsFixture.h"
#include "engine/particles/ParticleCollider.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Scene.h"

namespace eng::test {
namespace {

class ParticleColliderTest : public PhysicsTest {
protected:
    void SetUp() override {
        PhysicsTest::SetUp();
        PhysicsWorld::Require();
        GameObject& object = GameObject::Create("Particles");
        system = &object.AddComponent<ParticleSystem>();
        // No particles appear on their own, so the counts in the tests include only what Emit
        // added.
        system->Settings().rateOverTime = 0.0f;
        collider = &object.AddComponent<ParticleCollider>();
        collider->settings.sendEvents = true;
        m_Struck = collider->struck.Subscribe([this](GameObject& o) { struckNames.push_back(o.Name()); });
    }

    // The default life of 5 s is far longer than the time simulated, so a particle that vanishes
    // was ended by its impact. A failed ASSERT here leaves only this helper, not the calling test.
    void Emit(Vec3 at, Vec3 velocity, float size = 0.01f, float life = 5.0f) {
        EmitParams p;
        p.position = at;
        p.velocity = velocity;
        p.size = size;
        p.lifetime = life;
        ASSERT_TRUE(system->Emit(p));
    }

    ParticleSystem* system = nullptr;
    ParticleCollider* collider = nullptr;
    std::vector<std::string> struckNames;

private:
    // The callback writes to struckNames through this fixture. Declared after that vector, the
    // subscription is destroyed before it.
    Subscription m_Struck;
};

TEST_F(ParticleColliderTest, AParticleThatLosesItsWholeLifeDiesWhereItStrikes) {
    // A box 1 m high centred at y = -0.5 has its top at y = 0, the height expected of the impact
    // below.
    GameObject& ground = StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
    collider->settings.lifetimeLoss = 1.0f;
    Step();
    Emit({0.3f, 0.05f, 0.0f}, {0.0f, -9.0f, 0.0f});  // 10 cm of travel in one step: through the surface
    system->Simulate(1.0f / 90.0f);
    EXPECT_EQ(system->ParticleCount(), 0);
    ASSERT_EQ(struckNames, std::vector<std::string>{"Ground"});
    std::vector<ParticleCollisionEvent> events;
    ASSERT_EQ(collider->CollisionEvents(ground, events), 1);
    EXPECT_NEAR(events[0].intersection.y, 0.0f, 1e-3f);
    EXPECT_NEAR(events[0].intersection.x, 0.3f, 1e-3f);
    EXPECT_NEAR(events[0].normal.y, 1.0f, 1e-4f);
    // The event holds the velocity at which the particle came in, and it can still be read
    // although the particle is already dead.
    EXPECT_NEAR(events[0].velocity.y, -9.0f, 1e-4f);
    EXPECT_EQ(events[0].collider.Get(), ground.GetComponent<BoxCollider>());
}

TEST_F(ParticleColliderTest, ImpactsAreReportedOncePerStruckObject) {
    // The boxes cover x from -3 to -1 and from 1 to 3, which leaves a gap 2 m wide around x = 0.
    GameObject& left = StaticBox("Left", {-2, -0.5f, 0}, {2, 1, 2});
    GameObject& right = StaticBox("Right", {2, -0.5f, 0}, {2, 1, 2});
    collider->settings.lifetimeLoss = 1.0f;
    Step();
    Emit({2.2f, 0.05f, 0.0f}, {0.0f, -9.0f, 0.0f});
    Emit({-2.0f, 0.05f, 0.0f}, {0.0f, -9.0f, 0.0f});
    Emit({1.8f, 0.05f, 0.0f}, {0.0f, -9.0f, 0.0f});
    Emit({0.0f, 0.05f, 0.0f}, {0.0f, -9.0f, 0.0f});  // the gap between: falls on
    system->Simulate(1.0f / 90.0f);
    EXPECT_EQ(struckNames, (std::vector<std::string>{"Right", "Left"}));  // in order of first impact
    std::vector<ParticleCollisionEvent> events;
    // The signal fires once for each object, but each impact keeps its own event: x = 2.2 and x =
    // 1.8 both count for the right box.
    EXPECT_EQ(collider->CollisionEvents(right, events), 2);
    EXPECT_EQ(collider->CollisionEvents(left, events), 1);
    EXPECT_EQ(events.size(), 3u);  // appended
    EXPECT_EQ(system->ParticleCount(), 1);
    // The next step finds nothing and reports nothing.
    struckNames.clear();
    system->Simulate(1.0f / 90.0f);
    EXPECT_TRUE(struckNames.empty());
    // Events last for one Simulate only. The two impacts from the step before are gone, not added
    // to.
    EXPECT_EQ(collider->CollisionEvents(right, events), 0);
}

TEST_F(ParticleColliderTest, OnlyTheChosenLayersAreStruck) {
    StaticBox("Other", {0, -0.5f, 0}, {10, 1, 10}, 3);
    collider->settings.lifetimeLoss = 1.0f;
    Step();
    Emit({0.0f, 0.05f, 0.0f}, {0.0f, -9.0f, 0.0f});
    system->Simulate(1.0f / 90.0f);
    EXPECT_EQ(system->ParticleCount(), 1);
    EXPECT_TRUE(struckNames.empty());
    // The mask has one bit for each layer: 1u << 3 is 8 and selects layer 3 alone. The change
    // applies from the next Simulate, with no physics step between.
    collider->settings.layerMask = 1u << 3;
    Emit({1.0f, 0.05f, 0.0f}, {0.0f, -9.0f, 0.0f});
    system->Simulate(1.0f / 90.0f);
    EXPECT_EQ(struckNames, std::vector<std::string>{"Other"});
}

TEST_F(ParticleColliderTest, BouncingParticlesLoseSpeedAndPartOfTheirLife) {
    StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
    collider->settings.dampen = 0.5f;
    collider->settings.bounce = 0.5f;
    collider->settings.lifetimeLoss = 0.3f;
    collider->settings.quality = ParticleCollisionQuality::Medium;
    collider->settings.sendEvents = false;
    Step();
    Emit({0.0f, 0.05f, 0.0f}, {2.0f, -9.0f, 0.0f}, 0.01f, 1.0f);
    system->Simulate(1.0f / 90.0f);
    ASSERT_EQ(system->ParticleCount(), 1);
    const Particle& p = system->Particles()[0];
    // Normal part reflected at half, the whole velocity then halved.
    EXPECT_NEAR(p.velocity.y, 9.0f * 0.5f * 0.5f, 1e-3f);
    EXPECT_NEAR(p.velocity.x, 2.0f * 0.5f, 1e-3f);
    EXPECT_GE(p.position.y, 0.0f);
    // The loss is a share of the whole lifetime and is added to the age: 0.011 s of simulation
    // plus 0.3 of 1 s.
    EXPECT_NEAR(p.age, 1.0f / 90.0f + 0.3f, 1e-5f);
    EXPECT_TRUE(struckNames.empty());  // events are off
}

TEST_F(ParticleColliderTest, ADropStrikesWhatItsSphereGrazesAndWhatWasMovedSinceTheLastStep) {
    // The post reaches 0.1 m from its centre along x and z, so a drop at x = 0.15 passes 5 cm
    // beside it. Even half the wide drop's 0.2 m bridges that, while the small drop's 0.02 m does
    // not.
    GameObject& post = StaticBox("Post", {0, 1, 0}, {0.2f, 2, 0.2f});
    collider->settings.lifetimeLoss = 1.0f;
    Step();
    struct Row {
        const char* name;
        Vec3 post;  // where the post stands when the drop flies
        Vec3 from;  // the drop flies 1 m along +z in one step
        float size;
        bool struck;
    };
    for (const Row& r :
         {Row{"a wide drop whose centre passes 5 cm beside the post", {0, 1, 0}, {0.15f, 1, -0.5f}, 0.2f, true},
          Row{"a small drop on the same line", {0, 1, 0}, {0.15f, 1, -0.5f}, 0.02f, false},
          Row{"a drop where the post was moved without a step", {3, 1, 0}, {3.05f, 1, -0.5f}, 0.02f, true}}) {
        // No Step() follows the move, so Simulate itself has to find the post at its new place.
        post.GetTransform().SetPosition(r.post);
        struckNames.clear();
        Emit(r.from, {0.0f, 0.0f, 90.0f}, r.size);
        // At 90 m/s the drop goes from z = -0.5 to 0.5, right past the post. The drop that missed
        // in the second row flies on near x = 0.15 during the third, far from the post at x = 3,
        // and cannot spoil that result.
        system->Simulate(1.0f / 90.0f);
        EXPECT_EQ(!struckNames.empty(), r.struck) << r.name;
    }
}

TEST_F(ParticleColliderTest, ADestroyedColliderLeavesTheSystemAlone) {
    StaticBox("Ground", {0, -0.5f, 0}, {10, 1, 10});
    collider->settings.lifetimeLoss = 1.0f;
    Step();
    Scene::Destroy(*collider);
    Step();
    // The collider acts through a hook on the particle system. The hook must go with it, or the
    // system would call into a destroyed component.
    EXPECT_FALSE(system->HasStepHook());
    Emit({0.0f, 0.05f, 0.0f}, {0.0f, -9.0f, 0.0f});
    system->Simulate(1.0f / 90.0f);
    // With a lifetime loss of 1 an impact would have killed this particle; it survives because
    // nothing checks for the ground any more.
    EXPECT_EQ(system->ParticleCount(), 1);
}

}  // namespace
}  // namespace eng::test
