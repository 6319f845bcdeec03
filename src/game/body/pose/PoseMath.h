#pragma once
// The vector and rotation functions the body solver leans on, defined here so they inline: the server
// solves a body for every rewound moment a blade is swept through, several hundred times a frame,
// and a call per dot product or normalisation was a good part of that. Each one does exactly the
// operations of its engine namesake in the same order, so a body solved with these is bit for bit
// the body the engine functions would give.

#include <cmath>

#include "engine/math/Rotation.h"
#include "engine/math/Scalar.h"
#include "engine/math/Vector.h"

namespace qm::pose {

constexpr float k_QuatEpsilon = 1e-5f;  // the engine's: below this |q| a quaternion has no direction

inline float LengthSquared(const eng::Vec3& v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
inline float Length(const eng::Vec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
inline float Dot(const eng::Vec3& a, const eng::Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

inline eng::Vec3 Normalized(const eng::Vec3& v) {
    const float length = Length(v);
    return length > eng::k_NormalizeEpsilon ? v / length : eng::k_Zero3;
}

inline eng::Quat Normalized(const eng::Quat& q) {
    const float length = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    if (!(length > k_QuatEpsilon)) return eng::Quat::Identity();
    return {q.x / length, q.y / length, q.z / length, q.w / length};
}

inline eng::Quat Inverse(const eng::Quat& q) {
    const float lengthSq = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (lengthSq <= 0.0f) return q;
    return {-q.x / lengthSq, -q.y / lengthSq, -q.z / lengthSq, q.w / lengthSq};
}

// A turn of `degrees` about a direction of length one exactly, such as a unit axis constant: its
// normalisation would leave it as it is.
inline eng::Quat AngleAxisUnit(float degrees, const eng::Vec3& unit) {
    const float half = degrees * eng::k_DegToRad * 0.5f;
    const float s = std::sin(half);
    return {unit.x * s, unit.y * s, unit.z * s, std::cos(half)};
}

inline eng::Quat LookRotation(const eng::Vec3& forward, const eng::Vec3& up) {
    const eng::Vec3 f = pose::Normalized(forward);
    if (LengthSquared(f) == 0.0f) return eng::Quat::Identity();
    eng::Vec3 right = glm::cross(up, f);
    if (LengthSquared(right) < 1e-10f) {
        right = glm::cross(std::abs(f.y) < 0.9f ? eng::k_Up : eng::k_Forward * (f.y > 0.0f ? -1.0f : 1.0f), f);
    }
    right = pose::Normalized(right);
    eng::Mat3 basis;
    basis[0] = right;
    basis[1] = glm::cross(f, right);
    basis[2] = f;
    return pose::Normalized(eng::Quat(glm::quat_cast(basis)));
}

// The shortest turn from the direction `a`, already normalised by the engine's Normalized and not
// zero, to `to`.
inline eng::Quat FromToRotationUnit(const eng::Vec3& a, const eng::Vec3& to) {
    const eng::Vec3 b = pose::Normalized(to);
    if (LengthSquared(b) == 0.0f) return eng::Quat::Identity();
    const float d = Dot(a, b);
    if (d > 0.999999f) return eng::Quat::Identity();
    if (d < -0.999999f) {
        // Opposite directions: a half turn about some axis across them.
        const eng::Vec3 axis = pose::Normalized(glm::cross(a, std::abs(a.x) < 0.9f ? eng::k_Right : eng::k_Up));
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    const eng::Vec3 c = glm::cross(a, b);
    return pose::Normalized(eng::Quat(c.x, c.y, c.z, 1.0f + d));
}

inline eng::Quat FromToRotation(const eng::Vec3& from, const eng::Vec3& to) {
    const eng::Vec3 a = pose::Normalized(from);
    if (LengthSquared(a) == 0.0f) return eng::Quat::Identity();
    return FromToRotationUnit(a, to);
}

}  // namespace qm::pose
