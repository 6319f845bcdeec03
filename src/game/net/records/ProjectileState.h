#pragma once
// One arrow or bolt as the server flies it: launched from `origin` with `velocity` at `launchTime`,
// then stuck in the world, a body or a shield. Every peer places the projectile from this record
// alone. 43 bytes on the wire while flying; the stuck fields follow only for the other phases (a
// reader of a flying state keeps the stuck fields it held).

#include <cstddef>
#include <cstdint>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"

namespace qm {

enum class ProjectilePhase : uint8_t { Flying = 0, InWorld = 1, InBody = 2, InShield = 3 };

struct ProjectileState {
    static constexpr size_t k_FlyingWireSize = 43;  // bytes
    static constexpr size_t k_StuckWireSize = 80;   // bytes

    eng::Vec3 origin;         // the arrow's tip at launch, world
    eng::Vec3 velocity;       // m/s at launch
    double launchTime = 0.0;  // server time, s
    uint64_t shooterObjectId = 0;
    uint16_t shotId = 0;  // the shooter's shot counter; pairs the predicted arrow with this one
    ProjectilePhase phase = ProjectilePhase::Flying;
    uint64_t target = 0;  // object id of the body or shield stuck in
    uint8_t bone = 0;     // the Bone of a body stuck in
    eng::Vec3 stuckPos;   // world for InWorld, else in the anchor's frame
    eng::Quat stuckRot;   // likewise

    bool Stuck() const { return phase != ProjectilePhase::Flying; }

    // Positions within 1e-10 m^2, rotations with a dot above 0.999999, the rest exactly.
    // Sources: ProjectileState.cpp.
    bool Equals(const ProjectileState& o) const;
    bool operator==(const ProjectileState& o) const { return Equals(o); }
    size_t Hash() const;

    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        stream(origin, velocity, launchTime, shooterObjectId, shotId, phase);
        if (phase != ProjectilePhase::Flying) stream(target, bone, stuckPos, stuckRot);
    }
};

}  // namespace qm
