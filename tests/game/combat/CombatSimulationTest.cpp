// The combat simulation end to end: fighters with pose streams, items driven through their bodies,
// and the hits, clashes and parries that come out of Advance with the code defaults.

#include <gtest/gtest.h>

#include <algorithm>

#include "game/body/pose/BodySolver.h"
#include "game/body/pose/Skeleton.h"
#include "game/combat/BladeModel.h"
#include "game/combat/CombatSimulation.h"
#include "game/combat/HealthModel.h"
#include "game/core/Geometry.h"
#include "support/CombatScene.h"

namespace qm {
namespace {

using test::CombatScene;
using test::LinearStroke;

constexpr int k_Attacker = 1;
constexpr int k_Victim = 2;
constexpr int k_Sword = 10;
constexpr int k_Shield = 20;
constexpr int k_Guard = 21;
constexpr int k_ChestVolume = 2;
constexpr int k_NeckVolume = 1;
constexpr int k_ForearmRVolume = 8;
const eng::Vec3 k_VictimFloor{0.0f, 0.0f, 1.2f};

test::PoseBuilder VictimPose(eng::Vec3 floor = k_VictimFloor) {
    test::PoseBuilder pose;
    pose.Standing(floor, 0.0f);
    return pose;
}

// A stroke's samples, the first marked as a jump so that nothing is swept from the last stroke.
std::vector<BladeSample> StrokeSamples(const LinearStroke& stroke, const SwordDefinition& d) {
    std::vector<BladeSample> samples = stroke.Samples(d);
    samples.front().flags = samples.front().flags | BladeFlags::Teleported;
    return samples;
}

class CombatSimulationTest : public ::testing::Test {
protected:
    void SetUp() override {
        test::PoseBuilder attacker;
        attacker.Standing({0.0f, 0.0f, 0.0f}, 0.0f);
        scene.AddFighter(k_Attacker, attacker, 0.5, 3.0);
        scene.AddFighter(k_Victim, VictimPose(), 0.5, 3.0);
        scene.sim.AddSword(k_Sword, k_Attacker, ItemKind::Sword, nullptr);
        victimPose = VictimPose().Time(1.0).LifeId(1).Build();
        chest = scene.VolumeCentre(victimPose, k_ChestVolume);
    }
    const SwordDefinition& Sword() const { return scene.config.sword; }
    // A level cut across the victim's chest from its left to its right.
    LinearStroke ChestCut(float speed, double at) const {
        LinearStroke cut = LinearStroke::Cut(chest, eng::k_Right, eng::k_Forward, speed, at);
        cut.before = 0.7f;  // from well clear of the body, so a guard in its way is met first
        return cut;
    }
    void Strike(const LinearStroke& stroke) { scene.Push(k_Sword, StrokeSamples(stroke, Sword())); }
    double Rewind() const { return scene.sim.RewindFor(scene.sim.Combatants().at(k_Attacker)); }
    // A shield held still with its plate centred on `centre`, facing `facing`.
    void HoldShield(eng::Vec3 centre, eng::Vec3 facing, BladeFlags flags) {
        scene.sim.AddSword(k_Shield, k_Victim, ItemKind::Shield, nullptr);
        const eng::Quat rot = eng::LookRotation(facing, eng::k_Up);
        const eng::Vec3 pos = centre - rot * scene.config.shield.PlateCenterLocal();
        scene.Push(k_Shield, test::HeldStill(pos, rot, 0.5, 3.0, 1, flags));
    }

    CombatScene scene;
    PoseSnapshot victimPose;
    eng::Vec3 chest;
};

// The attacker saw the victim 150 ms late; the victim has since stepped away.
struct RewindCase {
    uint16_t viewDelayMs;
    size_t hits;
};

class CombatRewindTest : public ::testing::TestWithParam<RewindCase> {};

TEST_P(CombatRewindTest, SwingThroughWhereTheTargetStoodHitsOnlyWithTheMatchingViewDelay) {
    CombatScene scene;
    test::PoseBuilder attacker;
    attacker.Standing({0.0f, 0.0f, 0.0f}, 0.0f).ViewDelay(GetParam().viewDelayMs);
    scene.AddFighter(k_Attacker, attacker, 0.5, 2.5);
    scene.AddFighter(k_Victim, VictimPose(), 0.5, 1.05);
    scene.AddPoses(k_Victim, VictimPose({3.0f, 0.0f, 1.2f}), 1.07, 2.5);
    scene.sim.AddSword(k_Sword, k_Attacker, ItemKind::Sword, nullptr);
    const eng::Vec3 chest = scene.VolumeCentre(VictimPose().Time(1.0).LifeId(1).Build(), k_ChestVolume);
    scene.Push(k_Sword,
               StrokeSamples(LinearStroke::Cut(chest, eng::k_Right, eng::k_Forward, 6.0f, 1.2), scene.config.sword));

    scene.Run(0.6, 2.5);

    ASSERT_EQ(scene.hits.size(), GetParam().hits);
    if (!scene.hits.empty()) {
        EXPECT_EQ(scene.hits[0].victimId, k_Victim);
        EXPECT_EQ(scene.hits[0].attackerId, k_Attacker);
        EXPECT_EQ(scene.hits[0].swordId, k_Sword);
        EXPECT_GT(scene.hits[0].damage, 0.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(ViewDelays, CombatRewindTest, ::testing::Values(RewindCase{150, 1}, RewindCase{10, 0}));

// Ever faster cuts across a forearm held out in front.
struct ForearmCase {
    float speed;
    bool severed;
    bool hanging;
};

class ForearmCutTest : public ::testing::TestWithParam<ForearmCase> {};

TEST_P(ForearmCutTest, FasterCutsWoundThenLeaveHangingThenSever) {
    CombatScene scene;
    test::PoseBuilder attacker;
    attacker.Standing({0.0f, 0.0f, -1.5f}, 0.0f);
    scene.AddFighter(k_Attacker, attacker, 0.5, 2.5);
    test::PoseBuilder victim = VictimPose();
    victim.HandLocal(Hand::Right, {0.25f, 1.35f, 0.55f});
    scene.AddFighter(k_Victim, victim, 0.5, 2.5);
    scene.sim.AddSword(k_Sword, k_Attacker, ItemKind::Sword, nullptr);

    const PoseSnapshot pose = victim.Time(1.0).LifeId(1).Build();
    const eng::Vec3 centre = scene.VolumeCentre(pose, k_ForearmRVolume);
    const eng::Vec3 axis = scene.BoneAxis(pose, Bone::ForearmR);
    const eng::Vec3 blade = eng::Normalized(eng::Cross(eng::k_Up, axis));
    LinearStroke cut = LinearStroke::Cut(centre, -eng::k_Up, blade, GetParam().speed, 1.2);
    cut.before = 0.15f;
    cut.after = 0.15f;
    scene.Push(k_Sword, StrokeSamples(cut, scene.config.sword));

    scene.Run(0.6, 2.5);

    ASSERT_EQ(scene.hits.size(), 1u);
    const HitResult& hit = scene.hits[0];
    EXPECT_EQ(hit.contact.volumeIndex, k_ForearmRVolume);
    EXPECT_GT(hit.damage, 0.0f);
    EXPECT_EQ(hit.severed, GetParam().severed);
    EXPECT_EQ(hit.hanging, GetParam().hanging);
    if (hit.severed) {
        EXPECT_EQ(hit.severBone, Bone::ForearmR);
    }
}

INSTANTIATE_TEST_SUITE_P(Speeds, ForearmCutTest,
                         ::testing::Values(ForearmCase{4.0f, false, false}, ForearmCase{7.3f, true, true},
                                           ForearmCase{11.0f, true, false}));

TEST_F(CombatSimulationTest, FastNeckCutDecapitates) {
    const eng::Vec3 neck = scene.VolumeCentre(victimPose, k_NeckVolume);
    LinearStroke cut = LinearStroke::Cut(neck, eng::k_Right, eng::k_Forward, 12.0f, 1.2);
    cut.before = 0.15f;
    cut.after = 0.15f;
    Strike(cut);

    scene.Run(0.6, 2.5);

    ASSERT_EQ(scene.hits.size(), 1u);
    EXPECT_TRUE(scene.hits[0].severed);
    EXPECT_TRUE(scene.hits[0].decapitated);
    EXPECT_TRUE(scene.hits[0].instantKill);
    EXPECT_FALSE(scene.hits[0].hanging);
}

// A thrust from the front whose tip stops in the heart: no instant death, but the wound it opens
// bleeds the victim out.
TEST_F(CombatSimulationTest, ThrustToTheHeartKillsByBloodLoss) {
    const auto& anatomy = scene.config.anatomy;
    const auto heartDef = std::find_if(anatomy.organVolumes.begin(), anatomy.organVolumes.end(),
                                       [](const OrganVolumeDef& o) { return o.organ == OrganType::Heart; });
    ASSERT_NE(heartDef, anatomy.organVolumes.end());
    Skeleton skeleton;
    BodySolver::Solve(victimPose, scene.config.avatar, skeleton);
    const BonePose& bone = skeleton[heartDef->bone];
    const eng::Vec3 heart = WorldShape::FromDef(heartDef->shape, bone.position, bone.rotation).center;
    LinearStroke thrust = LinearStroke::Thrust(heart, -eng::k_Forward, 5.0f, 1.2);
    thrust.before = 0.3f;
    thrust.after = 0.02f;
    Strike(thrust);

    scene.Run(0.6, 2.5);

    ASSERT_EQ(scene.hits.size(), 1u);
    const HitResult& hit = scene.hits[0];
    EXPECT_EQ(hit.victimId, k_Victim);
    EXPECT_EQ(hit.impactType, ImpactType::Thrust);
    EXPECT_FALSE(hit.instantKill);
    ASSERT_TRUE(hit.organs.has_value());
    EXPECT_TRUE(std::any_of(hit.organs->begin(), hit.organs->end(),
                            [](const OrganHit& o) { return o.organ == OrganType::Heart && o.damage > 0.0f; }));

    HealthModel victim(anatomy, 0.0f);
    EXPECT_FALSE(victim.ApplyHit(hit));
    EXPECT_FALSE(victim.Dead());
    bool died = false;
    constexpr float k_Tick = 1.0f / 90.0f;  // s
    for (int frame = 0; frame < 90 * 120 && !died; ++frame) died = victim.Tick(k_Tick);
    EXPECT_TRUE(died);
    EXPECT_EQ(victim.Cause(), DeathCause::BloodLoss);
}

TEST_F(CombatSimulationTest, HeldShieldBlocksWithOneClashPerCooldown) {
    HoldShield(chest - eng::Vec3(0.45f, 0.0f, 0.0f), -eng::k_Right, BladeFlags::Held | BladeFlags::HeldLeft);
    Strike(ChestCut(6.0f, 1.0));
    Strike(ChestCut(6.0f, 1.17));  // within the cool-down of the first meeting
    Strike(ChestCut(6.0f, 1.34));

    scene.Run(0.6, 2.5);

    ASSERT_EQ(scene.clashes.size(), 2u);
    for (const ClashResult& clash : scene.clashes) {
        EXPECT_TRUE(clash.shield);
        EXPECT_EQ(clash.swordA, k_Sword);
        EXPECT_EQ(clash.swordB, k_Shield);
        EXPECT_EQ(clash.ownerB, k_Victim);
    }
    EXPECT_GE(scene.clashes[1].time - scene.clashes[0].time, scene.config.combat.clashCooldown);
    ASSERT_FALSE(scene.hits.empty());
    for (const HitResult& hit : scene.hits) {
        EXPECT_TRUE(hit.blocked);
        EXPECT_EQ(hit.damage, 0.0f);
    }
}

TEST_F(CombatSimulationTest, DroppedShieldBlocksNothing) {
    HoldShield(chest - eng::Vec3(0.45f, 0.0f, 0.0f), -eng::k_Right, BladeFlags::None);
    Strike(ChestCut(6.0f, 1.0));

    scene.Run(0.6, 2.5);

    EXPECT_TRUE(scene.clashes.empty());
    ASSERT_EQ(scene.hits.size(), 1u);
    EXPECT_FALSE(scene.hits[0].blocked);
    EXPECT_GT(scene.hits[0].damage, 0.0f);
}

TEST_F(CombatSimulationTest, StillGuardBlocks) {
    scene.sim.AddSword(k_Guard, k_Victim, ItemKind::Sword, nullptr);
    const eng::Vec3 guardPos = chest - eng::Vec3(0.45f, 0.5f, 0.0f);  // blade upright across the cut's path
    scene.Push(k_Guard, test::HeldStill(guardPos, eng::Quat::Identity(), 0.5, 3.0));
    Strike(ChestCut(6.0f, 1.0));

    scene.Run(0.6, 2.5);

    ASSERT_EQ(scene.clashes.size(), 1u);
    EXPECT_FALSE(scene.clashes[0].shield);
    EXPECT_EQ(scene.clashes[0].swordB, k_Guard);
    EXPECT_FALSE(scene.clashes[0].parry);  // a still guard drives nothing back
    ASSERT_EQ(scene.hits.size(), 1u);
    EXPECT_TRUE(scene.hits[0].blocked);
    EXPECT_EQ(scene.hits[0].damage, 0.0f);
}

// What the clash tests keep of a guard's samples lasts one Advance. A leading blade cuts along the
// same path, at the same times, one Advance ahead of the blade watched, so that the guard is asked
// for at the same times in two Advances; in between, the guard's samples arrive late and move it a
// little along and across the path. The blade watched must meet it exactly as it does when every
// sample was there from the start.
TEST_F(CombatSimulationTest, GuardMovedByLateSamplesIsMetWhereTheyPutIt) {
    constexpr int k_Leading = 11;
    const eng::Vec3 stored = chest - eng::Vec3(0.45f, 0.5f, 0.0f);  // blade upright across the cut's path
    const eng::Vec3 moved = stored + eng::Vec3(0.05f, 0.0f, 0.05f);
    auto run = [&](bool late) {
        CombatScene s;
        test::PoseBuilder attacker;
        attacker.Standing({0.0f, 0.0f, 0.0f}, 0.0f);
        s.AddFighter(k_Attacker, attacker, 0.5, 3.0);
        s.AddFighter(k_Victim, VictimPose(), 0.5, 3.0);
        // Registered first, so processed first within an Advance.
        s.sim.AddSword(k_Leading, k_Attacker, ItemKind::Sword, nullptr);
        s.sim.AddSword(k_Sword, k_Attacker, ItemKind::Sword, nullptr);
        s.sim.AddSword(k_Guard, k_Victim, ItemKind::Sword, nullptr);
        // Until the rest arrives, the guard blends between these two at every time of the cut.
        s.Push(k_Guard, test::HeldStill(stored, eng::Quat::Identity(), 0.5, 0.5));
        s.Push(k_Guard, test::HeldStill(stored, eng::Quat::Identity(), 3.0, 3.0));
        const std::vector<BladeSample> cut = StrokeSamples(ChestCut(6.0f, 1.0), Sword());
        const std::vector<BladeSample> guard = test::HeldStill(moved, eng::Quat::Identity(), 0.6, 2.9);
        s.Push(k_Leading, cut);
        if (!late) {
            s.Push(k_Guard, guard);
            s.Push(k_Sword, cut);
        }
        s.Run(0.6, 1.4);
        if (late) {
            s.Push(k_Guard, guard);
            s.Push(k_Sword, cut);
        }
        s.Run(1.4 + test::k_FrameStep, 2.5);
        EXPECT_FALSE(s.clashes.empty());
        std::vector<ClashResult> watched;
        for (const ClashResult& clash : s.clashes) {
            if (clash.swordA == k_Sword) watched.push_back(clash);
        }
        return watched;
    };

    const std::vector<ClashResult> onTime = run(false);
    const std::vector<ClashResult> late = run(true);
    ASSERT_EQ(onTime.size(), 1u);
    ASSERT_EQ(late.size(), onTime.size());
    EXPECT_EQ(late[0].time, onTime[0].time);
    EXPECT_EQ(late[0].point, onTime[0].point);
    EXPECT_EQ(late[0].normal, onTime[0].normal);
}

// A guard spinning a quarter turn per sample is met where its blended pose lies: midway between two
// samples it points along the diagonal, well beyond the straight line between the two samples' tips,
// and a blade held still across that diagonal touches it there and nowhere else.
TEST_F(CombatSimulationTest, GuardTurningFastBetweenSamplesIsMetWhereItsTurnedPoseLies) {
    const SwordDefinition& d = Sword();
    const eng::Vec3 pivot{0.0f, 1.2f, 0.6f};
    constexpr float k_QuarterTurn = 90.0f;  // degrees per sample
    const auto turn = [&](float steps) { return eng::AngleAxis(k_QuarterTurn * steps, eng::k_Forward); };
    // The guard only blocks, so every meeting is the attacker's blade against it.
    SwordDefinition guardDef = d;
    guardDef.strikes = false;
    scene.sim.AddSword(k_Guard, k_Victim, ItemKind::Sword, &guardDef);
    std::vector<BladeSample> guard;
    for (int m = 0; m <= 180; ++m) {
        BladeSample s;
        s.time = 0.5 + test::k_PhysicsStep * m;
        s.lifeId = 1;
        s.flags = BladeFlags::Held | BladeFlags::Trusted;
        s.position = pivot;
        s.rotation = turn(static_cast<float>(m));
        guard.push_back(s);
    }
    scene.Push(k_Guard, guard);

    // The attacker's blade crosses the half-turned guard's diagonal near its tip, a little in front
    // of its plane, and lies square to it.
    const eng::Vec3 diagonal = turn(0.5f) * eng::k_Up;
    const eng::Vec3 along = eng::Normalized(eng::Cross(eng::k_Forward, diagonal));
    const float middle = d.bladeStartY + d.bladeLength * 0.5f;
    const eng::Vec3 crossing = pivot + diagonal * (d.TipY() - 0.1f) + eng::Vec3(0.0f, 0.0f, 0.03f);
    const eng::Quat rot = eng::LookRotation(eng::k_Forward, along);
    // Blade samples half a guard step off the guard's, once rewound, so that every test of the guard
    // falls midway between two of its samples.
    const double first = 0.5 + test::k_PhysicsStep * 0.5 + Rewind();
    scene.Push(k_Sword, test::HeldStill(crossing - along * middle, rot, first, first + 1.5));
    // Neither stored pose of the guard comes within reach of the blade.
    const float reach = d.bladeWidth + scene.config.combat.blockContactMargin;
    for (float steps : {0.0f, 1.0f}) {
        eng::Vec3 p;
        eng::Vec3 q;
        const eng::Quat g = turn(steps);
        EXPECT_GT(Geometry::SegmentSegment(BladeModel::BlockBase(crossing - along * middle, rot, d),
                                           BladeModel::Tip(crossing - along * middle, rot, d),
                                           BladeModel::BlockBase(pivot, g, d), BladeModel::Tip(pivot, g, d), p, q),
                  reach + 0.1f);
    }

    scene.Run(0.6, 2.5);

    ASSERT_FALSE(scene.clashes.empty());
    EXPECT_EQ(scene.clashes[0].swordA, k_Sword);
    EXPECT_EQ(scene.clashes[0].swordB, k_Guard);
    EXPECT_FALSE(scene.clashes[0].shield);
    EXPECT_LT(eng::Distance(scene.clashes[0].point, crossing - eng::Vec3(0.0f, 0.0f, 0.015f)), 0.05f);
}

// A long guard sweeps past a still blade, touching it only between two of its samples; its stored
// rotations are a shade longer than unit, as a sample may arrive. Both stored poses are out of
// reach, so only an honest measure of how far the guard turns between them finds the meeting.
TEST_F(CombatSimulationTest, GuardSweepingPastBetweenSlightlyLongRotationsIsMet) {
    const eng::Vec3 pivot{3.0f, 1.5f, 3.0f};
    constexpr float k_StepDegrees = 4.8f;  // turned per sample
    constexpr float k_Stretch = 1.00045f;  // of each stored rotation's length
    SwordDefinition guardDef = Sword();
    guardDef.strikes = false;
    guardDef.bladeLength = 2.9f;  // m, a pole
    scene.sim.AddSword(k_Guard, k_Victim, ItemKind::Sword, &guardDef);
    const auto turn = [&](float steps) { return eng::AngleAxis(k_StepDegrees * steps, eng::k_Forward); };
    std::vector<BladeSample> guard;
    for (int m = 0; m <= 180; ++m) {
        BladeSample s;
        s.time = 0.5 + test::k_PhysicsStep * m;
        s.lifeId = 1;
        s.flags = BladeFlags::Held | BladeFlags::Trusted;
        s.position = pivot;
        s.rotation = static_cast<glm::quat>(turn(static_cast<float>(m))) * k_Stretch;
        guard.push_back(s);
    }
    scene.Push(k_Guard, guard);

    // The attacker's blade stands square to the guard's plane, crossing it where the guard points
    // midway between its samples 20 and 21, near the guard's tip.
    const SwordDefinition& d = Sword();
    const eng::Vec3 crossing = pivot + turn(20.5f) * eng::k_Up * 2.8f;
    const eng::Quat rot = eng::LookRotation(eng::k_Up, eng::k_Forward);
    const float middle = (std::min(d.blockStartY, d.bladeStartY) + d.TipY()) * 0.5f;
    const eng::Vec3 pos = crossing - rot * eng::Vec3(0.0f, middle, 0.0f);
    // Every test of the guard falls midway between two of its samples.
    const double first = 0.5 + test::k_PhysicsStep * 0.5 + Rewind();
    scene.Push(k_Sword, test::HeldStill(pos, rot, first, first + 1.5));
    const float reach = d.bladeWidth + scene.config.combat.blockContactMargin;
    for (float steps : {20.0f, 21.0f}) {
        eng::Vec3 p;
        eng::Vec3 q;
        const eng::Quat g = turn(steps);
        EXPECT_GT(Geometry::SegmentSegment(BladeModel::BlockBase(pos, rot, d), BladeModel::Tip(pos, rot, d),
                                           BladeModel::BlockBase(pivot, g, guardDef),
                                           BladeModel::Tip(pivot, g, guardDef), p, q),
                  reach + 0.05f);
    }

    scene.Run(0.6, 2.5);

    ASSERT_FALSE(scene.clashes.empty());
    EXPECT_EQ(scene.clashes[0].swordB, k_Guard);
    EXPECT_LT(eng::Distance(scene.clashes[0].point, crossing), 0.05f);
}

TEST_F(CombatSimulationTest, FastDefenderParriesAndTheAttackerStrikesNothingWhileStunned) {
    // The two blades meet well in front of the victim's body.
    const eng::Vec3 meet = chest - eng::Vec3(0.9f, 0.0f, 0.0f);
    LinearStroke attack = LinearStroke::Cut(meet, eng::k_Right, eng::k_Forward, 2.5f, 1.0);
    Strike(attack);
    scene.sim.AddSword(k_Guard, k_Victim, ItemKind::Sword, nullptr);
    LinearStroke parry = LinearStroke::Cut(meet, -eng::k_Right, eng::k_Up, 5.0f, 1.0 - Rewind());
    parry.fraction = 0.5f;
    std::vector<BladeSample> guard = parry.Samples(scene.config.sword);
    const BladeSample rest = guard.back();
    for (const BladeSample& s : test::HeldStill(rest.position, rest.rotation, rest.time + test::k_PhysicsStep, 3.0)) {
        guard.push_back(s);
    }
    scene.Push(k_Guard, guard);
    Strike(ChestCut(6.0f, 1.4));  // inside the stun
    Strike(ChestCut(6.0f, 2.0));  // after it

    scene.Run(0.6, 2.8);

    ASSERT_EQ(scene.clashes.size(), 1u);
    EXPECT_TRUE(scene.clashes[0].parry);
    EXPECT_EQ(scene.clashes[0].parrierOwner, k_Victim);
    EXPECT_EQ(scene.clashes[0].stunnedOwner, k_Attacker);
    ASSERT_EQ(scene.hits.size(), 1u);
    EXPECT_GT(scene.hits[0].time, scene.clashes[0].time + scene.config.combat.parryStunDuration);
    EXPECT_GT(scene.hits[0].damage, 0.0f);
}

struct ArrowCase {
    float shieldOffset;  // m along the arrow's path from the chest; negative is in front
    bool hitShield;
};

class ArrowStepTest : public CombatSimulationTest, public ::testing::WithParamInterface<ArrowCase> {};

TEST_P(ArrowStepTest, MeetsTheNearerOfShieldAndBody) {
    HoldShield(chest + eng::Vec3(0.0f, 0.0f, GetParam().shieldOffset), -eng::k_Forward,
               BladeFlags::Held | BladeFlags::HeldLeft);
    const eng::Vec3 from = chest - eng::Vec3(0.0f, 0.0f, 1.0f);
    const eng::Vec3 to = chest + eng::Vec3(0.0f, 0.0f, 1.0f);
    ProjectileContact hit;

    ASSERT_TRUE(scene.sim.SweepProjectile(k_Attacker, from, to, 1.5, 0.005f, {0.0f, 0.0f, 50.0f}, 0.045f, hit));

    EXPECT_EQ(hit.hitShield, GetParam().hitShield);
    EXPECT_EQ(hit.hitBody, !GetParam().hitShield);
    EXPECT_EQ(hit.victimId, k_Victim);
    EXPECT_EQ(hit.shieldId, GetParam().hitShield ? k_Shield : 0);
    EXPECT_LT(hit.distance, 1.0f);
    if (hit.hitBody) {
        EXPECT_EQ(hit.contact.region, RegionType::Torso);
        EXPECT_EQ(hit.organs.size(), scene.config.anatomy.organVolumes.size());
    }
}

INSTANTIATE_TEST_SUITE_P(ShieldPlaces, ArrowStepTest,
                         ::testing::Values(ArrowCase{-0.35f, true}, ArrowCase{0.35f, false}));

}  // namespace
}  // namespace qm
