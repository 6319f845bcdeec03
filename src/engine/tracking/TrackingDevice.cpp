/*
 * Decides where a control's reading comes from. A stopped device reads as inactive throughout;
 * otherwise the tracked and tracking-state controls are computed from Pose(), and the remaining
 * ones go to the derived class's ReadButton.
 */
#include "engine/tracking/TrackingDevice.h"

namespace eng {
namespace {

struct PoseControl {
    TrackedNode node;
    bool isState;
};

// Which node a tracked-flag or tracking-state control reports; nothing for the other controls.
bool PoseControlOf(InputControl control, PoseControl& out) {
    switch (control) {
        case InputControl::HeadTracked:
            out = {TrackedNode::Head, false};
            return true;
        case InputControl::HeadTrackingState:
            out = {TrackedNode::Head, true};
            return true;
        case InputControl::LeftTracked:
            out = {TrackedNode::LeftHand, false};
            return true;
        case InputControl::LeftTrackingState:
            out = {TrackedNode::LeftHand, true};
            return true;
        case InputControl::RightTracked:
            out = {TrackedNode::RightHand, false};
            return true;
        case InputControl::RightTrackingState:
            out = {TrackedNode::RightHand, true};
            return true;
        default:
            return false;
    }
}

}  // namespace

// An untracked node still gives an active control, with value 0.
ControlReading TrackingDevice::Read(InputControl control) const {
    if (!Running()) return {};
    PoseControl pose{};
    if (!PoseControlOf(control, pose)) return ReadButton(control);
    const TrackedPose p = Pose(pose.node);
    // The bit set travels as a plain number: position and rotation together read 3.0, rotation
    // alone 2.0.
    if (pose.isState) return {true, static_cast<float>(p.state)};
    return {true, p.tracked ? 1.0f : 0.0f};
}

}  // namespace eng
