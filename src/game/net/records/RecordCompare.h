#pragma once
// Comparisons shared by the replicated records' equalities. The replication layer sends a value only
// when it differs from the last one by these, so they decide what counts as a change.

#include <cmath>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"

namespace qm::records {

// Positions closer than about 1e-5 m are the same position; a NaN component never is.
inline constexpr float k_SamePositionSquared = 1e-10f;  // m^2
// Rotations whose quaternions' dot product exceeds this are the same; q and -q are not.
inline constexpr float k_SameRotationDot = 0.999999f;

inline bool SamePosition(eng::Vec3 a, eng::Vec3 b) { return eng::LengthSquared(a - b) < k_SamePositionSquared; }

inline bool SameRotation(const eng::Quat& a, const eng::Quat& b) { return eng::Dot(a, b) > k_SameRotationDot; }

// Equal by value, two NaNs counting as equal.
template <class F>
bool SameValue(F a, F b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

}  // namespace qm::records
