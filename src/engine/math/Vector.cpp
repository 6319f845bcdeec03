/*
 * Vector operations beyond the small inline ones: interpolation, projection, angles and bounded
 * steps. Directions are normalised or divided by their length only after a check for vectors too
 * short to have one, and cosines are clamped before acos, so rounding can't produce NaN there.
 */
#include "engine/math/Vector.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"

namespace eng {

float Distance(Vec3 a, Vec3 b) { return Length(a - b); }
Vec3 Cross(Vec3 a, Vec3 b) { return glm::cross(a, b); }

Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }
Vec3 Lerp(Vec3 a, Vec3 b, float t) { return LerpUnclamped(a, b, Clamp01(t)); }

Vec3 SlerpUnclamped(Vec3 a, Vec3 b, float t) {
    const float la = Length(a);
    const float lb = Length(b);
    if (la <= k_NormalizeEpsilon || lb <= k_NormalizeEpsilon) return LerpUnclamped(a, b, t);
    const Vec3 ua = a / la;
    const Vec3 ub = b / lb;
    // Lengths blend on their own: from 2 to 4 at t = 0.5 the result is 3 long, whatever the angle.
    const float length = LerpUnclamped(la, lb, t);
    const float cosAngle = std::clamp(Dot(ua, ub), -1.0f, 1.0f);
    const float angle = std::acos(cosAngle);
    if (angle < 1e-5f) return Normalized(LerpUnclamped(ua, ub, t)) * length;
    Vec3 axis = Cross(ua, ub);
    // Parallel inputs have already returned, so a vanishing cross product here means the
    // directions are opposite.
    if (LengthSquared(axis) < 1e-12f) {
        // Opposite directions: any perpendicular axis serves.
        axis = Cross(ua, std::abs(ua.x) < 0.9f ? k_Right : k_Up);
    }
    axis = Normalized(axis);
    // Rodrigues' rotation of ua about the axis by t of the angle.
    const float turn = angle * t;
    const Vec3 rotated =
        ua * std::cos(turn) + Cross(axis, ua) * std::sin(turn) + axis * Dot(axis, ua) * (1.0f - std::cos(turn));
    return rotated * length;
}

Vec3 Slerp(Vec3 a, Vec3 b, float t) { return SlerpUnclamped(a, b, Clamp01(t)); }

Vec3 Project(Vec3 v, Vec3 onto) {
    const float lengthSq = LengthSquared(onto);
    if (lengthSq < 1e-12f) return k_Zero3;
    // Dividing by the squared length lets `onto` have any length: (3, 4, 0) onto (2, 0, 0) is 6 /
    // 4 times it, so (3, 0, 0). A near-zero `onto` gives zero, which makes ProjectOnPlane return v
    // unchanged.
    return onto * (Dot(v, onto) / lengthSq);
}

Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal) { return v - Project(v, planeNormal); }

float AngleBetween(Vec3 a, Vec3 b) {
    const float denominator = std::sqrt(LengthSquared(a) * LengthSquared(b));
    if (denominator < 1e-15f) return 0.0f;
    return std::acos(std::clamp(Dot(a, b) / denominator, -1.0f, 1.0f)) * k_RadToDeg;
}

float SignedAngle(Vec3 a, Vec3 b, Vec3 axis) {
    const float angle = AngleBetween(a, b);
    // The axis decides only the sign; the size is the full angle between a and b, not one measured
    // in the plane across the axis. Forward to right about up is +90, and exactly opposite vectors
    // give +180.
    return Dot(axis, Cross(a, b)) < 0.0f ? -angle : angle;
}

Vec3 ClampLength(Vec3 v, float maxLength) {
    const float lengthSq = LengthSquared(v);
    if (lengthSq > maxLength * maxLength && lengthSq > 0.0f) return v * (maxLength / std::sqrt(lengthSq));
    return v;
}

Vec3 MoveTowards(Vec3 current, Vec3 target, float maxStep) {
    const Vec3 delta = target - current;
    const float distance = Length(delta);
    // Returns the target itself, so repeated steps arrive exactly, and a zero distance never
    // reaches the division.
    if (distance <= maxStep || distance < 1e-12f) return target;
    return current + delta / distance * maxStep;
}

bool IsFinite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace eng
