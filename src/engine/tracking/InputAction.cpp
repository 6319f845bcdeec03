#include "engine/tracking/InputAction.h"

#include "engine/tracking/TrackingSystem.h"

namespace eng {
namespace {

const ControlState* StateOf(bool enabled, InputControl control) {
    if (!enabled) return nullptr;
    const TrackingSystem* system = TrackingSystem::Instance();
    return system ? &system->State(control) : nullptr;
}

}  // namespace

bool InputAction::HasActiveControl() const {
    const ControlState* state = StateOf(m_Enabled, m_Control);
    return state && state->active;
}

float InputAction::ReadValue() const {
    const ControlState* state = StateOf(m_Enabled, m_Control);
    return state ? state->value : 0.0f;
}

bool InputAction::IsPressed() const {
    const ControlState* state = StateOf(m_Enabled, m_Control);
    return state && state->pressed;
}

bool InputAction::WasPressedThisFrame() const {
    const ControlState* state = StateOf(m_Enabled, m_Control);
    return state && state->pressedThisFrame;
}

}  // namespace eng
