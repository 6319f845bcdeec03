#pragma once
// An action bound to one control of the current tracking device. A disabled action, or one with no
// device behind it, reads as released and 0.

#include "engine/tracking/TrackingTypes.h"

namespace eng {

class InputAction {
public:
    explicit InputAction(InputControl control) : m_Control(control) {}

    InputControl Control() const { return m_Control; }
    void Enable() { m_Enabled = true; }
    void Disable() { m_Enabled = false; }
    bool Enabled() const { return m_Enabled; }

    // The device offers the control now.
    bool HasActiveControl() const;
    float ReadValue() const;
    bool IsPressed() const;
    bool WasPressedThisFrame() const;

private:
    InputControl m_Control;
    bool m_Enabled = false;
};

}  // namespace eng
