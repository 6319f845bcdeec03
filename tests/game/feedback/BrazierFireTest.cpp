// The brazier's fire at its scales, the flicker of its light, its emitters pointing up, and the
// timed destruction that the gore and props use.

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "engine/render/Light.h"
#include "engine/render/Material.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/feedback/BrazierFire.h"
#include "game/feedback/TimedDestroy.h"

namespace qm {
namespace {

class BrazierFireTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        eng::Application::StartUp();
    }
    void TearDown() override { eng::ResetProcessState(); }

    static BrazierFire& MakeFire(float scale) {
        eng::GameObject& object = eng::GameObject::Create("Brazier");
        BrazierFire& fire = object.AddComponent<BrazierFire>();
        fire.flameMaterial = eng::Material::Create("Particle");
        fire.scale = scale;
        eng::Application::StepFrame(0.02);  // starts it
        return fire;
    }
};

TEST_F(BrazierFireTest, ScaleSetsTheRatesAndTheLight) {
    struct Case {
        float scale;
        float clamped;
        float flameRate;  // per s
        float emberRate;  // per s
        float range;      // m
        float intensity;
    };
    const Case cases[] = {
        {5.0f, 3.0f, 40.0f, 6.0f, 7.0f, 2.2f},          {0.5f, 0.5f, 26.0f, 3.0f, 5.6f, 1.705f},
        {0.1f, 0.2f, 26.0f, 1.2f, 4.76f, 1.408f},       {1.0f, 1.0f, 40.0f, 6.0f, 7.0f, 2.2f},
        {std::nanf(""), 1.0f, 40.0f, 6.0f, 7.0f, 2.2f},  // a scale that is no number burns as 1
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        BrazierFire& fire = MakeFire(c.scale);
        EXPECT_FLOAT_EQ(fire.scale, c.clamped);
        ASSERT_NE(fire.Flames(), nullptr);
        ASSERT_NE(fire.Embers(), nullptr);
        EXPECT_FLOAT_EQ(fire.Flames()->Settings().rateOverTime, c.flameRate);
        EXPECT_FLOAT_EQ(fire.Embers()->Settings().rateOverTime, c.emberRate);
        EXPECT_FLOAT_EQ(fire.Flames()->Settings().shapeRadius, 0.22f * c.clamped);
        EXPECT_FLOAT_EQ(fire.Flames()->Settings().startSize.max, 0.32f * c.clamped);
        EXPECT_EQ(fire.Flames()->Settings().maxParticles, 80);
        EXPECT_EQ(fire.Embers()->Settings().maxParticles, 40);
        EXPECT_EQ(fire.Flames()->Object().Name(), "Flames");
        EXPECT_EQ(fire.Embers()->Object().Name(), "Embers");
        eng::Light& light = *fire.FireLight();
        EXPECT_EQ(light.Object().Name(), "FireLight");
        EXPECT_EQ(light.Type(), eng::LightType::Point);
        EXPECT_EQ(light.Shadows(), eng::LightShadows::None);
        EXPECT_NEAR(light.Range(), c.range, 1e-5f);
        EXPECT_NEAR(fire.lightIntensity, c.intensity, 1e-5f);
        EXPECT_NEAR(light.GetTransform().LocalPosition().y, 0.35f * c.clamped, 1e-6f);
        EXPECT_EQ(fire.Smoke(), nullptr);  // no smoke material, no smoke
    }
}

TEST_F(BrazierFireTest, TheLightFlickersAroundItsBase) {
    BrazierFire& fire = MakeFire(1.0f);
    EXPECT_GE(fire.Seed(), 0.0f);
    EXPECT_LT(fire.Seed(), 100.0f);
    float low = 1e9f;
    float high = -1e9f;
    for (int frame = 0; frame < 200; ++frame) {
        eng::Application::StepFrame(1.0 / 90.0);
        const float intensity = fire.FireLight()->Intensity();
        EXPECT_FLOAT_EQ(intensity, fire.FlickerAt(eng::Time::Now()));
        low = std::min(low, intensity);
        high = std::max(high, intensity);
    }
    // 0.8 + 0.25 x noise (0..1) + 0.08 x sine stays within 0.72..1.13 of the base, and moves.
    EXPECT_GE(low, 2.2f * 0.72f);
    EXPECT_LE(high, 2.2f * 1.13f);
    EXPECT_GT(high - low, 2.2f * 0.1f);
}

// Each fire takes its place in the flicker from one sequence, and a process reset starts the
// sequence again: a case sees the same fires whatever ran before it.
TEST_F(BrazierFireTest, AfterAResetTheFiresTakeTheSeedsTheyTookFirst) {
    const auto seeds = [] { return std::array<float, 2>{MakeFire(1.0f).Seed(), MakeFire(1.0f).Seed()}; };
    const std::array<float, 2> first = seeds();
    EXPECT_NE(first[0], first[1]);
    seeds();
    TearDown();  // as between two test cases
    SetUp();
    EXPECT_EQ(seeds(), first);
}

TEST_F(BrazierFireTest, FlamesAndEmbersRise) {
    BrazierFire& fire = MakeFire(1.0f);
    for (int frame = 0; frame < 30; ++frame) eng::Application::StepFrame(1.0 / 60.0);
    ASSERT_GT(fire.Flames()->ParticleCount(), 10);
    ASSERT_GT(fire.Embers()->ParticleCount(), 0);
    for (const eng::ParticleSystem* system : {fire.Flames(), fire.Embers()}) {
        for (const eng::Particle& p : system->Particles()) {
            EXPECT_GT(p.velocity.y, 0.0f);
            EXPECT_GT(p.position.y, -0.05f);
        }
    }
}

TEST_F(BrazierFireTest, ATimedDestroyWaitsForMoreThanItsSpan) {
    struct Case {
        float seconds;
        int framesAlive;  // frames after which it is still there, at 1/16 s a frame
    };
    const Case cases[] = {{0.0f, 1}, {0.25f, 5}, {0.5f, 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        eng::GameObject& piece = eng::GameObject::Create("Piece");
        piece.AddComponent<TimedDestroy>(c.seconds);
        const eng::Ref<eng::GameObject> ref(piece);
        int alive = 0;
        for (int frame = 0; frame < 20 && ref.Get(); ++frame) {
            eng::Application::StepFrame(0.0625);
            if (ref.Get()) ++alive;
        }
        EXPECT_EQ(alive, c.framesAlive);
    }
    EXPECT_FLOAT_EQ(TimedDestroy().seconds, 60.0f);
}

}  // namespace
}  // namespace qm
