#pragma once
// Where a player's items hang while holstered: on the hip, the back, or the shield's sling, from the
// frame of the pelvis turned by the torso's yaw; and how a knocked-down body's tilt carries them.
//
// Sources: HolsterPoses.cpp.

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/core/Enums.h"

namespace qm {

struct HolsterPlace {
    eng::Vec3 position{0.0f};
    eng::Quat rotation = eng::Quat::Identity();
};

class HolsterPoses {
public:
    // The holster of an item in `slot` for a body whose pelvis is at `pelvis`, facing `yawDegrees`.
    static HolsterPlace Standing(eng::Vec3 pelvis, float yawDegrees, bool shield, HolsterStyle style, bool ranged,
                                 LoadoutSlot slot);
    // The same place carried by a knock-down tilt about `pivot`.
    static HolsterPlace Tilted(const HolsterPlace& standing, eng::Vec3 pivot, const eng::Quat& turn, eng::Vec3 lift);
};

}  // namespace qm
