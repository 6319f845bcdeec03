#include "engine/tracking/TrackedPoseDriver.h"

#include "engine/scene/GameObject.h"
#include "engine/tracking/TrackingSystem.h"

namespace eng {

void TrackedPoseDriver::Apply() {
    const TrackingDevice* device = TrackingSystem::CurrentDevice();
    if (!device || !device->Running()) return;
    const TrackedPose pose = device->Pose(m_Node);
    if (!pose.tracked) return;
    // A runtime that loses its fix may hand over garbage; the last good pose is the better guess.
    if (!IsFinite(pose.position) || !IsFinite(pose.rotation)) return;
    Transform& transform = GetTransform();
    if (pose.state & k_PositionTracked) transform.SetLocalPosition(pose.position);
    if (pose.state & k_RotationTracked) transform.SetLocalRotation(Normalized(pose.rotation));
}

}  // namespace eng
