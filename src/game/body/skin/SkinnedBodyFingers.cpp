/*
 * Groups the model's finger bones into rigs, up to five per hand, and poses them by a curl that
 * runs from 0, the rest pose, to 1, each joint's full bend. BuildFingerRigs has to run first,
 * since a finger without a rig is skipped. PoseHand then picks a target per finger, corrects it
 * against the world or the held object, eases the stored curl towards it and applies it. The
 * contact tests bend the real finger transforms to try a curl, so a final Curl must follow them.
 * Each rig keeps its last results between calls, because the fingers take turns at the costly
 * tests.
 */
#include <algorithm>
#include <cmath>
#include <map>

#include "engine/math/Scalar.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "game/body/skin/SkinnedBody.h"
#include "game/core/Layers.h"

namespace qm {
namespace {

constexpr float k_FreeReach = 0.12f;      // m; with nothing touchable this near the hand the fingers curl freely
constexpr float k_LittleExtra = 1.05f;    // the little finger closes a little further than the others
constexpr float k_LimitFloor = 0.08f;     // curls below this are never limited
constexpr float k_ReachStep = 0.14f;      // curl step when feeling for a nearby surface
constexpr float k_ReachSpan = 0.6f;       // curl range felt beyond the target
constexpr float k_GripStep = 0.07f;       // curl step when closing on a held object
constexpr float k_GripMax = 1.1f;         // furthest curl tried on a held object
constexpr float k_ClearanceShare = 0.6f;  // of the finger's radius the surface may come to its line
constexpr float k_NoDirection = 1e-8f;    // m², a rest direction this short has none

}  // namespace

const std::array<float, 5> SkinnedBody::s_FingerRadius = {0.0095f, 0.008f, 0.0082f, 0.0076f, 0.0068f};
const std::array<float, 5> SkinnedBody::s_FingerRate = {18.0f, 24.0f, 20.0f, 17.0f, 14.0f};
const int SkinnedBody::s_TouchMask = (1 << Layers::Default) | (1 << Layers::Gib) | (1 << Layers::Prop);

void SkinnedBody::BuildFingerRigs() {
    const std::vector<FingerBone>& defs = m_Model->fingers;
    if (defs.empty()) return;
    std::map<std::pair<int, int>, std::vector<int>> groups;
    for (size_t k = 0; k < defs.size(); ++k) {
        // The finger number indexes arrays of five, so an entry outside 0 to 4 gets no rig.
        if (defs[k].finger < 0 || defs[k].finger > 4) continue;
        groups[{defs[k].hand == Hand::Left ? 0 : 1, defs[k].finger}].push_back(static_cast<int>(k));
    }
    for (auto& [key, joints] : groups) {
        std::stable_sort(joints.begin(), joints.end(), [&](int a, int b) {
            return defs[static_cast<size_t>(a)].segment < defs[static_cast<size_t>(b)].segment;
        });
        FingerRig r;
        r.joints = joints;
        if (joints.size() == 1) {
            // A lone joint has no earlier segment to measure, so its tip is a fixed 2 cm out.
            r.tip = {0.0f, 0.02f, 0.0f};
        } else {
            const FingerBone& last = defs[static_cast<size_t>(joints.back())];
            // The last joint's offset is given in its parent's space; the inverse rotation brings
            // it into the joint's own. The end segment is taken as 0.8 of the one before: 30 mm
            // gives a tip 24 mm out.
            r.tip = (eng::Inverse(last.localRotation) * last.localPosition) * 0.8f;
        }
        r.radius = s_FingerRadius[static_cast<size_t>(key.second)];
        m_HandFingers[static_cast<size_t>(key.first)][static_cast<size_t>(key.second)] = r;
    }
}

const SkinnedBody::FingerRig* SkinnedBody::Rig(Hand hand, int slot) const {
    if (slot < 0 || slot > 4) return nullptr;
    const auto& r = m_HandFingers[static_cast<size_t>(HandIndex(hand))][static_cast<size_t>(slot)];
    return r ? &*r : nullptr;
}

// Sets each joint from its rest rotation rather than adding to the present one, so repeated calls
// do not build up. The curl is not clamped: CloseOn may try up to 1.1, a tenth past maxCurl.
void SkinnedBody::Curl(const FingerRig& r, float c) {
    for (int j : r.joints) {
        eng::Transform* t = Finger(j);
        if (!t) continue;
        const FingerBone& d = m_Model->fingers[static_cast<size_t>(j)];
        t->SetLocalRotation(d.localRotation * eng::AngleAxis(d.maxCurl * c, eng::k_Right));
    }
}

// Bends the finger to the curl and leaves it there, then tests a capsule along each of the last
// two segments. A single joint has only the one out to its tip.
bool SkinnedBody::Touching(const FingerRig& r, float curl) {
    Curl(r, curl);
    if (r.joints.empty()) return false;
    eng::Transform* last = Finger(r.joints.back());
    if (!last) return false;
    std::array<eng::Collider*, 4> hits{};
    const eng::Vec3 tip = last->TransformPoint(r.tip);
    if (r.joints.size() >= 2) {
        if (eng::Transform* before = Finger(r.joints[r.joints.size() - 2])) {
            if (eng::Physics::OverlapCapsule(before->Position(), last->Position(), r.radius, hits, s_TouchMask,
                                             eng::QueryTriggers::Ignore) > 0)
                return true;
        }
    }
    return eng::Physics::OverlapCapsule(last->Position(), tip, r.radius, hits, s_TouchMask,
                                        eng::QueryTriggers::Ignore) > 0;
}

// Halves the range between straight and target three times, keeping one end free and the other
// touching. With target 0.8 and contact from 0.55 it tries 0.4, 0.6 and 0.5 and returns 0.5. It
// returns 1, no limit, when the target is free or when even the straight finger touches, which
// leaves no free end to start from.
float SkinnedBody::WorldLimit(const FingerRig& r, float target) {
    if (target < k_LimitFloor || !Touching(r, target) || Touching(r, 0.0f)) return 1.0f;
    float free = 0.0f;
    float touching = target;
    for (int i = 0; i < 3; ++i) {
        const float mid = 0.5f * (free + touching);
        (Touching(r, mid) ? touching : free) = mid;
    }
    return free;
}

// Feels beyond the target for a surface to rest on. From 0.3 it tries 0.44, 0.58, 0.72 and 0.86; a
// touch at 0.58 is narrowed between 0.44 and 0.58 to within 0.035. The result 0 means no reach,
// which leaves the caller's target as it is.
float SkinnedBody::ContactCurl(const FingerRig& r, float from) {
    if (Touching(r, from)) return 0.0f;
    const float end = std::min(from + k_ReachSpan, 1.0f);
    for (float b = from, a = from + k_ReachStep; a <= end; b = a, a += k_ReachStep) {
        if (!Touching(r, a)) continue;
        float free = b;
        float touching = a;
        for (int i = 0; i < 2; ++i) {
            const float mid = 0.5f * (free + touching);
            (Touching(r, mid) ? touching : free) = mid;
        }
        return free;
    }
    return 0.0f;
}

// Measures from the middle and the tip of the end segment and takes the nearer. For the index
// finger the margin is 0.6 of 8 mm, so below 4.8 mm the result turns negative. A missing joint
// gives 0, which counts as clear.
float SkinnedBody::Clearance(const FingerRig& r, const GripShapes& held, float curl) {
    Curl(r, curl);
    eng::Transform* last = r.joints.empty() ? nullptr : Finger(r.joints.back());
    if (!last) return 0.0f;
    const eng::Vec3 p = last->Position();
    const eng::Vec3 q = last->TransformPoint(r.tip);
    const float d = std::min(held.Distance(held.ToLocal((p + q) * 0.5f)), held.Distance(held.ToLocal(q)));
    return d - k_ClearanceShare * r.radius;
}

// The clear end may lie on either side of the overlapping one, so this serves both opening and
// closing. Three halvings of a 0.07 step leave an error under 0.009, on the clear side.
float SkinnedBody::Refine(const FingerRig& r, const GripShapes& held, float free, float inside) {
    for (int i = 0; i < 3; ++i) {
        const float mid = 0.5f * (free + inside);
        (Clearance(r, held, mid) < 0.0f ? inside : free) = mid;
    }
    return free;
}

float SkinnedBody::CloseOn(const FingerRig& r, const GripShapes& held, float grip) {
    if (Clearance(r, held, grip) < 0.0f) {
        // Opens the finger step by step until it is clear. The last step is cut short at 0, so the
        // straight finger is tried too; if that still overlaps, the grip asked for is kept.
        for (float b = grip; b - k_GripStep > -k_GripStep; b -= k_GripStep) {
            const float c = std::max(b - k_GripStep, 0.0f);
            if (Clearance(r, held, c) >= 0.0f) return Refine(r, held, c, b);
            if (c <= 0.0f) break;
        }
        return grip;
    }
    for (float b = grip; b + k_GripStep <= k_GripMax; b += k_GripStep) {
        const float a = b + k_GripStep;
        if (Clearance(r, held, a) < 0.0f) return Refine(r, held, b, a);
    }
    return grip;
}

void SkinnedBody::PoseHand(Hand hand, float thumb, float index, float rest, bool holding, const GripShapes* held,
                           float dt, bool physics) {
    const size_t h = static_cast<size_t>(HandIndex(hand));
    auto& rigs = m_HandFingers[h];
    // A change of held shapes voids the stored solutions. The -1 makes every finger with more than
    // one joint solve at once on the next physics grip instead of waiting for its turn.
    if (held != m_HeldShapes[h]) {
        m_HeldShapes[h] = held;
        for (auto& r : rigs) {
            if (!r) continue;
            r->limit = 1.0f;
            r->held = -1.0f;
        }
    }
    // One finger per hand is solved afresh in each call, so a stored result is at most five calls
    // old.
    const int turn = (m_SolveTurn[h] + 1) % 5;
    m_SolveTurn[h] = turn;
    bool free = true;
    eng::Transform* handBone = GameTransform(h == 0 ? Bone::HandL : Bone::HandR);
    if (physics && !holding && handBone) {
        std::array<eng::Collider*, 1> hits{};
        // One query around the hand spares the stepwise feeling of ContactCurl when nothing is
        // near.
        free = eng::Physics::OverlapSphere(handBone->Position(), k_FreeReach, hits, s_TouchMask,
                                           eng::QueryTriggers::Ignore) == 0;
    }
    for (int i = 0; i < 5; ++i) {
        auto& slot = rigs[static_cast<size_t>(i)];
        if (!slot) continue;
        FingerRig& r = *slot;
        float d = i == 0 ? thumb : (i == 1 ? index : (i == 4 ? std::min(rest * k_LittleExtra, 1.0f) : rest));
        if (physics && r.joints.size() > 1) {
            if (holding && held) {
                if (i == turn || r.held < 0.0f) {
                    d = CloseOn(r, *held, d);
                    r.held = d;
                } else {
                    d = r.held;
                }
            } else if (!holding) {
                if (i == turn) {
                    r.limit = WorldLimit(r, d);
                    r.reach = free ? 0.0f : ContactCurl(r, d);
                }
                // The limit is applied last and so wins over the reach: a target of 0.6 with limit
                // 0.45 gives 0.45.
                d = std::min(std::max(d, r.reach), r.limit);
            }
        }
        // The exponential makes the easing independent of frame rate. The index finger at 24 per
        // second covers about a third of the gap in 1/60 s; a negative dt moves nothing.
        const float k = eng::Clamp01(1.0f - std::exp(-s_FingerRate[static_cast<size_t>(i)] * std::max(dt, 0.0f)));
        r.curl += (d - r.curl) * k;
        Curl(r, r.curl);
    }
}

// Sets the curls at once, with no easing, contact tests or extra for the little finger.
void SkinnedBody::SetCurl(Hand hand, float thumb, float index, float rest) {
    auto& rigs = m_HandFingers[static_cast<size_t>(HandIndex(hand))];
    for (int i = 0; i < 5; ++i) {
        auto& slot = rigs[static_cast<size_t>(i)];
        if (!slot) continue;
        slot->curl = i == 0 ? thumb : (i == 1 ? index : rest);
        Curl(*slot, slot->curl);
    }
}

bool SkinnedBody::IndexFinger(Hand hand, eng::Vec3& tip, eng::Vec3& knuckle, eng::Vec3& along) const {
    tip = knuckle = along = eng::Vec3(0.0f);
    const FingerRig* r = Rig(hand, 1);
    if (!r || r->joints.empty()) return false;
    eng::Transform* first = Finger(r->joints.front());
    eng::Transform* last = Finger(r->joints.back());
    if (!first || !last || !first->Parent()) return false;
    tip = last->TransformPoint(r->tip);
    knuckle = first->Position();
    eng::Vec3 at(0.0f);
    eng::Quat turn = eng::Quat::Identity();
    // Chains the rest pose from the model, not the live joints, so the direction follows the hand
    // but does not swing as the finger curls. Each offset is added before its own joint's turn
    // because it lies in the parent's space.
    for (int j : r->joints) {
        const FingerBone& d = m_Model->fingers[static_cast<size_t>(j)];
        at = at + turn * d.localPosition;
        turn = turn * d.localRotation;
    }
    at = at + turn * r->tip;
    const eng::Vec3 straight = at - m_Model->fingers[static_cast<size_t>(r->joints.front())].localPosition;
    if (eng::LengthSquared(straight) < k_NoDirection) return false;
    along = eng::Normalized(first->Parent()->TransformDirection(straight));
    return true;
}

}  // namespace qm
