#pragma once
// The stand-in for a headset on a desktop: a head standing at eye height and two hands resting in
// front of the chest, always tracked, with the controls bound to keys:
//   W A S D   move (left stick)          Q E   snap turn left and right (right stick)
//   Z X       left grip and trigger      C V   right grip and trigger
//   1 2       left primary and secondary 3 4   right primary and secondary
//   Tab       menu                       B     left stick click
// It has no haptics.

#include <string_view>

#include "engine/tracking/TrackingDevice.h"

namespace eng {

class DesktopDevice final : public TrackingDevice {
public:
    static constexpr float k_EyeHeight = 1.65f;  // m above the floor
    // Where a resting hand lies from the floor below the head: beside the body, forward of the chest.
    static constexpr Vec3 k_RestingRightHand{0.22f, 1.05f, 0.3f};  // m, play space; left mirrors x

    std::string_view Name() const override { return "desktop"; }
    bool Running() const override { return true; }
    TrackedPose Pose(TrackedNode node) const override;
    Vec2 Stick(Handedness hand) const override;
    bool SupportsHaptics(Handedness) const override { return false; }
    bool SendHaptic(Handedness, float, float) override { return false; }

protected:
    ControlReading ReadButton(InputControl control) const override;
};

}  // namespace eng
