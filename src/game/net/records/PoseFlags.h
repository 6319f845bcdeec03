#pragma once
// Tracking, trust and holding state of a sampled player pose. Bit 7 is unused.

#include <cstdint>

#include "engine/system/Flags.h"

namespace qm {

enum class PoseFlags : uint8_t {
    None = 0,
    HeadTracked = 1,
    LeftTracked = 2,  // the controller was tracked when the pose was taken
    RightTracked = 4,
    LeftTrusted = 8,  // the hand's tracking filter counted the hand as trustworthy
    RightTrusted = 16,
    LeftHolding = 32,  // an item, a gore piece, a grappled player or a prop
    RightHolding = 64,
};
QM_FLAG_ENUM(PoseFlags);

// Held, lodging and flight state of a sampled held item.
enum class BladeFlags : uint8_t {
    None = 0,
    Held = 1,
    HeldLeft = 2,    // the holding hand is the left one; only together with Held
    Trusted = 4,     // the holding hand's tracking is trusted
    Teleported = 8,  // the item jumped to its hand: the step from the previous sample is no motion
    Holstered = 16,  // not held, resting in its holster
    Lodged = 32,     // stuck in a body or a shield; the lodge fields are valid
    Ripped = 64,     // ripped out of a body within the last 0.2 s
    Thrown = 128,    // not held, flying after a throw
};
QM_FLAG_ENUM(BladeFlags);

}  // namespace qm
