#pragma once
// Rotations as unit quaternions. Unlike glm's own type a fresh Quat is all zero, and the
// four-number constructor takes x, y, z, w in the order they travel on the wire.
// A * B applied to a vector applies B first.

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
// +z along forward, +y along up made perpendicular to it. Stays finite for a zero forward
// (identity) and for an up parallel to forward (another up is chosen).
Quat LookRotation(Vec3 forward, Vec3 up = k_Up);
// Shortest-arc rotation from one direction to another; identity for a zero input, a half turn
// about some perpendicular axis for opposite inputs.
Quat FromToRotation(Vec3 from, Vec3 to);
Quat Inverse(const Quat& q);
Quat Normalized(const Quat& q);  // identity when |q| is too short to normalise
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
