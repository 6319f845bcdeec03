#include "game/body/pose/Knockdown.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"

namespace qm {

namespace {

constexpr float k_Upright = 1e-4f;         // a tilt share at or below this is standing
constexpr float k_PivotBelowFeet = 0.07f;  // m; the body turns about a point under the lower foot
constexpr float k_FlatBlow = 1e-4f;        // (N s)², a blow with less sideways part has no direction

}  // namespace

float Knockdown::Amount(const KnockState& k, double t) {
    if (k.start <= 0.0) return 0.0f;
    const float a = static_cast<float>(t - k.start);
    // Written so that a time or a down time that is not a number reads as standing, rather than
    // spreading a NaN through every bone of the body.
    if (!(a > 0.0f)) return 0.0f;
    if (a < k_FallTime) {
        const float f = a / k_FallTime;
        return f * f;  // the fall accelerates
    }
    const float b = a - k_FallTime;
    if (b < k.downFor) return 1.0f;
    const float u = (b - k.downFor) / k_RiseTime;
    if (!(u < 1.0f)) return 0.0f;
    const float r = eng::Clamp01(u);
    return 1.0f - (3.0f * r * r - 2.0f * r * r * r);  // a smooth rise
}

std::optional<KnockFrame> Knockdown::Frame(const KnockState& k, double t, const eng::Vec3& footL,
                                           const eng::Vec3& footR) {
    const float m = Amount(k, t);
    if (m <= k_Upright) return std::nullopt;
    KnockFrame f;
    f.pivot = {(footL.x + footR.x) * 0.5f, std::min(footL.y, footR.y) - k_PivotBelowFeet, (footL.z + footR.z) * 0.5f};
    const eng::Vec3 fwd = eng::Euler(0.0f, k.yaw, 0.0f) * eng::k_Forward;
    // Turning about up x fwd tips the body's up toward fwd: it falls the way the record says.
    const float tilt = m * k_FlatAngle;
    f.turn = eng::AngleAxis(tilt, eng::Cross(eng::k_Up, fwd));
    f.lift = eng::k_Up * (std::sin(tilt * eng::k_DegToRad) * k_Lift);
    return f;
}

void Knockdown::Apply(Skeleton& s, const KnockState& k, double t) {
    const std::optional<KnockFrame> f = Frame(k, t, s[Bone::FootL].position, s[Bone::FootR].position);
    if (!f) return;
    for (BonePose& bone : s.bones) {
        bone.position = f->pivot + f->turn * (bone.position - f->pivot) + f->lift;
        bone.rotation = f->turn * bone.rotation;
    }
}

float Knockdown::YawOf(const eng::Vec3& blow, float fallbackYaw) {
    if (blow.x * blow.x + blow.z * blow.z > k_FlatBlow) return std::atan2(blow.x, blow.z) * eng::k_RadToDeg;
    return fallbackYaw;
}

}  // namespace qm
