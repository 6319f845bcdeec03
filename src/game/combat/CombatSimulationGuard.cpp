// What the clash tests keep of another item's history within one Advance: the blocking span of
// each stored sample, with how far the span can wander before the next one, and the last sample
// asked for. A guard surely out of reach is passed over without interpolating its pose; a guard
// within reach is sampled and tested exactly as before, so no result depends on the shortcut.

#include <algorithm>
#include <cmath>

#include "game/combat/BladeModel.h"
#include "game/combat/CombatSimulation.h"
#include "game/core/Geometry.h"

namespace qm {

namespace {
// m, far above the rounding of the distances and drifts compared, so only sure misses are skipped.
constexpr float k_GuardSlack = 0.01f;
// A stored rotation further than this from unit length turns points by more than its angle; such
// a sample's span is never taken as a bound.
constexpr float k_UnitTolerance = 1e-3f;
}  // namespace

bool CombatSimulation::LifeSampleKept(SwordTrack& other, const Combatant& otherOwner, double t, BladeSample& s) {
    GuardCache& cache = other.guard;
    if (cache.sampleGeneration != m_Generation || cache.sampleTime != t) {
        cache.sampleFound = other.history.TrySampleStrict(t, cache.sample);
        cache.sampleTime = t;
        cache.sampleGeneration = m_Generation;
    }
    s = cache.sample;
    return cache.sampleFound && s.lifeId == otherOwner.lifeId;
}

const CombatSimulation::GuardCache::Span& CombatSimulation::GuardSpan(SwordTrack& other, int index) {
    GuardCache& cache = other.guard;
    const int count = other.history.Count();
    if (static_cast<int>(cache.spans.size()) < count) cache.spans.resize(static_cast<size_t>(count));
    GuardCache::Span& span = cache.spans[static_cast<size_t>(index)];
    if (span.generation == m_Generation) return span;

    const SwordDefinition& d = other.def;
    const BladeSample s = other.history.Item(index);
    span.base = BladeModel::BlockBase(s.position, s.rotation, d);
    span.tip = BladeModel::Tip(s.position, s.rotation, d);
    span.drift = 0.0f;
    if (index + 1 < count) {
        // Between two samples the position moves along a straight line and the rotation turns
        // along one arc, so a point at distance l from the item's origin stays within the
        // position's move plus l times the angle turned of where it was.
        const BladeSample next = other.history.Item(index + 1);
        const float unitA = eng::Dot(s.rotation, s.rotation);
        const float unitB = eng::Dot(next.rotation, next.rotation);
        if (std::fabs(unitA - 1.0f) > k_UnitTolerance || std::fabs(unitB - 1.0f) > k_UnitTolerance) {
            span.drift = std::numeric_limits<float>::infinity();
        } else {
            const float cosHalf = std::min(std::fabs(eng::Dot(s.rotation, next.rotation)), 1.0f);
            const float angle = 2.0f * std::acos(cosHalf);  // rad
            const float baseArm = std::fabs(std::min(d.blockStartY, d.bladeStartY));
            const float tipArm = eng::Length(eng::Vec3(d.bladeOffset.x, d.TipY(), d.bladeOffset.y));
            span.drift = eng::Distance(next.position, s.position) + std::max(baseArm, tipArm) * angle;
        }
    }
    span.generation = m_Generation;
    return span;
}

bool CombatSimulation::GuardSurelyApart(SwordTrack& other, double t, eng::Vec3 a, eng::Vec3 b, float reach) {
    const int count = other.history.Count();
    if (count == 0) return true;
    const int after = other.history.FirstIndexAfter(t);
    // Before the oldest sample or past the newest there is no strict sample to block with.
    if (after == 0) return true;
    int index = after - 1;
    float drift = 0.0f;
    if (after < count) {
        const GuardCache::Span& left = GuardSpan(other, index);
        drift = left.drift;
    } else {
        index = count - 1;
        if (other.history.Item(index).time != t) return true;
    }
    if (!std::isfinite(drift)) return false;
    const GuardCache::Span& span = GuardSpan(other, index);
    const float gap = Geometry::SegmentSegment(a, b, span.base, span.tip).distance;
    return gap - drift > reach + k_GuardSlack;
}

}  // namespace qm
