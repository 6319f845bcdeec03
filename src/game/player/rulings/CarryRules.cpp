// Checks on carry and drop poses from other peers.

#include "game/player/rulings/CarryRules.h"

#include <cmath>

#include "game/net/records/Reports.h"

namespace qm {

namespace {

bool Finite(eng::Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Finite parts are not enough for a rotation: squares of huge values can overflow to infinity, and
// a length near zero gives no direction to normalise, so the squared length is tested as well.
bool CarryRules::PoseUsable(eng::Vec3 position, eng::Quat rotation) {
    if (!Finite(position)) return false;
    if (!std::isfinite(rotation.x) || !std::isfinite(rotation.y) || !std::isfinite(rotation.z) ||
        !std::isfinite(rotation.w)) {
        return false;
    }
    const float lengthSq =
        rotation.x * rotation.x + rotation.y * rotation.y + rotation.z * rotation.z + rotation.w * rotation.w;
    return std::isfinite(lengthSq) && lengthSq >= k_MinRotationLengthSq;
}

bool CarryRules::CarryUsable(const GoreCarry& carry) {
    // An enum can hold a value outside its named ones, so the hand is compared with both.
    if (carry.hand != Hand::Left && carry.hand != Hand::Right) return false;
    const eng::Vec3 p = carry.localPos;
    return PoseUsable(p, carry.localRot) && p.x * p.x + p.y * p.y + p.z * p.z <= k_MaxCarryOffset * k_MaxCarryOffset;
}

bool CarryRules::DropPlaceable(eng::Vec3 position, eng::Quat rotation, eng::Vec3 velocity, eng::Vec3 spin) {
    return PoseUsable(position, rotation) && Finite(velocity) && Finite(spin);
}

// Keeps the direction: (3, 4, 0) with a limit of 2 becomes (1.2, 1.6, 0). A zero vector returns
// early and never reaches the division, and so does one whose length is NaN, unchanged.
eng::Vec3 CarryRules::ClampLength(eng::Vec3 v, float limit) {
    const float lengthSq = v.x * v.x + v.y * v.y + v.z * v.z;
    if (!(lengthSq > limit * limit)) return v;
    return v * (limit / std::sqrt(lengthSq));
}

}  // namespace qm
