#pragma once
// The plain records of tracking: the tracked places of the body, a pose with its tracking state,
// the controls a device offers and what one of them reads.

#include <cstdint>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"

namespace eng {

enum class TrackedNode : uint8_t { Head, LeftHand, RightHand };

enum class Handedness : uint8_t { None, Left, Right };

// Bits of a tracking state: which parts of the pose the device is sure of.
inline constexpr uint32_t k_PositionTracked = 1;
inline constexpr uint32_t k_RotationTracked = 2;

// A pose in play space (the tracked space's own frame, floor at y = 0).
struct TrackedPose {
    Vec3 position{0.0f};
    Quat rotation = Quat::Identity();
    bool tracked = false;
    uint32_t state = 0;  // k_PositionTracked | k_RotationTracked
};

// The sixteen controls a device offers to actions: per device a tracked flag (0 or 1) and a
// tracking-state bit set, the buttons, and the analogue grips and triggers (0..1).
enum class InputControl : uint8_t {
    HeadTracked,
    HeadTrackingState,
    LeftTracked,
    LeftTrackingState,
    RightTracked,
    RightTrackingState,
    LeftPrimary,
    RightPrimary,
    LeftSecondary,
    RightSecondary,
    Menu,
    LeftStickClick,
    LeftGrip,
    LeftTrigger,
    RightGrip,
    RightTrigger,
    Count
};

inline constexpr int k_InputControlCount = static_cast<int>(InputControl::Count);

// What one control reads now. A control is active while the device offers it (a controller that
// is switched off offers nothing).
struct ControlReading {
    bool active = false;
    float value = 0.0f;
};

}  // namespace eng
