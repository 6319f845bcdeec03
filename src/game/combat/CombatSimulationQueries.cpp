// What the segment work asks of the past: a target's posed body, how an item was gripped, how
// fast a point of an item moved, and whether a shield could block.

#include <cmath>

#include "game/body/pose/BodySolver.h"
#include "game/body/pose/Knockdown.h"
#include "game/combat/BladeModel.h"
#include "game/combat/CombatSimulation.h"
#include "game/combat/ShieldModel.h"
#include "game/core/Geometry.h"

namespace qm {

namespace {
constexpr float k_SampleExtrapolation = 0.1f;      // s a pose or sample may be carried past its newest
constexpr double k_VelocityHalfSpan = 1.0 / 90.0;  // s either side of the asked time
constexpr float k_GripEndSlack = 0.08f;            // m beyond the pommel or the tip a hand still grips
constexpr float k_HalfSwordAbove = 0.04f;          // m above the blade's start a hand holds the blade
// s; a pose blended for a time takes a time this close to it, so a knock-down starting later
// leaves every pose of a window before it standing.
constexpr double k_KnockSlack = 1e-3;
}  // namespace

BodyVolumes* CombatSimulation::VolumesAt(Combatant& c, double t, const BodyVolumes* avoid) {
    BodyVolumes* vols = BoundsAt(c, t, avoid);
    if (vols != nullptr) vols->PoseRegions(m_Anatomy, m_Rotations);
    return vols;
}

BodyVolumes* CombatSimulation::BoundsAt(Combatant& c, double t, const BodyVolumes* avoid) {
    for (size_t i = 0; i < c.volTimes.size(); ++i) {
        if (c.volTimes[i] == t) return &c.volCache[i];
    }
    PoseSnapshot pose;
    if (!c.body.Sample(t, k_SampleExtrapolation, pose) || pose.lifeId != c.lifeId) return nullptr;

    int slot = c.volNext;
    if (&c.volCache[static_cast<size_t>(slot)] == avoid) slot = (slot + 1) % k_VolumeSlots;
    c.volNext = (slot + 1) % k_VolumeSlots;

    BodySolver::Solve(pose, m_Avatar, m_SolverConstants, c.skeleton);
    // A knocked-down target is struck where it lies, as every peer shows it.
    Knockdown::Apply(c.skeleton, c.knock, pose.time);
    BodyVolumes& vols = c.volCache[static_cast<size_t>(slot)];
    vols.BuildHitBounds(c.skeleton, m_Anatomy, m_Rotations, c.dismember, &m_Avatar);
    c.volTimes[static_cast<size_t>(slot)] = t;
    return &vols;
}

const BodyReach::Window* CombatSimulation::TargetReach(Combatant& target, double t0, double t1) {
    // A falling body turns about its feet and a cut one has stumps: neither is bounded.
    if (target.dismember.Any()) return nullptr;
    if (target.knock.start > 0.0 && !(t1 + k_KnockSlack < target.knock.start)) return nullptr;
    if (!target.reachAsked || target.reach.from != t0 || target.reach.to != t1) {
        m_Reach.Bound(target.body, t0, t1, k_SampleExtrapolation, target.reach);
        target.reachAsked = true;
    }
    return target.reach.known ? &target.reach : nullptr;
}

bool CombatSimulation::HasVolumesAt(Combatant& c, double t) const {
    for (double kept : c.volTimes) {
        if (kept == t) return true;
    }
    if (c.poseCheckTime != t) {
        PoseSnapshot pose;
        c.poseCheckFound = c.body.Sample(t, k_SampleExtrapolation, pose) && pose.lifeId == c.lifeId;
        c.poseCheckTime = t;
    }
    return c.poseCheckFound;
}

GripKind CombatSimulation::GripAt(const SwordTrack& sword, const Combatant& owner, double t, Hand& holding) const {
    holding = Hand::None;
    if (sword.IsFist() || sword.IsShield()) {
        holding = FistHand(sword.id);
        return GripKind::OneHand;
    }
    BladeSample sample;
    if (!sword.history.Sample(t, k_SampleExtrapolation, sample) || !sample.Held()) return GripKind::OneHand;
    holding = sample.HoldingHand();
    const Hand other = holding == Hand::Left ? Hand::Right : Hand::Left;

    PoseSnapshot pose;
    if (!owner.dismember.HandUsable(other)) return GripKind::OneHand;
    if (!owner.body.Sample(t, k_SampleExtrapolation, pose)) return GripKind::OneHand;
    const PoseFlags otherHolding = other == Hand::Left ? PoseFlags::LeftHolding : PoseFlags::RightHolding;
    if (!pose.Has(otherHolding)) return GripKind::OneHand;

    // The other hand may be holding an item of its own rather than this one.
    for (const SwordTrack* track : m_SwordList) {
        if (track == &sword || track->ownerId != owner.id || track->IsFist()) continue;
        BladeSample theirs;
        if (track->history.Sample(t, k_SampleExtrapolation, theirs) && theirs.Held() && theirs.HoldingHand() == other) {
            return GripKind::OneHand;
        }
    }

    const eng::Vec3 q = eng::Inverse(sample.rotation) * (pose.HandPos(other) - sample.position);
    const float r = std::sqrt(q.x * q.x + q.z * q.z);
    const SwordDefinition& d = sword.def;
    if (r > m_Combat.gripDetectRadius || q.y < d.pommelY - k_GripEndSlack || q.y > d.TipY() + k_GripEndSlack) {
        return GripKind::OneHand;
    }
    if (sword.kind == ItemKind::Sword) {
        return q.y > d.bladeStartY + k_HalfSwordAbove ? GripKind::HalfSword : GripKind::TwoHand;
    }
    return GripKind::TwoHand;
}

eng::Vec3 CombatSimulation::ItemPointVelocity(const SwordTrack& s, double t, eng::Vec3 point, bool& ok) const {
    ok = false;
    BladeSample a;
    BladeSample b;
    const bool hasA = s.history.TrySampleStrict(t - k_VelocityHalfSpan, a);
    const bool hasB = s.history.TrySampleStrict(t + k_VelocityHalfSpan, b);
    if (!hasA && !hasB) return eng::k_Zero3;
    double dt = 2.0 * k_VelocityHalfSpan;
    if (!hasB) {
        if (!s.history.TrySampleStrict(t, b)) return eng::k_Zero3;
        dt = k_VelocityHalfSpan;
    } else if (!hasA) {
        if (!s.history.TrySampleStrict(t, a)) return eng::k_Zero3;
        dt = k_VelocityHalfSpan;
    }
    const float step = static_cast<float>(dt);
    const eng::Vec3 omega = Geometry::AngularVelocity(a.rotation, b.rotation, step);
    const eng::Vec3 midPos = (a.position + b.position) * 0.5f;
    const eng::Quat midRot = eng::Slerp(a.rotation, b.rotation, 0.5f);
    const eng::Vec3 com =
        s.IsShield() ? ShieldModel::Com(midPos, midRot, m_Shield) : BladeModel::Com(midPos, midRot, s.def);
    ok = true;
    return (b.position - a.position) / step + eng::Cross(omega, point - com);
}

bool CombatSimulation::ShieldUsable(const BladeSample& s, const Combatant& holder) const {
    return !m_Combat.requireHeldToBlock || (s.Held() && holder.dismember.HandUsable(s.HoldingHand()));
}

}  // namespace qm
