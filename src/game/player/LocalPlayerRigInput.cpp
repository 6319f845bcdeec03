// The rig's buttons: reading actions, the tracking test and the frame's input events.

#include "engine/math/Scalar.h"
#include "engine/render/Keyboard.h"
#include "game/player/LocalPlayerRig.h"

namespace qm {
namespace {

constexpr float k_TrackedPoint = 0.5f;  // a tracked flag at or above this reads as tracked
constexpr int k_PoseBits = 3;           // the position (1) and rotation (2) bits of a tracking state

bool Counts(const ActionRef& action) { return action.has_value() && action->HasActiveControl(); }

}  // namespace

bool LocalPlayerRig::Pressed(const ActionRef& action) { return action.has_value() && action->WasPressedThisFrame(); }

bool LocalPlayerRig::IsHeld(const ActionRef& action) { return action.has_value() && action->IsPressed(); }

float LocalPlayerRig::Read(const ActionRef& action) {
    return action.has_value() ? eng::Clamp01(action->ReadValue()) : 0.0f;
}

// Every action that the device offers must agree; a device that offers neither is not tracked.
bool LocalPlayerRig::IsTracked(const ActionRef& trackedRef, const ActionRef& stateRef) {
    const bool flagCounts = Counts(trackedRef);
    const bool stateCounts = Counts(stateRef);
    if (!flagCounts && !stateCounts) return false;
    if (flagCounts && !(trackedRef->ReadValue() >= k_TrackedPoint)) return false;
    if (stateCounts) {
        const int state = static_cast<int>(stateRef->ReadValue());
        if ((state & k_PoseBits) == 0) return false;
    }
    return true;
}

void LocalPlayerRig::Hold(bool down, float& timer, bool& fired, float needed, float dt, eng::Event<>& evt) {
    if (!down) {
        timer = 0.0f;
        fired = false;
        return;
    }
    timer += dt;
    if (timer >= needed && !fired) {
        fired = true;
        evt.Raise();
    }
}

void LocalPlayerRig::PollInput(float dt) {
    if (Pressed(leftPrimary) && m_ControlsEnabled) RecallPressed.Raise(Hand::Left);
    if (Pressed(rightPrimary) && m_ControlsEnabled) RecallPressed.Raise(Hand::Right);
    if (Pressed(menu)) MenuPressed.Raise();
    Hold(IsHeld(leftSecondary) || IsHeld(rightSecondary), m_DebugHold, m_DebugFired, k_DebugHoldTime, dt, DebugToggled);
    if (Pressed(leftStickClick)) DebugToggled.Raise();
    if (eng::Keyboard::Present()) {
        if (eng::Keyboard::WasPressedThisFrame(eng::Key::F1)) DebugToggled.Raise();
        if (eng::Keyboard::WasPressedThisFrame(eng::Key::K)) SuicideRequested.Raise();
    }
}

}  // namespace qm
