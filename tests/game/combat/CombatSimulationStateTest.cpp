// The combat simulation's per-room state: rewound bodies that lie where a knock-down threw them,
// lateness readings that cannot be trusted, and the clash cool-downs of items that leave the room.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "game/combat/CombatSimulation.h"
#include "support/CombatScene.h"

namespace qm {
namespace {

using test::CombatScene;
using test::LinearStroke;

constexpr int k_Attacker = 1;
constexpr int k_Victim = 2;
constexpr int k_Sword = 10;
constexpr int k_Shield = 20;
constexpr int k_Spare = 21;
constexpr int k_HeadVolume = 0;
constexpr int k_ChestVolume = 2;
const eng::Vec3 k_VictimFloor{0.0f, 0.0f, 1.2f};

class CombatSimulationStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::PoseBuilder attacker;
        attacker.Standing({0.0f, 0.0f, 0.0f}, 0.0f);
        victim.Standing(k_VictimFloor, 0.0f);
        scene.AddFighter(k_Attacker, attacker, 0.5, 3.0);
        scene.AddFighter(k_Victim, victim, 0.5, 3.0);
        scene.sim.AddSword(k_Sword, k_Attacker, ItemKind::Sword, nullptr);
        chest = scene.VolumeCentre(test::PoseBuilder(victim).Time(1.0).LifeId(1).Build(), k_ChestVolume);
    }
    // A level cut across the victim's chest, from well clear of the body.
    void CutChest(double at) {
        LinearStroke cut = LinearStroke::Cut(chest, eng::k_Right, eng::k_Forward, 6.0f, at);
        cut.before = 0.7f;
        std::vector<BladeSample> samples = cut.Samples(scene.config.sword);
        samples.front().flags = samples.front().flags | BladeFlags::Teleported;
        scene.Push(k_Sword, samples);
    }
    void HoldShield(double from) {
        scene.sim.AddSword(k_Shield, k_Victim, ItemKind::Shield, nullptr);
        const eng::Quat rot = eng::LookRotation(-eng::k_Right, eng::k_Up);
        const eng::Vec3 centre = chest - eng::Vec3(0.45f, 0.0f, 0.0f);
        const eng::Vec3 pos = centre - rot * scene.config.shield.PlateCenterLocal();
        scene.Push(k_Shield, test::HeldStill(pos, rot, from, 3.0, 1, BladeFlags::Held | BladeFlags::HeldLeft));
    }
    KnockState LyingFrom(double start) const {
        KnockState k;
        k.start = start;
        k.downFor = 2.0f;
        k.yaw = 0.0f;  // falls toward +z, away from the attacker
        k.lifeId = 1;
        return k;
    }

    CombatScene scene;
    test::PoseBuilder victim;
    eng::Vec3 chest;
};

TEST_F(CombatSimulationStateTest, RewoundBodyLiesWhereTheKnockDownThrewIt) {
    CombatSimulation::Combatant& target = scene.sim.AddCombatant(k_Victim, 1);
    const BodyVolumes* standing = scene.sim.VolumesAt(target, 1.5, nullptr);
    ASSERT_NE(standing, nullptr);
    const float standingHead = standing->regions[k_HeadVolume].center.y;
    EXPECT_GT(standingHead, 1.4f);

    // A new knock-down must not be answered from the volumes cached before it.
    scene.sim.SetKnock(k_Victim, LyingFrom(1.0));
    const BodyVolumes* lying = scene.sim.VolumesAt(target, 1.5, nullptr);
    ASSERT_NE(lying, nullptr);
    const eng::Vec3 head = lying->regions[k_HeadVolume].center;
    EXPECT_LT(head.y, 0.5f);
    EXPECT_GT(head.z, k_VictimFloor.z + 1.0f);  // thrown toward its fall direction

    // Before the blow the same record leaves the body standing.
    const BodyVolumes* before = scene.sim.VolumesAt(target, 0.9, lying);
    ASSERT_NE(before, nullptr);
    EXPECT_NEAR(before->regions[k_HeadVolume].center.y, standingHead, 1e-4f);
}

TEST_F(CombatSimulationStateTest, CutAtChestHeightPassesOverALyingBody) {
    scene.sim.SetKnock(k_Victim, LyingFrom(0.6));
    CutChest(1.2);

    scene.Run(0.6, 2.5);

    EXPECT_TRUE(scene.hits.empty());
}

// A clock reading that is not a number must neither move the room's combat delay nor stop the
// simulation from processing anyone's blade.
class BrokenLatenessTest : public CombatSimulationStateTest, public ::testing::WithParamInterface<double> {};

TEST_P(BrokenLatenessTest, IsIgnoredAndMeleeGoesOn) {
    scene.sim.ObserveLateness(k_Sword, 0.05);
    const float delay = scene.sim.EffectiveCombatDelay();
    scene.sim.ObserveLateness(k_Sword, GetParam());
    EXPECT_EQ(scene.sim.EffectiveCombatDelay(), delay);
    const CombatSimulation::SwordTrack& track = scene.sim.Swords().at(k_Sword);
    EXPECT_TRUE(std::isfinite(track.lateness));
    EXPECT_TRUE(std::isfinite(track.latenessJitter));

    CutChest(1.2);
    scene.Run(0.6, 2.5);

    ASSERT_EQ(scene.hits.size(), 1u);
    EXPECT_GT(scene.hits[0].damage, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(Readings, BrokenLatenessTest,
                         ::testing::Values(std::numeric_limits<double>::quiet_NaN(),
                                           std::numeric_limits<double>::infinity(),
                                           -std::numeric_limits<double>::infinity()));

// Two cuts 0.17 s apart meet the shield within one clash cool-down. Between the two meetings one
// item leaves the room and comes back under the same id.
struct RemovalCase {
    int removed;
    size_t clashes;
};

class RemovedItemTest : public CombatSimulationStateTest, public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovedItemTest, TakesItsClashCooldownsAlong) {
    HoldShield(0.5);
    scene.sim.AddSword(k_Spare, k_Victim, ItemKind::Sword, nullptr);
    CutChest(1.0);
    CutChest(1.17);

    double now = 0.6;
    for (; now <= 2.5 && scene.clashes.empty(); now += test::k_FrameStep) scene.Run(now, now);
    ASSERT_EQ(scene.clashes.size(), 1u);

    const int removed = GetParam().removed;
    scene.sim.RemoveSword(removed);
    if (removed == k_Shield) {
        HoldShield(now - 0.5);
    } else {
        scene.sim.AddSword(removed, k_Victim, ItemKind::Sword, nullptr);
    }
    scene.Run(now, 2.5);

    ASSERT_EQ(scene.clashes.size(), GetParam().clashes);
    for (const ClashResult& clash : scene.clashes) EXPECT_EQ(clash.swordB, k_Shield);
}

INSTANTIATE_TEST_SUITE_P(Items, RemovedItemTest,
                         ::testing::Values(RemovalCase{k_Shield, 2},   // a new shield starts afresh
                                           RemovalCase{k_Spare, 1}));  // the shield's cool-down holds

}  // namespace
}  // namespace qm
