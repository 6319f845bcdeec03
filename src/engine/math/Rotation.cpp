/*
 * Builds, converts, compares and blends rotations held as quaternions. Euler angles are composed
 * from axis turns and read back through a matrix, while stepping toward a target measures the
 * angle and then interpolates by a share of it. A quaternion and its negative are the same
 * rotation, so the angle and blending code first settles on the nearer sign.
 */
#include "engine/math/Rotation.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"

namespace eng {

Quat Euler(Vec3 degrees) {
    const Quat x = AngleAxis(degrees.x, k_Right);
    const Quat y = AngleAxis(degrees.y, k_Up);
    const Quat z = AngleAxis(degrees.z, k_Forward);
    return y * x * z;
}

Quat Euler(float x, float y, float z) { return Euler(Vec3(x, y, z)); }

Vec3 ToEuler(const Quat& q) {
    // For M = Ry Rx Rz: M12 = -sin x, M02 = sin y cos x, M22 = cos y cos x, M10 = cos x sin z, M11 = cos x cos z.
    const Mat3 m = glm::mat3_cast(static_cast<const glm::quat&>(Normalized(q)));
    // glm stores matrices by column, so the indices are swapped here to match the formulas above.
    auto at = [&m](int row, int column) { return m[column][row]; };
    // Rounding can push the sine just past 1, where asin would give NaN.
    const float sinX = std::clamp(-at(1, 2), -1.0f, 1.0f);
    float x = std::asin(sinX);
    float y = 0.0f;
    float z = 0.0f;
    if (std::abs(sinX) < 0.99999f) {
        y = std::atan2(at(0, 2), at(2, 2));
        z = std::atan2(at(1, 0), at(1, 1));
    } else {
        // Looking straight up or down: z and y turn about the same axis, so z takes none of it.
        y = std::atan2(-at(2, 0), at(0, 0));
    }
    // Brings atan2's and asin's signed results into 0..360, so -30 becomes 330. A tiny negative
    // angle plus 360 can round to exactly 360, which the last line turns into 0.
    auto wrap = [](float radians) {
        float degrees = std::fmod(radians * k_RadToDeg, 360.0f);
        if (degrees < 0.0f) degrees += 360.0f;
        return degrees >= 360.0f ? 0.0f : degrees;
    };
    return {wrap(x), wrap(y), wrap(z)};
}

Quat AngleAxis(float degrees, Vec3 axis) {
    const Vec3 unit = Normalized(axis);
    if (LengthSquared(unit) == 0.0f) return Quat::Identity();
    // A quaternion stores the half angle: 90 degrees about up gives about (0, 0.707, 0, 0.707).
    const float half = degrees * k_DegToRad * 0.5f;
    const float s = std::sin(half);
    return {unit.x * s, unit.y * s, unit.z * s, std::cos(half)};
}

void ToAngleAxis(const Quat& q, float& degrees, Vec3& axis) {
    Quat n = Normalized(q);
    // Flipping to a non-negative w keeps the rotation and limits the angle to 180 degrees.
    if (n.w < 0.0f) n = Quat(-n.x, -n.y, -n.z, -n.w);
    const float w = std::clamp(n.w, -1.0f, 1.0f);
    degrees = 2.0f * std::acos(w) * k_RadToDeg;
    const float s = std::sqrt(std::max(0.0f, 1.0f - w * w));
    axis = s > 1e-6f ? Vec3(n.x, n.y, n.z) / s : k_Right;
}

float Dot(const Quat& a, const Quat& b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }

// Expects unit inputs and does not normalise them; a fresh all-zero Quat measures 180 degrees from
// anything finite. Near 1 acos magnifies rounding, so rotations closer than about 0.16 degrees
// count as equal.
float Angle(const Quat& a, const Quat& b) {
    const float d = std::min(std::abs(Dot(a, b)), 1.0f);
    return d > 0.999999f ? 0.0f : 2.0f * std::acos(d) * k_RadToDeg;
}

Quat SlerpUnclamped(const Quat& a, const Quat& b, float t) {
    Quat to = b;
    float d = Dot(a, b);
    if (d < 0.0f) {
        to = Quat(-b.x, -b.y, -b.z, -b.w);
        d = -d;
    }
    if (d > 0.9995f) {
        // Nearly the same rotation: a normalised straight line is as good and stays finite.
        return Normalized(
            Quat(a.x + (to.x - a.x) * t, a.y + (to.y - a.y) * t, a.z + (to.z - a.z) * t, a.w + (to.w - a.w) * t));
    }
    // The nearly equal case has returned by now, so s is well away from zero and the divisions
    // hold.
    const float theta = std::acos(std::min(d, 1.0f));
    const float s = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / s;
    const float wb = std::sin(t * theta) / s;
    return Normalized(Quat(a.x * wa + to.x * wb, a.y * wa + to.y * wb, a.z * wa + to.z * wb, a.w * wa + to.w * wb));
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
    const float angle = Angle(from, to);
    if (angle <= 0.0f) return to;
    // With 90 degrees to go and a step of 30, t is 1/3. The cap at 1 stops it from overshooting,
    // and the zero angle was handled above.
    return SlerpUnclamped(from, to, std::min(1.0f, maxDegrees / angle));
}

bool IsFinite(const Quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// Exact comparison: q and -q differ here though Angle gives 0 for them, and a NaN equals nothing.
bool Equal(const Quat& a, const Quat& b) { return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w; }

}  // namespace eng
