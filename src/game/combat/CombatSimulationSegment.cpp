// Sweeping one striking item's motion between two blade samples through nearby bodies.

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>

#include "engine/math/Scalar.h"
#include "game/combat/BladeModel.h"
#include "game/combat/CombatSimulation.h"
#include "game/combat/ShieldModel.h"
#include "game/core/BodyTables.h"
#include "game/core/Geometry.h"

namespace qm {

namespace {
constexpr double k_Never = -std::numeric_limits<double>::infinity();
constexpr double k_MinSegment = 1e-5;           // s; samples closer than this are the same moment
constexpr float k_TargetBoundSlack = 0.3f;      // m beyond the two bounds before a body is skipped
constexpr float k_ClashReachSlack = 1.5f;       // m beyond blade and guard extents before a guard is skipped
constexpr float k_MinSubstepDistance = 0.002f;  // m; finer sub-steps buy nothing
constexpr float k_PommelClearance = 0.06f;      // m the pommel must sit below the blade to strike
constexpr float k_MinTravel = 1e-6f;            // m; a point that moved less casts no ray
constexpr float k_MinSpeed = 1e-5f;             // m/s
constexpr float k_MinDamageScale = 0.01f;
constexpr float k_ApproachFloor = 0.25f;  // a glancing entry still scores a quarter
constexpr float k_BoundSlack = 0.01f;     // m, far above rounding, so the bounds only skip sure misses
constexpr size_t k_MaxVolumeSet = 64;     // hit volumes one point's set can name
constexpr float k_MinLineSq = 1e-10f;     // m²; a shorter blade line is taken as a point
// How much longer than its travel a cast ray is allowed for, so that a rotation a little off unit
// length in a box's frame never makes a reachable volume look out of reach.
constexpr float k_RayReachScale = 1.001f;
// How much longer than its share of the segment's motion one sub-step's travel is allowed for: the
// sub-step fractions round, and a near turn blends at a speed a little off even.
constexpr float k_TravelShare = 1.01f;
constexpr float k_TravelSlack = 1e-4f;  // m

// A capsule holding every blade point (and the pommel) that a sub-step of the segment from a to b
// places, grown by the most any of them travels in one of its n sub-steps.
struct SweptBound {
    eng::Vec3 from;
    eng::Vec3 to;
    float radius = 0.0f;
};

SweptBound BladeSweptBound(const SwordDefinition& d, const BladeSample& a, const BladeSample& b, int n, bool pommel) {
    // The sub-steps blend the rotation along one arc between these two, and the position along the
    // straight line. A point of the blade line is the blend of the line's two ends, so each point
    // at a sub-step's end lies within the hull of the ends placed on either sample's position with
    // either sample's rotation, or at most the arc's bulge off it.
    const eng::Quat qa = eng::Slerp(a.rotation, b.rotation, 0.0f);
    const eng::Quat qb = eng::Slerp(a.rotation, b.rotation, 1.0f);
    const eng::Vec3 low(d.bladeOffset.x, d.bladeStartY, d.bladeOffset.y);
    const eng::Vec3 high(d.bladeOffset.x, d.TipY(), d.bladeOffset.y);
    const eng::Vec3 knob(0.0f, d.pommelY, 0.0f);
    const eng::Vec3 mid = (a.position + b.position) * 0.5f;
    const eng::Quat* turns[] = {&qa, &qb};
    // The capsule runs along the item's axis halfway between the two samples.
    const eng::Vec3 axisLow = mid + (qa * (pommel ? knob : low) + qb * (pommel ? knob : low)) * 0.5f;
    const eng::Vec3 axisHigh = mid + (qa * high + qb * high) * 0.5f;
    const eng::Vec3 axis = axisHigh - axisLow;
    const float axisSq = glm::dot(axis, axis);
    float spread = 0.0f;
    for (const eng::Vec3& pos : {a.position, b.position}) {
        for (const eng::Quat* q : turns) {
            for (const eng::Vec3& local : {low, high, knob}) {
                if (&local == &knob && !pommel) continue;
                const eng::Vec3 rel = pos + *q * local - axisLow;
                const float along = axisSq > 0.0f ? std::clamp(glm::dot(rel, axis) / axisSq, 0.0f, 1.0f) : 0.0f;
                spread = std::max(spread, eng::Length(rel - axis * along));
            }
        }
    }

    const float arm = std::max({eng::Length(low), eng::Length(high), pommel ? eng::Length(knob) : 0.0f});
    const float turn = 2.0f * std::acos(std::min(1.0f, std::fabs(eng::Dot(qa, qb))));  // rad
    const float bulge = arm * (1.0f - std::cos(turn * 0.5f));
    const float travel =
        (eng::Distance(a.position, b.position) + arm * turn) * (k_TravelShare / static_cast<float>(n)) + k_TravelSlack;
    return SweptBound{axisLow, axisHigh, spread + bulge + travel};
}
}  // namespace

void CombatSimulation::ProcessSegment(SwordTrack& sword, Combatant& owner, const BladeSample& a, const BladeSample& b) {
    const double dt = b.time - a.time;
    if (dt <= k_MinSegment || dt > static_cast<double>(m_Combat.maxSampleGap) || b.Teleported()) return;
    if (a.lifeId != owner.lifeId || b.lifeId != owner.lifeId || !owner.alive) return;

    const bool held = a.Held() && b.Held() && owner.dismember.HandUsable(b.HoldingHand());
    const bool trusted = held && a.Trusted() && b.Trusted();
    const bool thrown = !held && a.Thrown() && b.Thrown();
    const bool canStrike = (trusted || thrown) && b.time >= owner.stunnedUntil;

    const SwordDefinition& def = sword.def;
    const eng::Vec3 baseA = BladeModel::Base(a.position, a.rotation, def);
    const eng::Vec3 tipA = BladeModel::Tip(a.position, a.rotation, def);
    const eng::Vec3 baseB = BladeModel::Base(b.position, b.rotation, def);
    const eng::Vec3 tipB = BladeModel::Tip(b.position, b.rotation, def);
    const eng::Vec3 centre = (baseA + tipA + baseB + tipB) * 0.25f;
    const float spread = std::max({eng::Distance(baseA, centre), eng::Distance(tipA, centre),
                                   eng::Distance(baseB, centre), eng::Distance(tipB, centre)});
    const float reach = spread + def.ContactRadius(m_Combat.edgeRadius) + m_Combat.separationMargin;

    const float rewind = RewindFor(owner);

    m_TargetScratch.clear();
    m_TargetSkip.clear();
    for (auto& entry : m_Combatants) {
        Combatant& target = entry.second;
        if (&target == &owner || !target.alive) continue;
        const BodyVolumes* vols = BoundsAt(target, b.time - static_cast<double>(rewind), nullptr);
        if (vols == nullptr) continue;
        if (eng::Distance(vols->boundCenter, centre) <= reach + vols->boundRadius + k_TargetBoundSlack) {
            m_TargetScratch.push_back(&target);
        }
    }

    m_ClashScratch.clear();
    if (held) {
        for (SwordTrack* other : m_SwordList) {
            if (other->ownerId == owner.id || !other->history.HasData() || !other->CanBlock()) continue;
            if (!IsAlive(other->ownerId)) continue;
            if (sword.IsFist() && !other->IsShield()) continue;  // bare hands only meet shields
            const BladeSample& latest = other->history.Latest();
            eng::Vec3 reachPoint;
            float extent = 0.0f;
            if (other->IsShield()) {
                reachPoint = ShieldModel::Center(latest.position, latest.rotation, m_Shield);
                extent = m_Shield.radius;
            } else {
                reachPoint = BladeModel::PointAt(latest.position, latest.rotation, other->def, 0.5f);
                extent = other->def.TipY() - other->def.blockStartY;
            }
            if (eng::Distance(reachPoint, centre) <= reach + extent + k_ClashReachSlack) {
                m_ClashScratch.push_back(other);
            }
        }
    }

    if (m_TargetScratch.empty() && m_ClashScratch.empty()) return;

    const float travel = std::max(eng::Distance(baseB, baseA), eng::Distance(tipB, tipA));
    const float stepLength = std::max(m_Combat.maxSubstepDistance, k_MinSubstepDistance);
    const int maxSteps = std::max(m_Combat.maxSubsteps, 1);
    const int n = std::clamp(static_cast<int>(std::ceil(travel / stepLength)), 1, maxSteps);
    const float subDt = static_cast<float>(dt / n);
    const int points = std::max(m_Combat.bladeSamplePoints, 2);
    const bool pommel = m_Combat.pommelStrikes && held && def.kind != ItemKind::Fist &&
                        def.pommelY < def.bladeStartY - k_PommelClearance;

    // Sub-step boundaries are computed by one expression, so that the end of one sub-step is
    // bit-identical to the start of the next and the rewound volumes are found in the cache.
    auto timeAt = [&](int i) { return i == n ? b.time : a.time + dt * (static_cast<double>(i) / n); };
    auto fracAt = [&](int i) { return static_cast<float>(i) / static_cast<float>(n); };

    // A target whose bound over the segment's rewound window is clear of the blade's swept bound
    // meets no volume in any sub-step, so its sweeps are passed over.
    bool sweeps = false;
    if (!m_TargetScratch.empty()) {
        const SweptBound swept = BladeSweptBound(def, a, b, n, pommel);
        const float sweepReach = swept.radius + def.ContactRadius(m_Combat.edgeRadius) + m_Combat.separationMargin;
        const double from = a.time - static_cast<double>(rewind);
        const double to = b.time - static_cast<double>(rewind);
        for (Combatant* target : m_TargetScratch) {
            const BodyReach::Window* bound = TargetReach(*target, from, to);
            const bool skip = bound != nullptr && bound->Clear(swept.from, swept.to, sweepReach);
            m_TargetSkip.push_back(skip ? 1 : 0);
            sweeps = sweeps || !skip || CheckSkips;
            ++Pairs.pairs;
            if (skip) ++Pairs.skipped;
        }
    }

    m_GuardWindows.clear();
    if (!m_ClashScratch.empty()) {
        OpenSegmentGuard(def, a, b, n);
        size_t offset = 0;
        size_t margins = 0;
        for (SwordTrack* other : m_ClashScratch) {
            m_GuardWindows.push_back(other->IsShield() ? GuardWindow{}
                                                       : OpenGuardWindow(*other, a, b, rewind, offset, margins));
            GuardWindow& w = m_GuardWindows.back();
            if (!other->IsShield()) {
                // The reach TestClash gives the pair.
                const float between =
                    def.bladeWidth * 0.5f + other->def.bladeWidth * 0.5f + m_Combat.blockContactMargin;
                w.apart = GuardWindowApart(w, between);
            }
            offset += static_cast<size_t>(w.count);
            margins += static_cast<size_t>(w.steps);
        }
    }

    SubStep step;
    step.rewind = rewind;
    step.subDt = subDt;
    for (int i = 1; i <= n; ++i) {
        step.index = i;
        const float u0 = fracAt(i - 1);
        const float u1 = fracAt(i);
        // A sub-step starts where the last one ended, from the same blend of the same fraction.
        if (i == 1) {
            step.posA = eng::LerpUnclamped(a.position, b.position, u0);
            step.rotA = eng::Slerp(a.rotation, b.rotation, u0);
        } else {
            step.posA = step.posB;
            step.rotA = step.rotB;
        }
        step.posB = eng::LerpUnclamped(a.position, b.position, u1);
        step.rotB = eng::Slerp(a.rotation, b.rotation, u1);
        step.ta = timeAt(i - 1);
        step.tb = timeAt(i);
        step.angVel = Geometry::AngularVelocity(step.rotA, step.rotB, subDt);
        step.linVel = (step.posB - step.posA) / subDt;
        step.comB = BladeModel::Com(step.posB, step.rotB, def);
        if (!m_ClashScratch.empty()) {
            if (i == 1) {
                step.blockBaseA = BladeModel::BlockBase(step.posA, step.rotA, def);
                step.blockTipA = BladeModel::Tip(step.posA, step.rotA, def);
            } else {
                step.blockBaseA = step.blockBaseB;
                step.blockTipA = step.blockTipB;
            }
            step.blockBaseB = BladeModel::BlockBase(step.posB, step.rotB, def);
            step.blockTipB = BladeModel::Tip(step.posB, step.rotB, def);
            step.spanSpared = i == 1 ? SegmentDriftSpared(0, n) : step.endSpared;
            step.endSpared = SegmentDriftSpared(i, n);
        }

        uint8_t kind = 0;
        for (size_t c = 0; c < m_ClashScratch.size(); ++c) {
            SwordTrack& other = *m_ClashScratch[c];
            const bool met = other.IsShield() ? TestShield(sword, owner, other, step)
                                              : TestClash(sword, owner, other, step, m_GuardWindows[c]);
            if (met) kind = 2;
        }

        if (sweeps) PlaceBladePoints(def, step, points, pommel);
        for (size_t j = 0; j < m_TargetScratch.size(); ++j) {
            Combatant* target = m_TargetScratch[j];
            const bool skip = m_TargetSkip[j] != 0;
            if (skip && !CheckSkips) {
                AdvanceSkipped(sword, owner, *target, step);
                continue;
            }
            const double startTime = step.ta - static_cast<double>(rewind);
            if (!HasVolumesAt(*target, startTime)) continue;
            BodyVolumes* volsB = BoundsAt(*target, step.tb - static_cast<double>(rewind), nullptr);
            if (volsB == nullptr) continue;
            StrikeTracker& tracker = GetTracker(sword, target->id);
            if (tracker.Advance(step.tb, m_Pending)) Resolve(sword, owner, target->id, m_Pending);
            auto clash = sword.lastClashByOwner.find(target->id);
            const double lastClash = clash != sword.lastClashByOwner.end() ? clash->second : k_Never;
            const int64_t near = m_NearVolumes;
            const bool touched =
                SweepTarget(def, tracker, step, *target, startTime, *volsB, canStrike, held, lastClash);
            if (kind == 0 && touched) kind = 1;
            if (skip && m_NearVolumes != near && m_TargetSkip[j] == 1) {
                m_TargetSkip[j] = 2;  // counted once for the pair
                ++Pairs.missed;
            }
        }

        if (RecordDebug) {
            DebugSweeps.push_back(DebugSweep{BladeModel::Base(step.posB, step.rotB, def),
                                             BladeModel::Tip(step.posB, step.rotB, def), kind});
        }
    }

    AdvanceTrackers(sword, owner, b.time);
}

void CombatSimulation::AdvanceSkipped(SwordTrack& sword, Combatant& owner, Combatant& target, const SubStep& step) {
    // The sweep of a body that no volume is near observes nothing: an idle tracker stays idle, and
    // any other only advances, and only where the sub-step had a body at both ends.
    auto it = sword.trackers.find(target.id);
    if (it == sword.trackers.end() || it->second.State == StrikeTracker::Phase::Idle) return;
    const double rewind = static_cast<double>(step.rewind);
    if (!HasVolumesAt(target, step.ta - rewind) || !HasVolumesAt(target, step.tb - rewind)) return;
    if (it->second.Advance(step.tb, m_Pending)) Resolve(sword, owner, target.id, m_Pending);
}

void CombatSimulation::PlaceBladePoints(const SwordDefinition& d, const SubStep& step, int points, bool pommel) {
    const float r0 = d.ContactRadius(m_Combat.edgeRadius);
    const int total = points + (pommel ? 1 : 0);
    for (int k = 0; k < total; ++k) {
        BladePoint& p = m_BladePoints[static_cast<size_t>(k)];
        // A later sub-step starts from the pose the last one ended on, so its points start where the
        // last one's ended.
        const bool carried = step.index > 1;
        if (k < points) {
            p.fraction = static_cast<float>(k) / static_cast<float>(points - 1);
            p.a = carried ? p.b : BladeModel::PointAt(step.posA, step.rotA, d, p.fraction);
            p.b = BladeModel::PointAt(step.posB, step.rotB, d, p.fraction);
            p.radius = r0;
        } else {
            p.a = carried ? p.b : step.posA + step.rotA * eng::Vec3(0.0f, d.pommelY, 0.0f);
            p.b = step.posB + step.rotB * eng::Vec3(0.0f, d.pommelY, 0.0f);
            p.radius = std::max(m_Combat.pommelRadius, r0);
            p.fraction = -1.0f;
        }
        const eng::Vec3 move = p.b - p.a;
        p.travel = eng::Length(move);
        p.dir = p.travel > k_MinTravel ? move / p.travel : eng::k_Zero3;
    }
    m_BladeLinePoints = points;
    m_BladePointCount = total;
}

bool CombatSimulation::SweepTarget(const SwordDefinition& d, StrikeTracker& tracker, const SubStep& step,
                                   Combatant& target, double startTime, BodyVolumes& volsB, bool canStrike, bool held,
                                   double lastClash) {
    BodyVolumes* volsA = nullptr;
    const float r0 = d.ContactRadius(m_Combat.edgeRadius);
    const float margin = r0 + m_Combat.separationMargin;
    m_Entries.clear();
    bool touched = false;
    size_t insideCount = 0;
    const size_t insideRoom = m_InsidePts.size();
    const size_t volumeCount = std::min(volsB.regions.size(), m_Anatomy.volumes.size());

    // The blade points lie on the blade line, and none moves further than the faster of the line's
    // two ends, so a volume clear of the line by more than that passes no blade point's coarse test.
    const BladePoint& first = m_BladePoints[0];
    const BladePoint& last = m_BladePoints[static_cast<size_t>(m_BladeLinePoints - 1)];
    const float lineTravel = std::max(first.travel, last.travel);
    const eng::Vec3 line = last.b - first.b;
    const float lineSq = glm::dot(line, line);
    // Squared distance from a point to the blade line; only ever compared with slack to spare.
    auto lineDistanceSq = [&](eng::Vec3 p) {
        const eng::Vec3 rel = p - first.b;
        const float along = lineSq > 0.0f ? std::clamp(glm::dot(rel, line) / lineSq, 0.0f, 1.0f) : 0.0f;
        const eng::Vec3 off = rel - line * along;
        return glm::dot(off, off);
    };
    // Each volume near the line can only be reached by the blade points along part of it: each
    // point gets the set of volumes it may reach. Without room for a set, every point tries every
    // volume.
    const bool sets = volumeCount <= k_MaxVolumeSet;
    const int linePoints = m_BladeLinePoints;
    if (sets) {
        std::fill(m_PointVolumes.begin(), m_PointVolumes.begin() + linePoints, uint64_t{0});
        if (lineDistanceSq(volsB.boundCenter) <= Sqr(margin + lineTravel + volsB.boundRadius + k_BoundSlack)) {
            for (size_t v = 0; v < volumeCount; ++v) {
                if (!volsB.regionActive[v]) continue;
                const WorldShape& shape = volsB.regions[v];
                const float reachSq = Sqr(margin + lineTravel + shape.boundRadius + k_BoundSlack);
                if (lineDistanceSq(shape.center) > reachSq) continue;
                // The stretch of the line within reach of the centre, widened by a point either way.
                int from = 0;
                int to = linePoints - 1;
                if (lineSq > k_MinLineSq) {
                    const eng::Vec3 rel = first.b - shape.center;
                    const float half = glm::dot(line, rel);
                    const float disc = std::max(half * half - lineSq * (glm::dot(rel, rel) - reachSq), 0.0f);
                    const float root = std::sqrt(disc);
                    const float scale = static_cast<float>(linePoints - 1) / lineSq;
                    // Clamped before the conversion, so that a far or broken value stays in range.
                    const float top = static_cast<float>(linePoints - 1);
                    const float lo = std::floor((-half - root) * scale) - 1.0f;
                    const float hi = std::ceil((-half + root) * scale) + 1.0f;
                    if (!std::isnan(lo) && !std::isnan(hi)) {
                        from = static_cast<int>(std::clamp(lo, 0.0f, top));
                        to = static_cast<int>(std::clamp(hi, 0.0f, top));
                    }
                }
                for (int k = from; k <= to; ++k) m_PointVolumes[static_cast<size_t>(k)] |= uint64_t{1} << v;
            }
        }
    }

    for (int k = 0; k < m_BladePointCount; ++k) {
        const BladePoint& point = m_BladePoints[static_cast<size_t>(k)];
        const eng::Vec3 pA = point.a;
        const eng::Vec3 pB = point.b;
        const float radius = point.radius;
        const float travel = point.travel;
        const eng::Vec3 dir = point.dir;
        // The pommel is off the blade line and meets every volume's coarse test itself.
        const bool inSet = sets && k < linePoints;
        uint64_t set = inSet ? m_PointVolumes[static_cast<size_t>(k)] : 0;
        if (inSet && set == 0) continue;
        // The bound holds every active volume's sphere, so a point clear of it passes no volume's
        // coarse test below.
        if (eng::Distance(pB, volsB.boundCenter) > margin + travel + volsB.boundRadius + k_BoundSlack) continue;

        for (size_t i = 0; inSet ? set != 0 : i < volumeCount; ++i) {
            size_t v = i;
            if (inSet) {
                v = static_cast<size_t>(std::countr_zero(set));  // the volumes in index order
                set &= set - 1;
            }
            if (!volsB.regionActive[v]) continue;
            const WorldShape& shape = volsB.regions[v];
            const eng::Vec3 off = pB - shape.center;
            if (off.x * off.x + off.y * off.y + off.z * off.z > Sqr(margin + travel + shape.boundRadius)) continue;
            ++m_NearVolumes;
            volsB.PoseRegion(v, m_Anatomy, m_Rotations);
            const float depth = shape.Depth(pB);
            if (depth >= -radius && insideCount < insideRoom) {
                m_InsidePts[insideCount] = pB;
                m_InsideRegions[insideCount] = m_Anatomy.volumes[v].region;
                m_InsideVolumes[insideCount] = static_cast<int>(v);
                ++insideCount;
            }
            if (depth >= -margin) touched = true;
            float s = 0.0f;
            eng::Vec3 n;
            // The ray ends at pB, so it can only reach the inflated volume when pB lies no further
            // outside than the ray's length plus the inflation.
            const bool reachable = -depth <= (travel + radius) * k_RayReachScale + k_BoundSlack;
            if (travel > k_MinTravel && reachable && shape.Raycast(pA, dir, travel, radius, s, n)) {
                // Known to exist before the sweep; posed away from the end body, which stays in use.
                if (volsA == nullptr) volsA = BoundsAt(target, startTime, &volsB);
                if (volsA == nullptr) continue;
                volsA->PoseRegion(v, m_Anatomy, m_Rotations);
                float score = 0.0f;
                const double time = step.tb - static_cast<double>((1.0f - s / travel) * step.subDt);
                const ContactInfo contact =
                    BuildContact(d, static_cast<int>(v), point.fraction, pA + dir * s - n * radius, n, time, step,
                                 *volsA, volsB, score);
                touched = true;
                auto same = std::find_if(m_Entries.begin(), m_Entries.end(),
                                         [&](const EntryCandidate& e) { return e.volume == static_cast<int>(v); });
                if (same == m_Entries.end()) {
                    const bool severable = LimbChains::ChainOf(m_Anatomy.volumes[v].bone) != LimbChain::None;
                    m_Entries.push_back(EntryCandidate{static_cast<int>(v), contact, score, severable});
                } else if (score > same->score) {
                    same->contact = contact;
                    same->score = score;
                }
            }
        }
    }

    const InsidePoints inside{std::span<const eng::Vec3>(m_InsidePts.data(), insideCount),
                              std::span<const RegionType>(m_InsideRegions.data(), insideCount),
                              std::span<const int>(m_InsideVolumes.data(), insideCount)};
    // A strike that takes its primary contact here takes a copy of the organs with it.
    if (tracker.TakesPrimary(step.tb, m_Entries, canStrike)) volsB.PoseOrgans(m_Anatomy, m_Rotations);
    tracker.Observe(step.tb, touched, m_Entries, &volsB, canStrike, held, inside, lastClash);
    return touched;
}

ContactInfo CombatSimulation::BuildContact(const SwordDefinition& d, int vol, float bladeFrac, eng::Vec3 point,
                                           eng::Vec3 normal, double time, const SubStep& step, const BodyVolumes& volsA,
                                           const BodyVolumes& volsB, float& score) const {
    const auto& def = m_Anatomy.volumes[static_cast<size_t>(vol)];
    const WorldShape& shapeA = volsA.regions[static_cast<size_t>(vol)];
    const WorldShape& shapeB = volsB.regions[static_cast<size_t>(vol)];

    const eng::Quat boneRotation = shapeB.rotation * m_Rotations.regionInverses[static_cast<size_t>(vol)];
    const eng::Vec3 bonePosition = shapeB.center - boneRotation * def.shape.center;

    // The same material point of the body at the sub-step's start gives the flesh's motion.
    const eng::Vec3 earlier = shapeA.TransformPoint(shapeB.InverseTransformPoint(point));
    const eng::Vec3 fleshVelocity = (point - earlier) / step.subDt;

    const eng::Vec3 bladeVelocity = step.linVel + eng::Cross(step.angVel, point - step.comB);
    const eng::Vec3 relative = bladeVelocity - fleshVelocity;
    const float speed = eng::Length(relative);
    const eng::Vec3 dir = speed > k_MinSpeed ? relative / speed : -normal;

    ContactInfo c;
    c.time = time;
    c.point = point;
    c.normal = normal;
    c.volumeIndex = vol;
    c.region = def.region;
    c.damageScale = def.damageScale;
    c.bladeFraction = bladeFrac;
    c.bladeAxis = step.rotB * eng::k_Up;
    c.edgeDir = step.rotB * eng::k_Right;
    c.flatNormal = step.rotB * eng::k_Forward;
    c.bladeVelocity = bladeVelocity;
    c.relativeVelocity = relative;
    c.effectiveMass = BladeModel::EffectiveMass(step.rotB, step.comB, point, dir, d);
    c.volume = shapeB;
    c.bone = def.bone;
    c.boneLocalPoint = eng::Inverse(boneRotation) * (point - bonePosition);
    c.boneRotation = boneRotation;
    c.boneLength = m_Avatar.BoneLength(def.bone);

    const float approach =
        speed > k_MinSpeed ? std::max(0.0f, -eng::Dot(normal, dir)) + k_ApproachFloor : k_ApproachFloor;
    score = std::max(def.damageScale, k_MinDamageScale) * 0.5f * c.effectiveMass * speed * speed * approach *
            m_Anatomy.Region(def.region).slashMultiplier;
    return c;
}

}  // namespace qm
