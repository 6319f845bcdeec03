/*
 * Builds each blade point in the item's frame, then turns and shifts it by the pose; the effective
 * mass goes the other way, from world into item frame.
 */
#include "game/combat/BladeModel.h"

#include <algorithm>

#include "game/config/SwordDefinition.h"

namespace qm {

namespace {
constexpr float k_MinMass = 0.01f;     // kg; an item authored without mass still answers finitely
constexpr float k_MinInertia = 1e-5f;  // kg·m²; the same for its moments
}  // namespace

eng::Vec3 BladeModel::PointAt(eng::Vec3 pos, const eng::Quat& rot, const SwordDefinition& d, float fraction) {
    // The offset's y goes to item z, as item y runs along the blade: start 0.1, length 0.8 and
    // fraction 0.5 give y = 0.5.
    const eng::Vec3 local(d.bladeOffset.x, d.bladeStartY + fraction * d.bladeLength, d.bladeOffset.y);
    return pos + rot * local;
}

eng::Vec3 BladeModel::Base(eng::Vec3 pos, const eng::Quat& rot, const SwordDefinition& d) {
    return PointAt(pos, rot, d, 0.0f);
}

eng::Vec3 BladeModel::Tip(eng::Vec3 pos, const eng::Quat& rot, const SwordDefinition& d) {
    return PointAt(pos, rot, d, 1.0f);
}

eng::Vec3 BladeModel::BlockBase(eng::Vec3 pos, const eng::Quat& rot, const SwordDefinition& d) {
    return pos + rot * eng::Vec3(0.0f, std::min(d.blockStartY, d.bladeStartY), 0.0f);
}

eng::Vec3 BladeModel::Com(eng::Vec3 pos, const eng::Quat& rot, const SwordDefinition& d) {
    return pos + rot * d.centerOfMass;
}

float BladeModel::EffectiveMass(const eng::Quat& rot, eng::Vec3 comWorld, eng::Vec3 point, eng::Vec3 dir,
                                const SwordDefinition& d) {
    // The moments are diagonal only in the item's frame, so lever arm and direction are turned
    // into it first.
    const eng::Quat inv = eng::Inverse(rot);
    const eng::Vec3 r = inv * (point - comWorld);
    const eng::Vec3 u = inv * dir;
    const eng::Vec3 c = eng::Cross(r, u);
    const float m = std::max(d.mass, k_MinMass);
    const float ix = std::max(d.inertiaTensor.x, k_MinInertia);
    const float iy = std::max(d.inertiaTensor.y, k_MinInertia);
    const float iz = std::max(d.inertiaTensor.z, k_MinInertia);
    // The 1/m term holds for a unit `dir`. With 1 kg, a moment of 0.1 and a square push 0.5 m out,
    // 1 / (1 + 0.25 / 0.1) gives about 0.29 kg.
    return 1.0f / (1.0f / m + c.x * c.x / ix + c.y * c.y / iy + c.z * c.z / iz);
}

}  // namespace qm
