// Items meeting other players' blocking items: crossings, late guards, parries and stuns.

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"
#include "game/combat/BladeModel.h"
#include "game/combat/CombatSimulation.h"
#include "game/combat/ShieldModel.h"
#include "game/core/Geometry.h"

namespace qm {

namespace {
constexpr float k_CrossTolerance = 0.03f;  // m beyond the reach that a crossing may still be off by
constexpr double k_TimeSlack = 1e-9;       // s, so a boundary time computed twice still counts
constexpr float k_MinGap = 1e-5f;          // m; closer than this the gap has no direction
constexpr int k_PlateSamples = 12;         // points along a blade tested against a plate
constexpr float k_MinNormalSq = 0.5f;      // a normal shorter than this is taken as up
constexpr float k_ParryFloor = 0.5f;       // m/s the weaker side counts as at least

uint64_t PairKey(int a, int b) {
    const int lo = std::min(a, b);
    const int hi = std::max(a, b);
    return (static_cast<uint64_t>(static_cast<uint32_t>(lo)) << 32) | static_cast<uint64_t>(static_cast<uint32_t>(hi));
}
}  // namespace

bool CombatSimulation::LifeSample(const SwordTrack& other, const Combatant& otherOwner, double t,
                                  BladeSample& s) const {
    return other.history.TrySampleStrict(t, s) && s.lifeId == otherOwner.lifeId;
}

bool CombatSimulation::TestClash(SwordTrack& sword, Combatant& owner, SwordTrack& other, const SubStep& step,
                                 GuardWindow& window) {
    Combatant* otherOwner = FindCombatant(other.ownerId);
    if (otherOwner == nullptr || !otherOwner->alive) return false;
    const SwordDefinition& d = sword.def;
    const float reach = d.bladeWidth * 0.5f + other.def.bladeWidth * 0.5f + m_Combat.blockContactMargin;
    const double rewind = static_cast<double>(step.rewind);
    const double t0 = step.ta - rewind;
    const double t1 = step.tb - rewind;

    const eng::Vec3 attackBaseB = step.blockBaseB;
    const eng::Vec3 attackTipB = step.blockTipB;

    // The start of this sub-step was the end of the last one, and the end is the first time the
    // look-ahead below asks for.
    BladeSample s0;
    BladeSample s1;
    eng::Vec3 base0;
    eng::Vec3 tip0;
    eng::Vec3 base1;
    eng::Vec3 tip1;
    bool has0 = false;
    bool has1 = false;
    const bool sampled = !GuardCrossingApart(window, other, t0, t1, reach + k_CrossTolerance);
    if (sampled) {
        has0 = LifeSampleKept(other, *otherOwner, t0, s0, base0, tip0);
        has1 = LifeSampleKept(other, *otherOwner, t1, s1, base1, tip1);
    }
    if (has0 && has1 &&
        (!m_Combat.requireHeldToBlock ||
         (s0.Held() && s1.Held() && otherOwner->dismember.HandUsable(s1.HoldingHand())))) {
        const auto crossing = Geometry::SegmentsCrossed(step.blockBaseA, step.blockTipA, base0, tip0, attackBaseB,
                                                        attackTipB, base1, tip1, reach + k_CrossTolerance);
        if (crossing.crossed) {
            bool ok = false;
            const eng::Vec3 vD = ItemPointVelocity(other, t1, crossing.point, ok);
            RegisterClash(sword, owner, other, *otherOwner, step.tb, crossing.point, crossing.normalAtoB,
                          step.VelocityAt(crossing.point), vD);
            window.marginStep = -1;
            return true;
        }
    }

    // A guard that was in place, or that arrives slowly within the grace window, still blocks.
    // Most guards are plainly out of reach for the whole window, or at most of its steps; those
    // are passed over on their stored spans, and only a guard that may be in reach is sampled.
    const double until = step.tb + static_cast<double>(m_Combat.blockGraceWindow) + k_TimeSlack;
    // The margins kept from the last sub-step, and those of this one for the next.
    float* margins = window.steps > 0 ? &m_GuardMargins[window.marginOffset] : nullptr;
    const bool carried = margins != nullptr && window.marginStep == step.index - 1;
    window.marginStep = margins != nullptr ? step.index : -1;
    int cursor = -1;
    int k = 0;
    for (;; ++k) {
        const double t = t1 + k * k_ClashStep;
        if (t > until) break;
        const bool kept = k < window.steps;
        if (kept && carried && margins[k] > window.stepMove) {
            margins[k] -= window.stepMove;  // still surely out of reach
            continue;
        }
        if (kept) margins[k] = -1.0f;
        const int index = GuardInterval(window, other, t, cursor);
        if (index < 0) continue;  // no strict sample at t
        // First the bound for the whole segment, then the guard's straight blend at t.
        if (GuardGap(window, index) > reach + k_GuardSlack) continue;
        const float spare = GuardSpare(window, index, t, attackBaseB, attackTipB, reach);
        if (spare > 0.0f) {
            if (kept) margins[k] = spare;
            continue;
        }
        BladeSample s;
        eng::Vec3 otherBase = base1;
        eng::Vec3 otherTip = tip1;
        const bool atEnd = k == 0 && sampled;  // the sample, and its span, taken above
        if (atEnd) {
            if (!has1) continue;
            s = s1;
        } else if (!LifeSample(other, *otherOwner, t, s)) {
            continue;
        }
        if (!ShieldUsable(s, *otherOwner)) continue;
        if (!atEnd) {
            otherBase = BladeModel::BlockBase(s.position, s.rotation, other.def);
            otherTip = BladeModel::Tip(s.position, s.rotation, other.def);
        }
        eng::Vec3 p;
        eng::Vec3 q;
        const float dist = Geometry::SegmentSegment(attackBaseB, attackTipB, otherBase, otherTip, p, q);
        if (dist > reach) continue;
        if (t > t1 + k_TimeSlack) {
            // A fast blade arriving late is a swing going by, not a guard. Without the samples to
            // tell its speed, it counts as a guard.
            bool ok = false;
            const eng::Vec3 mid = BladeModel::PointAt(s.position, s.rotation, other.def, 0.5f);
            const eng::Vec3 vMid = ItemPointVelocity(other, t, mid, ok);
            if (ok && eng::Length(vMid) > m_Combat.blockGraceMaxBladeSpeed) continue;
        }
        const eng::Vec3 n = dist > k_MinGap
                                ? (q - p) / dist
                                : eng::Normalized(eng::Cross(attackTipB - attackBaseB, otherTip - otherBase));
        bool ok = false;
        const eng::Vec3 vD = ItemPointVelocity(other, t, q, ok);
        RegisterClash(sword, owner, other, *otherOwner, step.tb, (p + q) * 0.5f, n, step.VelocityAt(p), vD);
        window.marginStep = -1;
        return true;
    }
    // The steps past this sub-step's window were not measured.
    for (; k < window.steps; ++k) margins[k] = -1.0f;
    return false;
}

bool CombatSimulation::TestShield(SwordTrack& sword, Combatant& owner, SwordTrack& other, const SubStep& step) {
    Combatant* holder = FindCombatant(other.ownerId);
    if (holder == nullptr || !holder->alive) return false;
    const SwordDefinition& d = sword.def;
    const float reach = d.bladeWidth * 0.5f + m_Combat.blockContactMargin;
    const double rewind = static_cast<double>(step.rewind);
    const double t0 = step.ta - rewind;
    const double t1 = step.tb - rewind;

    const eng::Vec3 baseB = BladeModel::Base(step.posB, step.rotB, d);
    const eng::Vec3 tipB = BladeModel::Tip(step.posB, step.rotB, d);

    BladeSample s0;
    BladeSample s1;
    if (LifeSample(other, *holder, t0, s0) && LifeSample(other, *holder, t1, s1) && ShieldUsable(s1, *holder)) {
        const PlateCrossing crossing = ShieldModel::SegmentCrossed(
            BladeModel::Base(step.posA, step.rotA, d), BladeModel::Tip(step.posA, step.rotA, d), baseB, tipB,
            ShieldModel::Center(s0.position, s0.rotation, m_Shield), ShieldModel::Normal(s0.rotation),
            ShieldModel::Center(s1.position, s1.rotation, m_Shield), ShieldModel::Normal(s1.rotation),
            reach + m_Shield.radius, k_PlateSamples);
        if (crossing.crossed) {
            bool ok = false;
            const eng::Vec3 vD = ItemPointVelocity(other, t1, crossing.point, ok);
            RegisterClash(sword, owner, other, *holder, step.tb, crossing.point, -crossing.sideNormal,
                          step.VelocityAt(crossing.point), vD);
            return true;
        }
    }

    const double until = step.tb + static_cast<double>(m_Combat.blockGraceWindow) + k_TimeSlack;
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
        if (t > t1 + k_TimeSlack) {
            bool ok = false;
            const eng::Vec3 vCentre = ItemPointVelocity(other, t, c, ok);
            if (ok && eng::Length(vCentre) > m_Combat.blockGraceMaxBladeSpeed) continue;
        }
        eng::Vec3 n;
        if (gap.distance > k_MinGap) {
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

void CombatSimulation::RegisterClash(SwordTrack& sword, Combatant& owner, const SwordTrack& other,
                                     Combatant& otherOwner, double t, eng::Vec3 point, eng::Vec3 n, eng::Vec3 vA,
                                     eng::Vec3 vD) {
    // The strike tracker voids strikes made right after a block, so every meeting counts here,
    // even one the cool-down keeps from being reported.
    sword.lastClashByOwner[other.ownerId] = t;

    const uint64_t key = PairKey(sword.id, other.id);
    auto last = m_LastPairClash.find(key);
    if (last != m_LastPairClash.end()) {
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
    if (victim != nullptr) {
        victim->stunStart = t;
        victim->stunnedUntil = t + static_cast<double>(m_Combat.parryStunDuration);
    }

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
