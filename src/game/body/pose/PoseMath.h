#pragma once
// The rotation helpers the body solver adds to the engine's: turns about axes and from directions that
// are already of unit length, skipping a normalisation that would change nothing. The engine's own
// vector and rotation functions are inline, and are used here under the same names.

#include <cmath>

#include "engine/math/Rotation.h"
#include "engine/math/Scalar.h"
#include "engine/math/Vector.h"

namespace qm::pose {

using eng::Dot;
using eng::FromToRotation;
using eng::Inverse;
using eng::Length;
using eng::LengthSquared;
using eng::LookRotation;
using eng::Normalized;

// A turn of `degrees` about a direction of length one exactly, such as a unit axis constant: its
// normalisation would leave it as it is.
inline eng::Quat AngleAxisUnit(float degrees, const eng::Vec3& unit) {
    const float half = degrees * eng::k_DegToRad * 0.5f;
    const float s = std::sin(half);
    return {unit.x * s, unit.y * s, unit.z * s, std::cos(half)};
}

// The shortest turn from the direction `a`, already normalised by the engine's Normalized and not
// zero, to `to`: FromToRotation without normalising `a` again.
inline eng::Quat FromToRotationUnit(const eng::Vec3& a, const eng::Vec3& to) {
    const eng::Vec3 b = Normalized(to);
    if (LengthSquared(b) == 0.0f) return eng::Quat::Identity();
    const float d = Dot(a, b);
    if (d > 0.999999f) return eng::Quat::Identity();
    if (d < -0.999999f) {
        // Opposite directions: a half turn about some axis across them.
        const eng::Vec3 axis = Normalized(glm::cross(a, std::abs(a.x) < 0.9f ? eng::k_Right : eng::k_Up));
        return {axis.x, axis.y, axis.z, 0.0f};
    }
    const eng::Vec3 c = glm::cross(a, b);
    return Normalized(eng::Quat(c.x, c.y, c.z, 1.0f + d));
}

}  // namespace qm::pose
