#include "engine/tracking/ScriptedDevice.h"

namespace eng {

ScriptedDevice::ScriptedDevice() {
    // Every button is there and at rest, as on a pair of controllers that has just woken.
    for (ControlReading& control : m_Controls) control = {true, 0.0f};
}

TrackedPose ScriptedDevice::Pose(TrackedNode node) const {
    const size_t slot = Slot(node);
    return slot < m_Poses.size() ? m_Poses[slot] : TrackedPose{};
}

void ScriptedDevice::SetPose(TrackedNode node, Vec3 position, const Quat& rotation, bool tracked) {
    TrackedPose pose;
    pose.position = position;
    pose.rotation = rotation;
    pose.tracked = tracked;
    pose.state = tracked ? (k_PositionTracked | k_RotationTracked) : 0;
    SetPose(node, pose);
}

void ScriptedDevice::SetPose(TrackedNode node, const TrackedPose& pose) {
    const size_t slot = Slot(node);
    if (slot < m_Poses.size()) m_Poses[slot] = pose;
}

Vec2 ScriptedDevice::Stick(Handedness hand) const {
    if (hand == Handedness::Left) return m_LeftStick;
    if (hand == Handedness::Right) return m_RightStick;
    return Vec2(0.0f);
}

void ScriptedDevice::SetStick(Handedness hand, Vec2 value) {
    if (hand == Handedness::Left) m_LeftStick = value;
    if (hand == Handedness::Right) m_RightStick = value;
}

void ScriptedDevice::SetControl(InputControl control, float value, bool active) {
    const auto index = static_cast<size_t>(control);
    if (index < m_Controls.size()) m_Controls[index] = {active, value};
}

ControlReading ScriptedDevice::ReadButton(InputControl control) const {
    const auto index = static_cast<size_t>(control);
    return index < m_Controls.size() ? m_Controls[index] : ControlReading{};
}

bool ScriptedDevice::SupportsHaptics(Handedness hand) const {
    return m_Running && m_Haptics && hand != Handedness::None;
}

bool ScriptedDevice::SendHaptic(Handedness hand, float amplitude, float duration) {
    if (!SupportsHaptics(hand)) return false;
    m_Pulses.push_back({hand, amplitude, duration});
    return true;
}

}  // namespace eng
