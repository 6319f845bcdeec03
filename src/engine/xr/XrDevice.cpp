/*
 * Forwards each question to the shared headset and passes its recentre on to this device's own
 * listeners. With a null headset it answers as a device at rest: not running, untracked, no input.
 */
#include "engine/xr/XrDevice.h"

#include "engine/xr/XrHeadset.h"

namespace eng {

XrDevice::XrDevice(std::shared_ptr<xr::Headset> headset) : m_Headset(std::move(headset)) {
    // The callback captures this, so the subscription is kept as a member.
    if (m_Headset) m_OriginMoved = m_Headset->originMoved.Subscribe([this] { originMoved.Raise(); });
}

XrDevice::~XrDevice() = default;

// Focus decides input here, while DisplayActive asks only whether the headset runs.
bool XrDevice::Running() const { return m_Headset && m_Headset->Focused(); }

bool XrDevice::DisplayActive() const { return m_Headset && m_Headset->Running(); }

TrackedPose XrDevice::Pose(TrackedNode node) const { return m_Headset ? m_Headset->Pose(node) : TrackedPose{}; }

Vec2 XrDevice::Stick(Handedness hand) const { return m_Headset ? m_Headset->Stick(hand) : Vec2(0.0f); }

bool XrDevice::SupportsHaptics(Handedness hand) const { return m_Headset && m_Headset->CanVibrate(hand); }

bool XrDevice::SendHaptic(Handedness hand, float amplitude, float duration) {
    return m_Headset && m_Headset->Vibrate(hand, amplitude, duration);
}

ControlReading XrDevice::ReadButton(InputControl control) const {
    return m_Headset ? m_Headset->Read(control) : ControlReading{};
}

}  // namespace eng
