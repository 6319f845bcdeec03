// What the clash tests keep of another item's history, so that they can pass over a guard that is
// surely out of reach without interpolating its pose: per Advance, the blocking span of each stored
// sample with how far the span can wander before the next one, and the last sample asked for; per
// segment, a window of those spans with a lower bound on their distance from any of the attacker's
// spans in the segment. A guard that may be within reach is sampled and tested exactly as before,
// so no result depends on the shortcut.

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "game/combat/BladeModel.h"
#include "game/combat/CombatSimulation.h"

namespace qm {

namespace {
// A stored rotation further than this from unit length (in squared length) turns points by more
// than its angle; such a sample's span is never taken as a bound. Within it, a span placed with the
// stored rotation lies within a millimetre of the normalised one even on a long pole.
constexpr float k_UnitTolerance = 1e-4f;
constexpr double k_StepTimeSlack = 1.001;  // sub-step times are rounded, so one may run a little long
constexpr float k_MoveSlack = 1e-4f;       // m
constexpr double k_MaxKeptSpan = 10.0;     // s of look-ahead beyond which no margins are kept

// The slot of a guard's kept samples for a time: the time's bits, mixed so that the close times
// of one frame spread over the slots.
size_t KeptSlot(double t) {
    const uint64_t mixed = std::bit_cast<uint64_t>(t) * 0x9e3779b97f4a7c15ull;
    return static_cast<size_t>(mixed >> 32) % CombatSimulation::GuardCache::k_KeptSlots;
}

// m from an item's origin to the farther end of its blocking span.
float SpanArm(const SwordDefinition& d) {
    const float baseArm = std::fabs(std::min(d.blockStartY, d.bladeStartY));
    const float tipArm = eng::Length(eng::Vec3(d.bladeOffset.x, d.TipY(), d.bladeOffset.y));
    return std::max(baseArm, tipArm);
}

// How a point at `arm` from an item's origin can move between two poses blended by position along a
// line and rotation along one arc. Both parts are infinite for rotations off unit length, which turn
// points by more than their angle.
struct PoseMotion {
    // m: the position's move plus the arm times the angle turned
    float drift = 0.0f;
    // m: how far the point can stray from the straight blend of where it was at each pose. Along an
    // arc of angle a it bends off its chord by at most arm·a²/8; the normalised straight blend used
    // for nearly equal rotations follows the same arc at a pace off the arc's by less than a³, which
    // the doubled term covers.
    float bulge = 0.0f;
};

PoseMotion Motion(const BladeSample& a, const BladeSample& b, float arm) {
    const float unitA = eng::Dot(a.rotation, a.rotation);
    const float unitB = eng::Dot(b.rotation, b.rotation);
    if (std::fabs(unitA - 1.0f) > k_UnitTolerance || std::fabs(unitB - 1.0f) > k_UnitTolerance) {
        constexpr float k_Unbounded = std::numeric_limits<float>::infinity();
        return PoseMotion{k_Unbounded, k_Unbounded};
    }
    // The angle between the normalised rotations: the raw product of two rotations a little long
    // reads as a smaller angle, a few degrees smaller at the edge of the tolerance.
    const float cosHalf = std::min(std::fabs(eng::Dot(a.rotation, b.rotation)) / std::sqrt(unitA * unitB), 1.0f);
    const float angle = 2.0f * std::acos(cosHalf);  // rad
    return PoseMotion{eng::Distance(b.position, a.position) + arm * angle,
                      arm * (angle * angle * 0.25f + angle * angle * angle)};
}
}  // namespace

bool CombatSimulation::LifeSampleKept(SwordTrack& other, const Combatant& otherOwner, double t, BladeSample& s,
                                      eng::Vec3& base, eng::Vec3& tip) {
    GuardCache& cache = other.guard;
    if (cache.kept.empty()) {
        if (!LifeSample(other, otherOwner, t, s)) return false;
        base = BladeModel::BlockBase(s.position, s.rotation, other.def);
        tip = BladeModel::Tip(s.position, s.rotation, other.def);
        return true;
    }
    GuardCache::Kept& kept = cache.kept[KeptSlot(t)];
    if (kept.generation != m_Generation || kept.time != t) {
        kept.found = other.history.TrySampleStrict(t, kept.sample);
        if (kept.found) {
            kept.base = BladeModel::BlockBase(kept.sample.position, kept.sample.rotation, other.def);
            kept.tip = BladeModel::Tip(kept.sample.position, kept.sample.rotation, other.def);
        }
        kept.time = t;
        kept.generation = m_Generation;
    }
    s = kept.sample;
    base = kept.base;
    tip = kept.tip;
    return kept.found && s.lifeId == otherOwner.lifeId;
}

const CombatSimulation::GuardCache::Span& CombatSimulation::GuardSpan(SwordTrack& other, int index) {
    GuardCache& cache = other.guard;
    const int count = other.history.Count();
    if (static_cast<int>(cache.spans.size()) < count) cache.spans.resize(static_cast<size_t>(count));
    GuardCache::Span& span = cache.spans[static_cast<size_t>(index)];
    if (span.generation == m_Generation) return span;

    const SwordDefinition& d = other.def;
    const BladeSample s = other.history.Item(index);
    span.time = s.time;
    span.base = BladeModel::BlockBase(s.position, s.rotation, d);
    span.tip = BladeModel::Tip(s.position, s.rotation, d);
    // Between two samples the position moves along a straight line and the rotation turns along
    // one arc, so every point of the span stays within the drift of where it was.
    span.drift = 0.0f;
    span.bulge = 0.0f;
    if (index + 1 < count) {
        const PoseMotion motion = Motion(s, other.history.Item(index + 1), SpanArm(d));
        span.drift = motion.drift;
        span.bulge = motion.bulge;
    }
    span.generation = m_Generation;
    return span;
}

void CombatSimulation::OpenSegmentGuard(const SwordDefinition& d, const BladeSample& a, const BladeSample& b,
                                        int substeps) {
    m_SegmentBase = BladeModel::BlockBase(b.position, b.rotation, d);
    m_SegmentTip = BladeModel::Tip(b.position, b.rotation, d);
    // Every sub-step's pose blends the segment's two samples, as a guard's does between its own;
    // one sub-step covers its share of the blend, and the bulge term stands for the uneven pace
    // of the normalised blend.
    const int n = std::max(substeps, 1);
    const PoseMotion motion = Motion(a, b, SpanArm(d));
    m_SegmentDrift = motion.drift;
    m_SegmentBulge = motion.bulge;
    m_SegmentStepMove = motion.drift / static_cast<float>(n) + motion.bulge;
    m_SegmentSubDt = (b.time - a.time) / n;
}

float CombatSimulation::SegmentDriftSpared(int done, int substeps) const {
    // A sub-step's pose blends the segment's samples by the share of it done, so its span can be
    // from the end span at most the drift of the share left to run, and the bulge of the blend's
    // uneven pace. A drift that is not finite spares nothing.
    const int n = std::max(substeps, 1);
    const float left = static_cast<float>(n - std::clamp(done, 0, n)) / static_cast<float>(n);
    const float spared = m_SegmentDrift - (m_SegmentDrift * left + m_SegmentBulge + k_MoveSlack);
    return spared > 0.0f ? spared : 0.0f;
}

CombatSimulation::GuardWindow CombatSimulation::OpenGuardWindow(SwordTrack& other, const BladeSample& a,
                                                                const BladeSample& b, float rewind, size_t offset,
                                                                size_t marginOffset) {
    GuardWindow w;
    w.offset = offset;
    w.marginOffset = marginOffset;
    w.samples = other.history.Count();
    if (w.samples == 0 || !std::isfinite(m_SegmentDrift)) return w;
    // The clash tests ask for the guard from the segment's rewound start to the late-block window
    // past its end; the entries run from the sample before that to the one after it.
    const double from = a.time - static_cast<double>(rewind);
    const double until = b.time + static_cast<double>(m_Combat.blockGraceWindow) + 1e-6;
    w.first = std::max(other.history.FirstIndexAfter(from) - 1, 0);
    const int last = std::min(other.history.FirstIndexAfter(until), w.samples - 1);
    // A window of no time (a broken late-block setting) has nothing to keep.
    if (last < w.first) return w;
    w.count = last - w.first + 1;
    const size_t needed = offset + static_cast<size_t>(w.count);
    if (m_GuardGaps.size() < needed) m_GuardGaps.resize(needed);
    // Every attacker meeting the guard in this Advance shares its spans; only the bounds against
    // this segment are the window's own.
    std::vector<GuardCache::Span>& stored = other.guard.spans;
    if (stored.size() < static_cast<size_t>(w.samples)) stored.resize(static_cast<size_t>(w.samples));
    GuardCache::Span* spans = &stored[static_cast<size_t>(w.first)];
    for (int j = 0; j < w.count; ++j) {
        if (spans[j].generation != m_Generation) GuardSpan(other, w.first + j);
    }
    for (int j = 0; j + 1 < w.count; ++j) {
        GuardCache::Span& span = spans[j];
        if (span.stepGeneration == m_Generation) continue;
        const GuardCache::Span& next = spans[j + 1];
        span.baseStep = next.base - span.base;
        span.tipStep = next.tip - span.tip;
        const double gap = next.time - span.time;
        span.rate = gap > SnapshotBuffer<BladeSample>::k_MinInterpolationStep
                        ? static_cast<float>(static_cast<double>(span.drift) / gap)
                        : std::numeric_limits<float>::infinity();
        span.stepGeneration = m_Generation;
    }
    std::fill(m_GuardGaps.begin() + static_cast<std::ptrdiff_t>(offset),
              m_GuardGaps.begin() + static_cast<std::ptrdiff_t>(needed), std::numeric_limits<float>::quiet_NaN());
    w.spans = spans;
    w.usable = true;

    // How fast any point of the guard's span can move within the window, to carry margins from one
    // sub-step to the next; the bulge terms stand for the uneven pace of the normalised blend.
    float rate = 0.0f;   // m/s
    float bulge = 0.0f;  // m
    for (int j = 0; j + 1 < w.count; ++j) {
        rate = std::max(rate, spans[j].rate);
        bulge = std::max(bulge, spans[j].bulge);
    }
    w.stepMove =
        m_SegmentStepMove + rate * static_cast<float>(m_SegmentSubDt * k_StepTimeSlack) + 2.0f * bulge + k_MoveSlack;
    const double span = static_cast<double>(rewind) + static_cast<double>(m_Combat.blockGraceWindow);  // s
    if (std::isfinite(w.stepMove) && span >= 0.0 && span <= k_MaxKeptSpan) {
        w.steps = static_cast<int>(span / k_ClashStep) + 2;
        const size_t room = marginOffset + static_cast<size_t>(w.steps);
        if (m_GuardMargins.size() < room) m_GuardMargins.resize(room);
    }
    return w;
}

}  // namespace qm
