// Items meeting shields, and the clashes that every meeting registers: parries and stuns.

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"
#include "game/combat/BladeModel.h"
#include "game/combat/CombatSimulation.h"
#include "game/combat/ShieldModel.h"
#include "game/core/Geometry.h"

namespace qm {

namespace {
constexpr int k_PlateSamples = 12;     // points along a blade tested against a plate
constexpr float k_MinNormalSq = 0.5f;  // a normal shorter than this is taken as up
constexpr float k_ParryFloor = 0.5f;   // m/s the weaker side counts as at least

// The smaller id fills the high half, so a pair has one key whichever item attacks: ids (7, 3) and
// (3, 7) both give 0x0000000300000007. The casts through uint32_t stop a negative id from
// sign-extending over the other half.
uint64_t PairKey(int a, int b) {
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    return (static_cast<uint64_t>(static_cast<uint32_t>(lo)) << 32) | static_cast<uint64_t>(static_cast<uint32_t>(hi));
}
}  // namespace

// A pose recorded in an earlier life of the owner does not count. s may already be filled when
// this returns false, so read it only on true.
bool CombatSimulation::LifeSample(const SwordTrack& other, const Combatant& otherOwner, double t,
                                  BladeSample& s) const {
    return other.history.TrySampleStrict(t, s) && s.lifeId == otherOwner.lifeId;
}

// Looks first for a crossing during the sub-step, then for a plate near the blade's end pose. True
// means a meeting was registered, even if the cool-down kept it from being reported.
bool CombatSimulation::TestShield(SwordTrack& sword, Combatant& owner, SwordTrack& other, const SubStep& step) {
    Combatant* holder = FindCombatant(other.ownerId);
    if (holder == nullptr || !holder->alive) return false;
    const SwordDefinition& d = sword.def;
    const float reach = d.bladeWidth * 0.5f + m_Combat.blockContactMargin;
    const double rewind = static_cast<double>(step.rewind);
    // Only the holder's history is read at rewound times; the attacker's poses and the clash time
    // stay on the step's own clock. With tb = 10.00 and rewind = 0.10, the shield is read at 9.90.
    const double t0 = step.ta - rewind;
    const double t1 = step.tb - rewind;

    const eng::Vec3 baseB = BladeModel::Base(step.posB, step.rotB, d);
    const eng::Vec3 tipB = BladeModel::Tip(step.posB, step.rotB, d);

    BladeSample s0;
    BladeSample s1;
    if (LifeSample(other, *holder, t0, s0) && LifeSample(other, *holder, t1, s1) && ShieldUsable(s1, *holder)) {
        // Both items move from start to end here, which catches a blade that passes right through
        // the plate and ends clear of it.
        const PlateCrossing crossing = ShieldModel::SegmentCrossed(
            BladeModel::Base(step.posA, step.rotA, d), BladeModel::Tip(step.posA, step.rotA, d), baseB, tipB,
            ShieldModel::Center(s0.position, s0.rotation, m_Shield), ShieldModel::Normal(s0.rotation),
            ShieldModel::Center(s1.position, s1.rotation, m_Shield), ShieldModel::Normal(s1.rotation),
            reach + m_Shield.radius, k_PlateSamples);
        if (crossing.crossed) {
            bool ok = false;
            const eng::Vec3 vD = ItemPointVelocity(other, t1, crossing.point, ok);
            // Negated because RegisterClash takes the normal as pointing from the attacker's item
            // to the other one.
            RegisterClash(sword, owner, other, *holder, step.tb, crossing.point, -crossing.sideNormal,
                          step.VelocityAt(crossing.point), vD);
            return true;
        }
    }

    // Counted from tb, not t1, so the look-ahead spans the rewind as well as the grace window.
    const double until = step.tb + static_cast<double>(m_Combat.blockGraceWindow) + k_ClashTimeSlack;
    for (int k = 0;; ++k) {
        const double t = t1 + k * k_ClashStep;
        if (t > until) break;
        BladeSample s;
        if (!LifeSample(other, *holder, t, s) || !ShieldUsable(s, *holder)) continue;
        const eng::Vec3 c = ShieldModel::Center(s.position, s.rotation, m_Shield);
        const eng::Vec3 plateNormal = ShieldModel::Normal(s.rotation);
        const PlateDistance gap =
            ShieldModel::SegmentDistance(baseB, tipB, c, plateNormal, m_Shield.radius, m_Shield.HalfThickness());
        if (gap.distance > reach) continue;
        // A plate already there at t1 blocks at any speed. One found only later must be slow,
        // unless its speed cannot be told.
        if (t > t1 + k_ClashTimeSlack) {
            bool ok = false;
            const eng::Vec3 vCentre = ItemPointVelocity(other, t, c, ok);
            if (ok && eng::Length(vCentre) > m_Combat.blockGraceMaxBladeSpeed) continue;
        }
        eng::Vec3 n;
        // When the closest points all but coincide, their difference gives no usable direction, so
        // the plate's own normal stands in, turned to point from the blade's side through the
        // plate.
        if (gap.distance > k_ClashMinGap) {
            n = (gap.onPlate - gap.onSegment) / gap.distance;
        } else {
            const bool behind = eng::Dot(gap.onSegment - c, plateNormal) < 0.0f;
            n = behind ? plateNormal : -plateNormal;
        }
        bool ok = false;
        const eng::Vec3 vD = ItemPointVelocity(other, t, gap.onPlate, ok);
        RegisterClash(sword, owner, other, *holder, step.tb, (gap.onSegment + gap.onPlate) * 0.5f, n,
                      step.VelocityAt(gap.onSegment), vD);
        return true;
    }
    return false;
}

// n points from sword to other, and the velocities are those of the two items at the contact.
void CombatSimulation::RegisterClash(SwordTrack& sword, Combatant& owner, const SwordTrack& other,
                                     Combatant& otherOwner, double t, eng::Vec3 point, eng::Vec3 n, eng::Vec3 vA,
                                     eng::Vec3 vD) {
    // The strike tracker voids strikes made right after a block, so every meeting counts here,
    // even one the cool-down keeps from being reported.
    sword.lastClashByOwner[other.ownerId] = t;

    const uint64_t key = PairKey(sword.id, other.id);
    auto last = m_LastPairClash.find(key);
    if (last != m_LastPairClash.end()) {
        // The stored time is left alone, so the cool-down runs from the last reported clash and
        // lasting contact cannot extend it. With 0.2 s, meetings at 1.0, 1.15 and 1.3 report the
        // first and third. A return here also skips the stun.
        if (t - last->second < static_cast<double>(m_Combat.clashCooldown)) return;
        last->second = t;
    } else {
        m_LastPairClash.emplace(key, t);
    }

    if (eng::LengthSquared(n) < k_MinNormalSq) n = eng::k_Up;
    n = eng::Normalized(n);

    const float g = -eng::Dot(n, vD);  // the other item driving back toward the attacker
    const float m = eng::Dot(n, vA);   // the attacker driving forward
    bool parry = false;
    int parrier = -1;
    int stunned = -1;
    Combatant* victim = nullptr;
    // The floor stops a still or retreating attacker from shrinking the speed needed to nothing:
    // with m = -2 and a dominance of 2, g must still reach 1 m/s. The victim's own speed counts in
    // any direction.
    if (g >= m_Combat.parryMinSpeed && g >= std::max(m, k_ParryFloor) * m_Combat.parryDominance &&
        eng::Length(vA) >= m_Combat.parryVictimMinSpeed) {
        parry = true;
        parrier = otherOwner.id;
        stunned = owner.id;
        victim = &owner;
    } else if (m >= m_Combat.parryMinSpeed && m >= std::max(g, k_ParryFloor) * m_Combat.parryDominance &&
               eng::Length(vD) >= m_Combat.parryVictimMinSpeed) {
        parry = true;
        parrier = owner.id;
        stunned = otherOwner.id;
        victim = &otherOwner;
    }
    // A new parry overwrites a stun still running, so its time starts again from t.
    if (victim != nullptr) {
        victim->stunStart = t;
        victim->stunnedUntil = t + static_cast<double>(m_Combat.parryStunDuration);
    }

    // Clashes without a parry are reported too, with -1 for both parrier and stunned owner.
    ClashResult clash;
    clash.swordA = sword.id;
    clash.swordB = other.id;
    clash.ownerA = owner.id;
    clash.ownerB = other.ownerId;
    clash.time = t;
    clash.point = point;
    clash.normal = n;
    clash.speedA = eng::Length(vA);
    clash.speedB = eng::Length(vD);
    clash.parry = parry;
    clash.parrierOwner = parrier;
    clash.stunnedOwner = stunned;
    clash.shield = other.IsShield();
    Clashes.push_back(clash);
}

}  // namespace qm
