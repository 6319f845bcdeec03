#pragma once
// Rotations as unit quaternions. Unlike glm's own type a fresh Quat is all zero, and the
// four-number constructor takes x, y, z, w in the order they travel on the wire.
// A * B applied to a vector applies B first.

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "engine/math/Vector.h"

namespace eng {

struct Quat : glm::quat {
    constexpr Quat() : glm::quat(0.0f, 0.0f, 0.0f, 0.0f) {}
    constexpr Quat(float x_, float y_, float z_, float w_) : glm::quat(w_, x_, y_, z_) {}
    constexpr Quat(const glm::quat& q) : glm::quat(q) {}  // NOLINT(google-explicit-constructor)

    static constexpr Quat Identity() { return Quat(0.0f, 0.0f, 0.0f, 1.0f); }
};

inline Vec3 operator*(const Quat& q, const Vec3& v) { return static_cast<const glm::quat&>(q) * v; }
inline Quat operator*(const Quat& a, const Quat& b) {
    return Quat(static_cast<const glm::quat&>(a) * static_cast<const glm::quat&>(b));
}

// Euler angles in degrees, applied about z first, then x, then y.
Quat Euler(Vec3 degrees);
Quat Euler(float x, float y, float z);
// The Euler angles of a rotation, each in 0..360.
Vec3 ToEuler(const Quat& q);
Quat AngleAxis(float degrees, Vec3 axis);
// Angle in degrees (0..180 after taking the shorter way) and unit axis of a rotation.
void ToAngleAxis(const Quat& q, float& degrees, Vec3& axis);
// The rotations below are defined here so that they inline, as the body solver needs them.
inline constexpr float k_QuatEpsilon = 1e-5f;  // below this |q| a quaternion has no direction

// Identity when |q| is too short to normalise.
inline Quat Normalized(const Quat& q) {
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(length > k_QuatEpsilon)) return Quat::Identity();
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

inline Quat Inverse(const Quat& q) {
    const float lengthSq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (lengthSq <= 0.0f) return q;
    return {-q.x / lengthSq, -q.y / lengthSq, -q.z / lengthSq, q.w / lengthSq};
}

// +z along forward, +y along up made perpendicular to it. Stays finite for a zero forward
// (identity) and for an up parallel to forward (another up is chosen).
inline Quat LookRotation(Vec3 forward, Vec3 up = k_Up) {
    const Vec3 f = Normalized(forward);
    if (LengthSquared(f) == 0.0f) return Quat::Identity();
    Vec3 right = glm::cross(up, f);
    if (LengthSquared(right) < 1e-10f) {
        // Up along forward: keep the turn about the forward axis the smallest one.
        right = glm::cross(std::abs(f.y) < 0.9f ? k_Up : k_Forward * (f.y > 0.0f ? -1.0f : 1.0f), f);
    }
    right = Normalized(right);
    Mat3 basis;
    basis[0] = right;
    basis[1] = glm::cross(f, right);
    basis[2] = f;
    return Normalized(Quat(glm::quat_cast(basis)));
}

// Shortest-arc rotation from one direction to another; identity for a zero input, a half turn
// about some perpendicular axis for opposite inputs.
inline Quat FromToRotation(Vec3 from, Vec3 to) {
    const Vec3 a = Normalized(from);
    const Vec3 b = Normalized(to);
    if (LengthSquared(a) == 0.0f || LengthSquared(b) == 0.0f) return Quat::Identity();
    const float d = Dot(a, b);
    if (d > 0.999999f) return Quat::Identity();
    if (d < -0.999999f) {
        const Vec3 axis = Normalized(glm::cross(a, std::abs(a.x) < 0.9f ? k_Right : k_Up));
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    const Vec3 c = glm::cross(a, b);
    return Normalized(Quat(c.x, c.y, c.z, 1.0f + d));
}
float Dot(const Quat& a, const Quat& b);
// Angle in degrees between two rotations.
float Angle(const Quat& a, const Quat& b);
// Spherical interpolation along the shorter arc.
Quat Slerp(const Quat& a, const Quat& b, float t);  // t clamped to 0..1
Quat SlerpUnclamped(const Quat& a, const Quat& b, float t);
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees);
bool IsFinite(const Quat& q);
// Component-wise equality.
bool Equal(const Quat& a, const Quat& b);

}  // namespace eng
