/*
 * Owns the current device and turns its raw readings into press states once a frame. OnFrameStart
 * polls the device first and then samples it, so State() gives what the last Sample stored.
 * Stick() instead asks the device at the moment of the call.
 */
#include "engine/tracking/TrackingSystem.h"

#include <utility>

#include "engine/math/Scalar.h"
#include "engine/scene/Application.h"

namespace eng {

TrackingSystem::TrackingSystem(std::unique_ptr<TrackingDevice> device) : m_Device(std::move(device)) {}

TrackingSystem& TrackingSystem::Install(std::unique_ptr<TrackingDevice> device) {
    if (TrackingSystem* installed = Instance()) {
        installed->SetDevice(std::move(device));
        return *installed;
    }
    return static_cast<TrackingSystem&>(Application::AddSystem(std::make_unique<TrackingSystem>(std::move(device))));
}

TrackingSystem* TrackingSystem::Instance() { return Application::FindSystem<TrackingSystem>(); }

TrackingDevice* TrackingSystem::CurrentDevice() {
    const TrackingSystem* system = Instance();
    return system ? system->Device() : nullptr;
}

void TrackingSystem::SetDevice(std::unique_ptr<TrackingDevice> device) {
    m_Device = std::move(device);
    // A new device starts from rest: a key already down is not a fresh press on it.
    m_States.fill(ControlState{});
}

// An index past the table, such as Count, gets a shared resting state, so the reference stays
// valid.
const ControlState& TrackingSystem::State(InputControl control) const {
    static const ControlState k_None{};
    const auto index = static_cast<size_t>(control);
    return index < m_States.size() ? m_States[index] : k_None;
}

Vec2 TrackingSystem::Stick(Handedness hand) const {
    if (!m_Device || !m_Device->Running()) return Vec2(0.0f);
    const Vec2 raw = m_Device->Stick(hand);
    // This comes before the clamp, which cannot be relied on to bring a NaN into range.
    if (!IsFinite(raw.x) || !IsFinite(raw.y)) return Vec2(0.0f);
    return {Clamp(raw.x, -1.0f, 1.0f), Clamp(raw.y, -1.0f, 1.0f)};
}

void TrackingSystem::OnFrameStart() {
    if (m_Device) m_Device->Poll();
    Sample();
}

// Each call counts as a frame: a second one in the same frame finds the control already pressed
// and clears pressedThisFrame.
void TrackingSystem::Sample() {
    for (size_t i = 0; i < m_States.size(); ++i) {
        // Without a device this default stays inactive, which releases every control.
        ControlReading reading;
        if (m_Device) reading = m_Device->Read(static_cast<InputControl>(i));
        // A device may hand over anything; a value that is not a number reads as released.
        const float value = IsFinite(reading.value) ? reading.value : 0.0f;
        ControlState& state = m_States[i];
        const bool pressed = reading.active && value >= k_PressPoint;
        // Compares with the previous sample, so it must precede the next line. Values 0.3, 0.6,
        // 0.7 give pressedThisFrame false, true, false.
        state.pressedThisFrame = pressed && !state.pressed;
        state.pressed = pressed;
        state.active = reading.active;
        state.value = reading.active ? value : 0.0f;
    }
}

}  // namespace eng
