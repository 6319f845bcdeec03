/*
 * Checks how many particles the gore emitters ask for and what those particles carry. The count
 * functions are tested on their own, from a config and an amount; the fixture tests build a hub
 * with MakeHub, call the static GoreFX emitters and read the particles back from their systems.
 * Counts are exact, worked from the config's values, while random speeds and directions are held
 * to ranges and means.
 */
#include <gtest/gtest.h>

#include "engine/render/ParticleSystem.h"
#include "game/gore/GoreFX.h"
#include "support/GoreScene.h"

namespace qm::test {
namespace {

// One signature shared by three counters lets a plain function pointer drive them from one table;
// SparkCount takes no headset flag, so it is checked apart.
struct CountCase {
    const char* name;
    int (*count)(const GoreConfig&, float, bool);
    float amount;
    bool mobile;
    int expected;
};

TEST(GoreCounts, EmittersKeepTheirFloorsAndCaps) {
    const GoreConfig cfg;  // spurtPerDamage 2.4, spurtMax 110, goutDrops 16, mistParticles 70
    // Worked from the defaults: 10 x 2.4 = 24, and 100 x 2.4 = 240 is cut to 110; 1.5 x 16 = 24,
    // and 10 x 16 = 160 is cut to 60; 0.001 x 70 = 0.07 rounds to 0. Spurts and gouts have floors
    // of 4 and 2, but a mist may come out empty.
    const CountCase cases[] = {
        {"spurt of no damage still sprays", GoreFX::SpurtCount, 0.0f, false, 4},
        {"spurt by damage", GoreFX::SpurtCount, 10.0f, false, 24},
        {"spurt capped on desktop", GoreFX::SpurtCount, 100.0f, false, 110},
        {"spurt capped lower on a headset", GoreFX::SpurtCount, 100.0f, true, 70},
        {"spurt scaled on a headset", GoreFX::SpurtCount, 10.0f, true, 16},  // 15.6
        {"gout of nothing still gushes", GoreFX::GoutCount, 0.0f, false, 2},
        {"gout by amount", GoreFX::GoutCount, 1.5f, false, 24},
        {"gout capped", GoreFX::GoutCount, 10.0f, false, 60},
        {"mist below one particle", GoreFX::MistCount, 0.001f, false, 0},
        {"mist amount clamped to one", GoreFX::MistCount, 5.0f, false, 70},
    };
    for (const CountCase& c : cases) EXPECT_EQ(c.count(cfg, c.amount, c.mobile), c.expected) << c.name;

    // Half to even: 2.5 rounds to 2.
    GoreConfig halves;
    halves.spurtPerDamage = 2.5f;
    EXPECT_EQ(GoreFX::SpurtCount(halves, 3.0f, false), 8);  // 7.5 -> 8
    halves.spurtMax = 2;                                    // a limit below the floor: the floor wins
    // 30 x 2.5 = 75 is cut to 2 and raised to 4, so the floor has to be applied after the limit.
    EXPECT_EQ(GoreFX::SpurtCount(halves, 30.0f, false), 4);

    EXPECT_EQ(GoreFX::SparkCount(cfg, 0.01f), 1);
    EXPECT_EQ(GoreFX::SparkCount(cfg, 3.0f), 22);
    GoreConfig many;
    many.sparksPerClash = 100;
    // 100 sparks asked for at full intensity come out as 40: this cap holds whatever the config
    // says.
    EXPECT_EQ(GoreFX::SparkCount(many, 1.0f), 40);
}

class GoreEmitTest : public GoreTest {};

TEST_F(GoreEmitTest, WithoutAHubEveryOperationIsHarmless) {
    EXPECT_FALSE(GoreFX::On());
    EXPECT_EQ(GoreFX::Config(), nullptr);
    EXPECT_EQ(GoreFX::GutMaterial(), nullptr);
    GoreFX::Spurt({0, 1, 0}, {1, 0, 0}, 30.0f);
    GoreFX::Sparks({0, 1, 0}, {1, 0, 0}, 1.0f);
    EXPECT_EQ(GoreFX::Stream(nullptr, &floor->GetTransform(), {0, 1, 0}, {0, -1, 0}, 50.0f, 2.0f), nullptr);
    GoreFX::ClearOwner(floor);
    EXPECT_EQ(GoreFX::BloodAt({0, 0, 0}, 1.0f), 0.0f);
    eng::GameObject& piece = eng::GameObject::Create("Piece");
    // Even when it launches nothing, LaunchPiece takes charge of the piece: it returns null and
    // marks the piece for destruction, so a caller must not go on using it.
    EXPECT_EQ(GoreFX::LaunchPiece(nullptr, piece, {}, {}, 2.0f, {}, {0, 1, 0}, false), nullptr);
    EXPECT_TRUE(piece.IsDestroying());
}

TEST_F(GoreEmitTest, DropsCarryExactlyTheirValues) {
    MakeHub();
    GoreFX::Drop({1.0f, 2.0f, 3.0f}, {0.5f, 0.0f, -1.0f}, 0.007f, 1.25f, {1.0f, 0.5f, 0.0f, 0.8f});
    ASSERT_EQ(Drops().ParticleCount(), 1);
    const eng::Particle& p = Drops().Particles()[0];
    EXPECT_EQ(p.position, eng::Vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(p.velocity, eng::Vec3(0.5f, 0.0f, -1.0f));
    EXPECT_FLOAT_EQ(p.startSize, 0.007f);
    EXPECT_FLOAT_EQ(p.lifetime, 1.25f);
    // Colour through 8-bit channels: 0.5 is 128 of 255.
    EXPECT_FLOAT_EQ(p.startColor.g, 128.0f / 255.0f);
    // 0.8 x 255 = 204 exactly, so the alpha loses nothing on the way.
    EXPECT_FLOAT_EQ(p.startColor.a, 204.0f / 255.0f);
}

TEST_F(GoreEmitTest, SparksGoOnWithGoreOffWhileBloodStops) {
    MakeHub();
    GoreFX::LocalGoreEnabled = false;
    EXPECT_FALSE(GoreFX::On());
    GoreFX::Spurt({0, 1, 0}, {1, 0, 0}, 30.0f);
    GoreFX::Gout({0, 1, 0}, {1, 0, 0}, 1.0f);
    GoreFX::Mist({0, 1, 0}, {1, 0, 0}, 1.0f);
    EXPECT_EQ(Drops().ParticleCount(), 0);
    EXPECT_EQ(Child("BloodMist").ParticleCount(), 0);
    GoreFX::Sparks({0, 1, 0}, {1, 0, 0}, 3.0f);
    EXPECT_EQ(Child("Sparks").ParticleCount(), 22);
    GoreFX::Sparks({0, 1, 0}, {1, 0, 0}, 0.0f);  // no intensity, no sparks
    EXPECT_EQ(Child("Sparks").ParticleCount(), 22);

    GoreFX::LocalGoreEnabled = true;
    EXPECT_TRUE(GoreFX::On());
}

TEST_F(GoreEmitTest, SettingsWithGoreOffKeepTheHubQuiet) {
    GoreConfig gore;
    gore.enableGore = false;
    MakeHub(gore);
    EXPECT_FALSE(GoreFX::On());
    // The config stays readable with gore off, so a non-null Config() does not mean that blood
    // will show; On() answers that.
    EXPECT_NE(GoreFX::Config(), nullptr);
    GoreFX::Spurt({0, 1, 0}, {1, 0, 0}, 30.0f);
    EXPECT_EQ(Drops().ParticleCount(), 0);
}

TEST_F(GoreEmitTest, SparkSpeedFollowsTheUnclampedIntensity) {
    MakeHub();
    GoreFX::Sparks({0, 1, 0}, {1, 0, 0}, 3.0f);
    // k = 0.5 + 0.7 x 3 = 2.6, speeds Random(1.2, 5.5) x k: each spark between 3.12 and 14.3 m/s.
    float fastest = 0.0f;
    for (const eng::Particle& p : Child("Sparks").Particles()) {
        const float speed = eng::Length(p.velocity);
        EXPECT_GE(speed, 1.2f * 2.6f - 1e-3f);
        EXPECT_LE(speed, 5.5f * 2.6f + 1e-3f);
        fastest = std::max(fastest, speed);
    }
    EXPECT_GT(fastest, 5.5f);  // faster than any spark of intensity 1 could be
}

TEST_F(GoreEmitTest, ZeroDirectionSpraysAroundUp) {
    MakeHub();
    GoreFX::Spurt({0, 1, 0}, eng::Vec3(0.0f), 40.0f);
    // 40 x 2.4 = 96, still under the cap of 110.
    ASSERT_EQ(Drops().ParticleCount(), 96);
    eng::Vec3 mean(0.0f);
    // Each velocity is normalised first, so that fast drops weigh no more than slow ones and the
    // mean measures direction alone.
    for (const eng::Particle& p : Drops().Particles()) mean += eng::Normalized(p.velocity);
    mean /= static_cast<float>(Drops().ParticleCount());
    EXPECT_GT(mean.y, 0.8f);
    EXPECT_LT(std::fabs(mean.x), 0.2f);
    EXPECT_LT(std::fabs(mean.z), 0.2f);
}

TEST_F(GoreEmitTest, MistIsFainterBlood) {
    GoreConfig gore;
    MakeHub(gore);
    GoreFX::Mist({0, 1, 0}, {0, 0, 1}, 0.5f);
    // 0.5 x 70 = 35 particles.
    ASSERT_EQ(Child("BloodMist").ParticleCount(), 35);
    EXPECT_NEAR(Child("BloodMist").Particles()[0].startColor.a, gore.bloodColor.w * 0.55f, 1e-6f);
}

}  // namespace
}  // namespace qm::test
