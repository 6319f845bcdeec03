// Items meeting other players' blocking blades: a crossing within the sub-step, or a guard that
// was in place or arrives slowly within the late-block window. Most guards are plainly out of reach
// for most of the window; the bounds kept for the segment (see the guard windows) pass over those
// without interpolating the guard's pose, and a guard that may be in reach is sampled and tested
// exactly. The bounds live beside the test that asks for them for nearly every guard and step.

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/combat/BladeModel.h"
#include "game/combat/CombatSimulation.h"
#include "game/core/Geometry.h"

namespace qm {

namespace {
constexpr float k_CrossTolerance = 0.03f;  // m beyond the reach that a crossing may still be off by

// The least distance between segments p1-q1 and p2-q2, from the same closest points as
// Geometry::SegmentSegment; inline, since the bounds below ask it for nearly every guard and step.
inline float SegmentGap(eng::Vec3 p1, eng::Vec3 q1, eng::Vec3 p2, eng::Vec3 q2) {
    const eng::Vec3 u = q1 - p1;
    const eng::Vec3 v = q2 - p2;
    const eng::Vec3 r = p1 - p2;
    const SegmentParameters p = ClosestSegmentParameters(u, v, r);
    const eng::Vec3 gap = r + u * p.s - v * p.t;
    return std::sqrt(glm::dot(gap, gap));
}

}  // namespace

inline int CombatSimulation::GuardInterval(const GuardWindow& w, const SwordTrack& other, double t, int& cursor) const {
    const int count = other.history.Count();
    if (count == 0) return -1;
    if (w.usable && w.count > 0) {
        const GuardCache::Span* e = w.spans;
        if (cursor < 0) cursor = 0;
        if (e[cursor].time <= t) {
            while (cursor + 1 < w.count && e[cursor + 1].time <= t) ++cursor;
            const int index = w.first + cursor;
            if (index == count - 1) return e[cursor].time == t ? index : -1;
            // The next sample, later than t, is in the window: the interval is found.
            if (cursor + 1 < w.count) return index;
        } else if (w.first == 0) {
            return -1;  // before the oldest sample
        }
    }
    const int after = other.history.FirstIndexAfter(t);
    // Before the oldest sample or past the newest there is no strict sample.
    if (after == 0) return -1;
    if (after < count) return after - 1;
    return other.history.Item(count - 1).time == t ? count - 1 : -1;
}

float CombatSimulation::WorkOutGuardGap(const GuardWindow& w, size_t entry) {
    const GuardCache::Span& e = w.spans[entry];
    const float apart = SegmentGap(m_SegmentBase, m_SegmentTip, e.base, e.tip);
    const float gap = apart - e.drift - m_SegmentDrift;
    // A bound that is not a number bounds nothing.
    return std::isnan(gap) ? -std::numeric_limits<float>::infinity() : gap;
}

inline float CombatSimulation::GuardGap(const GuardWindow& w, int index) {
    // Outside the window nothing is known, and nothing may be skipped.
    if (!w.usable || index < w.first || index >= w.first + w.count) return -std::numeric_limits<float>::infinity();
    const size_t j = static_cast<size_t>(index - w.first);
    float& gap = m_GuardGaps[w.offset + j];
    if (std::isnan(gap)) gap = WorkOutGuardGap(w, j);
    return gap;
}

inline float CombatSimulation::GuardSpare(const GuardWindow& w, int index, double t, eng::Vec3 a, eng::Vec3 b,
                                          float reach) {
    if (!w.usable || index < w.first || index >= w.first + w.count) return 0.0f;
    const GuardCache::Span& left = w.spans[index - w.first];
    eng::Vec3 base = left.base;
    eng::Vec3 tip = left.tip;
    float bulge = 0.0f;
    if (index + 1 < w.samples) {
        if (index + 1 >= w.first + w.count) return 0.0f;
        const GuardCache::Span& right = (&left)[1];
        const double gap = right.time - left.time;
        if (gap <= SnapshotBuffer<BladeSample>::k_MinInterpolationStep) {
            base = right.base;
            tip = right.tip;
        } else {
            // The blend the strict sample makes, on the stored spans instead of the poses: the
            // same sums as a straight blend of the two spans.
            const float u = static_cast<float>((t - left.time) / gap);
            base = left.base + left.baseStep * u;
            tip = left.tip + left.tipStep * u;
            bulge = left.bulge;
        }
    }
    if (!std::isfinite(bulge)) return 0.0f;
    const float spare = SegmentGap(a, b, base, tip) - bulge - (reach + k_GuardSlack);
    return spare > 0.0f ? spare : 0.0f;
}

bool CombatSimulation::GuardCrossingApart(const GuardWindow& w, const SwordTrack& other, double t0, double t1,
                                          float tolerance, float spared) {
    int cursor = -1;
    const int i0 = GuardInterval(w, other, t0, cursor);
    const int i1 = GuardInterval(w, other, t1, cursor);
    if (i0 < 0 || i1 < 0) return true;
    if (!w.usable || i0 < w.first || i1 >= w.first + w.count || i1 < i0) return false;
    // Every blend of the two spans lies within the drift of all the intervals between them of
    // the first interval's stored span.
    const GuardCache::Span* e = &w.spans[i0 - w.first];
    float drift = 0.0f;
    for (int j = 0; j <= i1 - i0; ++j) drift += e[j].drift;
    const float gap = GuardGap(w, i0) + spared + e[0].drift - drift;
    return gap > tolerance + k_GuardSlack;
}

bool CombatSimulation::GuardWindowApart(const GuardWindow& w, float reach) {
    if (!w.usable || w.count <= 0) return false;
    // Every time a look-ahead step of the segment asks for lies between the segment's rewound end
    // and the end of its late-block window, so within the window's entries: a step passes over the
    // guard when the bound of its entry clears the reach, and the least of them clears it for all.
    // The bounds are worked out in order and kept, so a guard in reach costs only those up to the
    // first that does not clear.
    for (int j = 0; j < w.count; ++j) {
        if (!(GuardGap(w, w.first + j) > reach + k_GuardSlack)) return false;
    }
    return true;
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
    const bool sampled = !GuardCrossingApart(window, other, t0, t1, reach + k_CrossTolerance, step.spanSpared);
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

    // The window's bounds may leave the guard out of reach of every look-ahead step of the segment.
    if (window.apart) return false;

    // A guard that was in place, or that arrives slowly within the grace window, still blocks.
    // Most guards are plainly out of reach for the whole window, or at most of its steps; those
    // are passed over on their stored spans, and only a guard that may be in reach is sampled.
    const double until = step.tb + static_cast<double>(m_Combat.blockGraceWindow) + k_ClashTimeSlack;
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
        // First the bound for the whole segment, narrowed to this sub-step's end, then the guard's
        // straight blend at t.
        if (GuardGap(window, index) + step.endSpared > reach + k_GuardSlack) continue;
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
        } else if (!LifeSampleKept(other, *otherOwner, t, s, otherBase, otherTip)) {
            continue;
        }
        if (!ShieldUsable(s, *otherOwner)) continue;
        eng::Vec3 p;
        eng::Vec3 q;
        const float dist = Geometry::SegmentSegment(attackBaseB, attackTipB, otherBase, otherTip, p, q);
        if (dist > reach) continue;
        if (t > t1 + k_ClashTimeSlack) {
            // A fast blade arriving late is a swing going by, not a guard. Without the samples to
            // tell its speed, it counts as a guard.
            bool ok = false;
            const eng::Vec3 mid = BladeModel::PointAt(s.position, s.rotation, other.def, 0.5f);
            const eng::Vec3 vMid = ItemPointVelocity(other, t, mid, ok);
            if (ok && eng::Length(vMid) > m_Combat.blockGraceMaxBladeSpeed) continue;
        }
        const eng::Vec3 n = dist > k_ClashMinGap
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

}  // namespace qm
