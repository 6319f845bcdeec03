/*
 * Decides when two projectile records count as the same, and hashes them to agree with that:
 * positions, velocities and the stuck rotation may differ slightly, the remaining fields not at
 * all.
 */
#include "game/net/records/ProjectileState.h"

#include "game/net/records/RecordHash.h"

namespace qm {

namespace {

constexpr float k_SamePlaceSquared = 1e-10f;  // m^2
constexpr float k_SameTurnDot = 0.999999f;

}  // namespace

bool ProjectileState::Equals(const ProjectileState& o) const {
    // The squared limit is a length of 1e-5. The stuck fields count in every phase, so flying
    // states differing only there are unequal.
    return eng::LengthSquared(origin - o.origin) <= k_SamePlaceSquared &&
           eng::LengthSquared(velocity - o.velocity) <= k_SamePlaceSquared && launchTime == o.launchTime &&
           shooterObjectId == o.shooterObjectId && shotId == o.shotId && phase == o.phase && target == o.target &&
           bone == o.bone && eng::LengthSquared(stuckPos - o.stuckPos) <= k_SamePlaceSquared &&
           eng::Dot(stuckRot, o.stuckRot) > k_SameTurnDot;
}

// Only the fields compared exactly: two states equal within the tolerances hash alike.
size_t ProjectileState::Hash() const {
    return RecordHash()
        .Add(launchTime)
        .Add(shooterObjectId)
        .Add(shotId)
        .Add(static_cast<uint8_t>(phase))
        .Add(target)
        .Add(bone)
        .Value();
}

}  // namespace qm
