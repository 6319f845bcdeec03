#include "game/body/pose/TwoBoneIK.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr float k_ParallelEpsilon = 1e-8f;  // m², below this a hint has no usable perpendicular part
constexpr float k_TargetEpsilon = 1e-6f;    // m, a target this close to the root gives no direction
constexpr float k_ReachMargin = 1e-4f;      // m kept from full stretch and full fold

eng::Vec3 RemoveAlong(const eng::Vec3& v, const eng::Vec3& axis) { return v - axis * eng::Dot(v, axis); }

}  // namespace

eng::Vec3 PerpendicularTo(const eng::Vec3& axis, const eng::Vec3& v) {
    eng::Vec3 p = RemoveAlong(v, axis);
    if (eng::LengthSquared(p) < k_ParallelEpsilon) p = RemoveAlong(eng::k_Forward, axis);
    if (eng::LengthSquared(p) < k_ParallelEpsilon) p = RemoveAlong(eng::k_Right, axis);
    return eng::Normalized(p);
}

TwoBoneSolution TwoBoneIK::Solve(const eng::Vec3& root, const eng::Vec3& target, float l1, float l2,
                                 const eng::Vec3& poleDir) {
    const eng::Vec3 d = target - root;
    float dist = eng::Length(d);
    const eng::Vec3 dir = dist > k_TargetEpsilon ? d / dist : -eng::k_Up;
    const eng::Vec3 pole = PerpendicularTo(dir, poleDir);

    const float longest = l1 + l2 - k_ReachMargin;
    const float shortest = std::abs(l1 - l2) + k_ReachMargin;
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

}  // namespace qm
