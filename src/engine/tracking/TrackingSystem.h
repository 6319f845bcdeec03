#pragma once
// The tracking in the frame loop: at the start of each frame it polls the device and takes each
// control's reading, with a press (value at least one half) and the frame it began, so that every
// reader in the frame sees the same input. One device at a time; replacing it keeps the system.

#include <array>
#include <memory>

#include "engine/scene/EngineSystem.h"
#include "engine/tracking/TrackingDevice.h"

namespace eng {

struct ControlState {
    bool active = false;
    float value = 0.0f;
    bool pressed = false;           // value >= k_PressPoint
    bool pressedThisFrame = false;  // pressed now, not at the frame before
};

class TrackingSystem final : public EngineSystem {
public:
    static constexpr float k_PressPoint = 0.5f;  // a control at or past this reads as pressed

    explicit TrackingSystem(std::unique_ptr<TrackingDevice> device);

    // Adds the system to the application with this device, or hands the device to the one there.
    static TrackingSystem& Install(std::unique_ptr<TrackingDevice> device);
    static TrackingSystem* Instance();
    // The installed system's device, or nullptr.
    static TrackingDevice* CurrentDevice();

    TrackingDevice* Device() const { return m_Device.get(); }
    void SetDevice(std::unique_ptr<TrackingDevice> device);

    const ControlState& State(InputControl control) const;
    // Zero for a device that is missing or not running.
    Vec2 Stick(Handedness hand) const;

    void OnFrameStart() override;
    // Takes the device's readings now, as the start of a frame does.
    void Sample();

private:
    std::unique_ptr<TrackingDevice> m_Device;
    std::array<ControlState, k_InputControlCount> m_States{};
};

}  // namespace eng
