#pragma once
// Closed-form two-bone inverse kinematics for arms and legs. Defined here so that the body solver,
// which runs it four times for every posed body, inlines it.

#include <algorithm>
#include <cmath>

#include "engine/math/Vector.h"
#include "game/body/pose/PoseMath.h"

namespace qm {

struct TwoBoneSolution {
    eng::Vec3 mid;  // the middle joint: elbow or knee
    eng::Vec3 end;  // on the line to the target, short of it when the target is out of reach
};

namespace twobone {
inline constexpr float k_ParallelEpsilon = 1e-8f;  // m², below this a hint has no usable perpendicular part
inline constexpr float k_TargetEpsilon = 1e-6f;    // m, a target this close to the root gives no direction
inline constexpr float k_ReachMargin = 1e-4f;      // m kept from full stretch and full fold

inline eng::Vec3 RemoveAlong(const eng::Vec3& v, const eng::Vec3& axis) { return v - axis * pose::Dot(v, axis); }
}  // namespace twobone

// `v` with its component along the unit direction `axis` removed, falling back to forward and then
// right when v is (nearly) parallel to it; normalised. Shared by the limbs and the bone frames.
inline eng::Vec3 PerpendicularTo(const eng::Vec3& axis, const eng::Vec3& v) {
    eng::Vec3 p = twobone::RemoveAlong(v, axis);
    if (pose::LengthSquared(p) < twobone::k_ParallelEpsilon) p = twobone::RemoveAlong(eng::k_Forward, axis);
    if (pose::LengthSquared(p) < twobone::k_ParallelEpsilon) p = twobone::RemoveAlong(eng::k_Right, axis);
    return pose::Normalized(p);
}

struct TwoBoneIK {
    // Bones of lengths l1 (root to mid) and l2 (mid to end); the middle joint bends toward poleDir.
    static TwoBoneSolution Solve(const eng::Vec3& root, const eng::Vec3& target, float l1, float l2,
                                 const eng::Vec3& poleDir) {
        const eng::Vec3 d = target - root;
        float dist = pose::Length(d);
        const eng::Vec3 dir = dist > twobone::k_TargetEpsilon ? d / dist : -eng::k_Up;
        const eng::Vec3 pole = PerpendicularTo(dir, poleDir);

        const float longest = l1 + l2 - twobone::k_ReachMargin;
        const float shortest = std::abs(l1 - l2) + twobone::k_ReachMargin;
        if (dist > longest) {
            dist = longest;
        } else if (dist < shortest) {
            dist = shortest;
        }

        // Law of cosines for the angle at the root. A zero first bone has no angle: the middle joint
        // then sits on the root, which c = 1 gives, instead of a NaN spreading through the body.
        const float denominator = 2.0f * l1 * dist;
        float c = denominator > 0.0f ? (l1 * l1 + dist * dist - l2 * l2) / denominator : 1.0f;
        c = std::clamp(c, -1.0f, 1.0f);
        const float h = l1 * std::sqrt(std::max(0.0f, 1.0f - c * c));
        return {root + dir * (c * l1) + pole * h, root + dir * dist};
    }
};

}  // namespace qm
