#include "game/core/Geometry.h"
#include "game/server/rulings/CombatRecords.h"

namespace qm {

eng::Vec3 CombatRecords::SlidingGripPosition(eng::Vec3 position, const eng::Quat& rotation, float slideMin,
                                             float slideMax, eng::Vec3 hand) {
    // A sender may put any four numbers on the wire; an unnormalised rotation would stretch the
    // segment and let a hand far off the haft pass. Every rotation the blade check goes on to accept
    // is turned to unit length here by the same rule, so none of them can leave the check blind; the
    // ones this refuses are refused there as well.
    eng::Quat unit = rotation;
    if (!Geometry::TryNormalize(unit)) return position;
    const eng::Vec3 a = position + unit * eng::Vec3(0.0f, slideMin, 0.0f);
    const eng::Vec3 b = position + unit * eng::Vec3(0.0f, slideMax, 0.0f);
    const eng::Vec3 nearest = Geometry::ClosestPointOnSegment(hand, a, b);
    return position + (hand - nearest);
}

eng::Vec3 CombatRecords::ThrowVelocity(bool hasPrevious, eng::Vec3 previous, double previousTime, eng::Vec3 com,
                                       double time, bool teleported) {
    if (!hasPrevious) return eng::Vec3(0.0f);
    const float dt = static_cast<float>(time - previousTime);
    if (!(dt > combat_limits::k_MinFlightStep && dt < combat_limits::k_MaxFlightStep)) return eng::Vec3(0.0f);
    if (teleported) return eng::Vec3(0.0f);
    return (com - previous) / dt;
}

}  // namespace qm
