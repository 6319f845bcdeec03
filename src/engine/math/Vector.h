#pragma once
// Vectors of the engine: glm types, zero when freshly made. World space is left-handed with y up,
// x right and z forward.

#include <cmath>

#include <glm/glm.hpp>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;
using IVec2 = glm::ivec2;

inline constexpr Vec3 k_Right{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 k_Up{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 k_Forward{0.0f, 0.0f, 1.0f};
inline constexpr Vec3 k_Zero3{0.0f, 0.0f, 0.0f};
inline constexpr Vec3 k_One3{1.0f, 1.0f, 1.0f};

// A vector this short has no direction: normalising it gives zero.
inline constexpr float k_NormalizeEpsilon = 1e-5f;

// The smallest of these are defined here so that they inline: the server solves hundreds of bodies
// a frame from them.
inline float Length(Vec3 v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }
inline float LengthSquared(Vec3 v) { return v.x * v.x + v.y * v.y + v.z * v.z; }
float Distance(Vec3 a, Vec3 b);
inline float Dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
Vec3 Cross(Vec3 a, Vec3 b);
// Unit vector along v, or zero when |v| <= 1e-5.
inline Vec3 Normalized(Vec3 v) {
    const float length = Length(v);
    return length > k_NormalizeEpsilon ? v / length : k_Zero3;
}
Vec3 Lerp(Vec3 a, Vec3 b, float t);  // t clamped to 0..1
Vec3 LerpUnclamped(Vec3 a, Vec3 b, float t);
// Spherical interpolation of directions: the angle and the length are interpolated separately.
Vec3 Slerp(Vec3 a, Vec3 b, float t);  // t clamped to 0..1
Vec3 SlerpUnclamped(Vec3 a, Vec3 b, float t);
Vec3 Project(Vec3 v, Vec3 onto);
Vec3 ProjectOnPlane(Vec3 v, Vec3 planeNormal);
// Unsigned angle between two directions in degrees; 0 when either is too short.
float AngleBetween(Vec3 a, Vec3 b);
// Angle from a to b about axis in degrees, positive when turning a toward b follows the axis.
float SignedAngle(Vec3 a, Vec3 b, Vec3 axis);
Vec3 ClampLength(Vec3 v, float maxLength);
Vec3 MoveTowards(Vec3 current, Vec3 target, float maxStep);
bool IsFinite(Vec3 v);

}  // namespace eng
