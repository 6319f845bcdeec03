/*
 * Checks how surfaces are told apart and what follows from them: the sound and gain of two
 * surfaces meeting at a speed, the surface a collider counts as, and the shared physics material
 * behind a surface. The sound cases are rows of a table, run in both argument orders. Classifying
 * a collider needs real scene objects, so those checks run between an application start and
 * shutdown, with process state reset on either side. The sound and material checks call the
 * lookups directly and need no scene.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/physics/Colliders.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "game/core/Layers.h"
#include "game/phys/PhysMats.h"

namespace qm::test {
namespace {

// One row of the sound table: two surfaces, their closing speed, and the sound and gain expected.
struct SoundCase {
    PhysMat a;
    PhysMat b;
    float speed;  // m/s
    ImpactSound kind;
    float gain;
};

class PhysMatSounds : public ::testing::TestWithParam<SoundCase> {};

TEST_P(PhysMatSounds, TwoSurfacesMeetingMakeTheirSoundEitherWayRound) {
    const SoundCase& c = GetParam();
    // A row names its pair in one order; the swapped call catches a lookup that looks for a
    // surface in its first argument alone.
    for (const PhysSound got : {PhysMats::Sound(c.a, c.b, c.speed), PhysMats::Sound(c.b, c.a, c.speed)}) {
        EXPECT_EQ(got.kind, c.kind);
        EXPECT_FLOAT_EQ(got.gain, c.gain);
    }
}

// The first two rows bracket a speed limit for soft pairs: Blunt at 2.6 m/s, Grab at 2.59. Wood
// gives Thud in all its rows, quieter against flesh or cloth (0.8 at 3 m/s, 0.45 at 0.5 m/s) and
// at full gain against stone or steel. Steel on steel clashes, while steel on stone is a Drop.
INSTANTIATE_TEST_SUITE_P(Table, PhysMatSounds,
                         ::testing::Values(SoundCase{PhysMat::Flesh, PhysMat::Cloth, 2.6f, ImpactSound::Blunt, 0.85f},
                                           SoundCase{PhysMat::Flesh, PhysMat::Flesh, 2.59f, ImpactSound::Grab, 0.4f},
                                           SoundCase{PhysMat::Cloth, PhysMat::Steel, 4.0f, ImpactSound::Blunt, 0.7f},
                                           SoundCase{PhysMat::Flesh, PhysMat::Stone, 1.0f, ImpactSound::Grab, 0.4f},
                                           SoundCase{PhysMat::Flesh, PhysMat::Wood, 3.0f, ImpactSound::Thud, 0.8f},
                                           SoundCase{PhysMat::Cloth, PhysMat::Wood, 0.5f, ImpactSound::Thud, 0.45f},
                                           SoundCase{PhysMat::Wood, PhysMat::Stone, 0.5f, ImpactSound::Thud, 1.0f},
                                           SoundCase{PhysMat::Wood, PhysMat::Steel, 9.0f, ImpactSound::Thud, 1.0f},
                                           SoundCase{PhysMat::Steel, PhysMat::Steel, 0.5f, ImpactSound::Clash, 1.0f},
                                           SoundCase{PhysMat::Steel, PhysMat::Stone, 3.0f, ImpactSound::Drop, 1.0f},
                                           SoundCase{PhysMat::Stone, PhysMat::Stone, 3.0f, ImpactSound::Environment,
                                                     1.0f}));

class PhysMatsScene : public ::testing::Test {
protected:
    void SetUp() override {
        // State left by an earlier test in the same process is cleared before start-up, and
        // cleared again after shutdown, once the scene no longer uses it.
        eng::ResetProcessState();
        eng::Application::StartUp();
    }
    void TearDown() override {
        eng::Application::ShutDown();
        eng::ResetProcessState();
    }
    // The material may be null, which stands for a collider without one. The box lives in the
    // scene, so the reference is good until TearDown.
    static eng::BoxCollider& Box(int layer, std::shared_ptr<const eng::PhysicsMaterial> material) {
        eng::GameObject& object = eng::GameObject::Create("box");
        object.SetLayer(layer);
        eng::BoxCollider& box = object.AddComponent<eng::BoxCollider>();
        box.SetMaterial(std::move(material));
        return box;
    }
    // Sets the name and leaves friction and bounce at their defaults, so a result can come from
    // nothing but the name.
    static std::shared_ptr<const eng::PhysicsMaterial> Named(std::string name) {
        auto material = std::make_shared<eng::PhysicsMaterial>();
        material->name = std::move(name);
        return material;
    }
};

TEST_F(PhysMatsScene, ACollidersSurfaceComesFromItsLayerThenItsMaterialsName) {
    EXPECT_EQ(PhysMats::Of(nullptr), PhysMat::Stone);
    EXPECT_EQ(PhysMats::Of(&Box(Layers::Default, nullptr)), PhysMat::Stone);
    EXPECT_EQ(PhysMats::Of(&Box(Layers::Default, Named("Granite"))), PhysMat::Stone);
    // The word may stand anywhere in the name and in any case, as here and in "darkwood"; the
    // shorter "woo" below does not match.
    EXPECT_EQ(PhysMats::Of(&Box(Layers::Default, Named("Arena_WOOD_floor"))), PhysMat::Wood);
    EXPECT_EQ(PhysMats::Of(&Box(Layers::Prop, Named("darkwood"))), PhysMat::Wood);
    EXPECT_EQ(PhysMats::Of(&Box(Layers::Default, Named("woo"))), PhysMat::Stone);
    EXPECT_EQ(PhysMats::Of(&Box(Layers::Prop, PhysMats::Material(PhysMat::Wood))), PhysMat::Wood);
    // The name "Phys_Steel" does not make a prop steel. Without "wood" in the name this layer
    // falls back to stone; steel comes from the weapon layer below.
    EXPECT_EQ(PhysMats::Of(&Box(Layers::Prop, PhysMats::Material(PhysMat::Steel))), PhysMat::Stone);
    // The layer outranks the material's name.
    EXPECT_EQ(PhysMats::Of(&Box(Layers::Weapon, Named("wood"))), PhysMat::Steel);
    for (int layer : {Layers::RemoteBody, Layers::Gib, Layers::Hand}) {
        EXPECT_EQ(PhysMats::Of(&Box(layer, Named("wood"))), PhysMat::Flesh) << layer;
    }
}

TEST(PhysMats, EachSurfaceHasOneSharedMaterialFromTheTable) {
    const auto& wood = PhysMats::Material(PhysMat::Wood);
    ASSERT_TRUE(wood);
    // Compares the shared pointers, not the fields: a second call has to return the same object
    // rather than an equal one.
    EXPECT_EQ(wood, PhysMats::Material(PhysMat::Wood));
    EXPECT_EQ(wood->name, "Phys_Wood");
    EXPECT_FLOAT_EQ(wood->dynamicFriction, 0.5f);
    EXPECT_FLOAT_EQ(wood->staticFriction, 0.6f);
    EXPECT_FLOAT_EQ(wood->bounciness, 0.08f);
    EXPECT_EQ(wood->frictionCombine, eng::MaterialCombine::Average);
    const auto& steel = PhysMats::Material(PhysMat::Steel);
    EXPECT_EQ(steel->name, "Phys_Steel");
    EXPECT_FLOAT_EQ(steel->bounciness, 0.12f);
    EXPECT_FLOAT_EQ(PhysMats::Material(PhysMat::Stone)->dynamicFriction, 0.65f);
    EXPECT_FLOAT_EQ(PhysMats::Material(PhysMat::Flesh)->staticFriction, 0.9f);
    // A value past the table is cloth, the last entry.
    EXPECT_EQ(PhysMats::Material(static_cast<PhysMat>(9)), PhysMats::Material(PhysMat::Cloth));
    EXPECT_EQ(PhysMats::Material(PhysMat::Cloth)->name, "Phys_Cloth");
    EXPECT_TRUE(PhysMats::Soft(PhysMat::Cloth));
    EXPECT_FALSE(PhysMats::Soft(PhysMat::Wood));
}

}  // namespace
}  // namespace qm::test
