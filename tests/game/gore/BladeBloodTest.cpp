#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Scalar.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "game/gore/BladeBlood.h"
#include "game/gore/GoreFX.h"
#include "support/GoreScene.h"

namespace qm::test {
namespace {

class BladeBloodTest : public GoreTest {
protected:
    // A blade held upright high above the floor, so that no drop lands within a test.
    BladeBlood& Blade() {
        MakeHub();
        sword = &eng::GameObject::Create("Sword");
        sword->GetTransform().SetPosition({0.0f, 20.0f, 0.0f});
        BladeBlood& blood = sword->AddComponent<BladeBlood>();
        Step();
        return blood;
    }
    eng::MeshRenderer& Film() const {
        return *sword->GetTransform().FindChild("BloodFilm")->Object().GetComponent<eng::MeshRenderer>();
    }
    // Frames with the blade moving sideways at a steady speed.
    void Move(float speed, int frames) {
        for (int i = 0; i < frames; ++i) {
            sword->GetTransform().SetPosition(sword->GetTransform().Position() + eng::Vec3(speed * k_GoreStep, 0, 0));
            Step();
        }
    }
    eng::GameObject* sword = nullptr;
};

TEST_F(BladeBloodTest, CoatingTouchesOnlyTheStruckRowsAndNeverThinsThem) {
    BladeBlood& blood = Blade();
    EXPECT_TRUE(Film().ForceRenderingOff());
    blood.AddCoat(0.3f, 0.1f, 2.0f);
    int coated = 0;
    for (int i = 0; i < BladeBlood::k_Rows; ++i) {
        const float f = BladeBlood::FracOf(i);
        if (f >= 0.08f - 1e-6f && f <= 0.32f + 1e-6f) {
            ++coated;
            EXPECT_GE(blood.Coat(i), 0.75f);
            EXPECT_LE(blood.Coat(i), 1.0f);
            EXPECT_EQ(blood.Wet(i), 1.0f);
        } else {
            EXPECT_EQ(blood.Coat(i), 0.0f) << i;
        }
    }
    EXPECT_GE(coated, 4);
    float before[BladeBlood::k_Rows];
    for (int i = 0; i < BladeBlood::k_Rows; ++i) before[i] = blood.Coat(i);
    blood.AddCoat(0.1f, 0.3f, 0.05f);
    for (int i = 0; i < BladeBlood::k_Rows; ++i) EXPECT_EQ(blood.Coat(i), before[i]);

    // The film shows, its vertex colours carrying wetness in red and the coat in alpha.
    Step();
    EXPECT_FALSE(Film().ForceRenderingOff());
    const auto& colors = Film().GetComponent<eng::MeshFilter>()->GetMesh()->Colors();
    const size_t columns = 9;
    for (int row = 0; row < BladeBlood::k_Rows; ++row) {
        const eng::Color32 c = colors[static_cast<size_t>(row) * columns];
        EXPECT_NEAR(c.a, blood.Coat(row) * 255.0f, 0.51f) << row;
        EXPECT_NEAR(c.r, blood.Wet(row) * 255.0f, 0.51f) << row;
        // The second face repeats the first.
        EXPECT_EQ(colors[(BladeBlood::k_Rows + static_cast<size_t>(row)) * columns].a, c.a);
    }
    blood.Clear();
    Step();
    EXPECT_TRUE(Film().ForceRenderingOff());
}

TEST_F(BladeBloodTest, AStillBladeDripsAndAMovingOneDoesNot) {
    BladeBlood& blood = Blade();
    blood.AddCoat(0.0f, 1.0f, 1.0f);
    float sum = 0.0f;
    for (int i = 0; i < BladeBlood::k_Rows; ++i) sum += blood.Coat(i);
    // One drop every 4 / sum seconds; within its 1.5 s life none has died yet.
    Step(108);
    const float expected = 1.2f / (4.0f / sum);
    EXPECT_NEAR(static_cast<float>(Drops().ParticleCount()), expected, 0.2f * expected + 1.0f);
    const int still = Drops().ParticleCount();
    ASSERT_GT(still, 0);
    // Moving at 2 m/s (below the cast-off speed): no drips and nothing flung.
    Drops().Clear();
    Move(2.0f, 90 * 2);
    EXPECT_EQ(Drops().ParticleCount(), 0);
}

TEST_F(BladeBloodTest, AFastSwingFlingsBloodOffTheBlade) {
    BladeBlood& blood = Blade();
    blood.AddCoat(0.0f, 1.0f, 1.0f);
    float coat = 0.0f;
    for (int i = 0; i < BladeBlood::k_Rows; ++i) coat += blood.Coat(i);
    const float speed = GoreConfig{}.castOffSpeed + 1.0f;
    Move(speed, 45);
    // 21 rows, each with chance 9 x dt per frame: about 94 drops in half a second.
    const int flung = Drops().ParticleCount();
    EXPECT_GT(flung, 60);
    EXPECT_LT(flung, 130);
    float left = 0.0f;
    for (int i = 0; i < BladeBlood::k_Rows; ++i) left += blood.Coat(i);
    EXPECT_NEAR(coat - left, 0.06f * static_cast<float>(flung), 0.05f * coat);
    // The drops leave with the blade's motion.
    float along = 0.0f;
    for (const eng::Particle& p : Drops().Particles()) along += p.velocity.x;
    EXPECT_GT(along / static_cast<float>(flung), 0.5f * speed);
}

TEST_F(BladeBloodTest, GoreOffHidesTheFilmAndStopsTheDrips) {
    BladeBlood& blood = Blade();
    blood.AddCoat(0.0f, 1.0f, 1.0f);
    Step();
    EXPECT_FALSE(Film().ForceRenderingOff());
    GoreFX::LocalGoreEnabled = false;
    Step(90 * 2);
    EXPECT_TRUE(Film().ForceRenderingOff());
    EXPECT_EQ(Drops().ParticleCount(), 0);
    EXPECT_GT(blood.Coat(0), 0.7f);  // kept for when gore comes back on
}

TEST_F(BladeBloodTest, BloodDriesAndFades) {
    BladeBlood& blood = Blade();
    blood.AddCoat(0.45f, 0.55f, 1.0f);
    const int row = 10;
    const float coat = blood.Coat(row);
    Step(90 * 10);
    // 10 s of drying (45 s) and fading (240 s); drips take a little more wetness.
    EXPECT_NEAR(blood.Wet(row), 1.0f - 10.0f / 45.0f, 0.06f);
    EXPECT_NEAR(blood.Coat(row), coat - 10.0f / 240.0f, 1e-3f);
}

}  // namespace
}  // namespace qm::test
