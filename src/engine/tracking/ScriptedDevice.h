#pragma once
// A device whose poses, controls and sticks are set by hand: tests drive the real rig with it, and
// a program without a headset can stand a figure up with it. It keeps every haptic pulse it takes.

#include <array>
#include <string_view>
#include <vector>

#include "engine/tracking/TrackingDevice.h"

namespace eng {

struct HapticPulse {
    Handedness hand = Handedness::None;
    float amplitude = 0.0f;
    float duration = 0.0f;  // s
};

class ScriptedDevice final : public TrackingDevice {
public:
    ScriptedDevice();

    std::string_view Name() const override { return "scripted"; }
    bool Running() const override { return m_Running; }
    void SetRunning(bool running) { m_Running = running; }

    TrackedPose Pose(TrackedNode node) const override;
    // Tracked with position and rotation bits, unless told otherwise.
    void SetPose(TrackedNode node, Vec3 position, const Quat& rotation, bool tracked = true);
    void SetPose(TrackedNode node, const TrackedPose& pose);

    Vec2 Stick(Handedness hand) const override;
    void SetStick(Handedness hand, Vec2 value);

    // A control that is offered (active) with this value; tracked and state controls follow poses.
    void SetControl(InputControl control, float value, bool active = true);
    void Press(InputControl control) { SetControl(control, 1.0f); }
    void Release(InputControl control) { SetControl(control, 0.0f); }

    bool SupportsHaptics(Handedness hand) const override;
    void SetHapticSupport(bool supported) { m_Haptics = supported; }
    bool SendHaptic(Handedness hand, float amplitude, float duration) override;
    const std::vector<HapticPulse>& Pulses() const { return m_Pulses; }
    void ClearPulses() { m_Pulses.clear(); }

    // As a recentre of the runtime.
    void MoveOrigin() { originMoved.Raise(); }

protected:
    ControlReading ReadButton(InputControl control) const override;

private:
    static size_t Slot(TrackedNode node) { return static_cast<size_t>(node); }

    bool m_Running = true;
    bool m_Haptics = true;
    std::array<TrackedPose, 3> m_Poses{};
    std::array<ControlReading, k_InputControlCount> m_Controls{};
    Vec2 m_LeftStick{0.0f};
    Vec2 m_RightStick{0.0f};
    std::vector<HapticPulse> m_Pulses;
};

}  // namespace eng
