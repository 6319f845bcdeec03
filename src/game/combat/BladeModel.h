#pragma once
// Where a held item's blade is. The server's sweeps and clash tests, the projectile tests and the
// held-item code on every peer all take their blade points from here, so that everyone agrees on
// where a blade is. Pure functions of the item's definition and pose (world position and rotation).
//
// Item frame: +y runs along the handle toward the tip, +z is the normal of the blade's flat.

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"

namespace qm {

struct SwordDefinition;

struct BladeModel {
    // World point of the blade line at a fraction of its length: 0 the blade's start, 1 its tip.
    // Fractions outside 0..1 run on along the same line.
    static eng::Vec3 PointAt(eng::Vec3 pos, const eng::Quat& rot, const SwordDefinition& d, float fraction);
    static eng::Vec3 Base(eng::Vec3 pos, const eng::Quat& rot, const SwordDefinition& d);
    static eng::Vec3 Tip(eng::Vec3 pos, const eng::Quat& rot, const SwordDefinition& d);
    // Where the blocking span begins: on the handle axis, at the lower of the block start and the
    // blade start, so a guard catches a blow on the ricasso too.
    static eng::Vec3 BlockBase(eng::Vec3 pos, const eng::Quat& rot, const SwordDefinition& d);
    static eng::Vec3 Com(eng::Vec3 pos, const eng::Quat& rot, const SwordDefinition& d);
    // The mass (kg) that a point of the free item presents to an impulse along `dir` (not
    // normalised), from its mass and diagonal inertia.
    static float EffectiveMass(const eng::Quat& rot, eng::Vec3 comWorld, eng::Vec3 point, eng::Vec3 dir,
                               const SwordDefinition& d);
};

}  // namespace qm
