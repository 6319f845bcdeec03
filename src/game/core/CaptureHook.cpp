/*
 * Keeps four process-wide callbacks and forwards each call to its slot, answering a fixed default
 * while that slot is empty. Register and RegisterDebug fill separate slots, so registering the
 * first three again leaves the debug callback in place until Clear.
 */
#include "game/core/CaptureHook.h"

#include <utility>

namespace qm {

CaptureHook::ToggleFn CaptureHook::s_Toggle;
CaptureHook::ShownFn CaptureHook::s_Shown;
CaptureHook::StatusFn CaptureHook::s_Status;
CaptureHook::DebugFn CaptureHook::s_Debug;

void CaptureHook::Register(ToggleFn toggle, ShownFn shown, StatusFn status) {
    s_Toggle = std::move(toggle);
    s_Shown = std::move(shown);
    s_Status = std::move(status);
}

void CaptureHook::RegisterDebug(DebugFn debug) { s_Debug = std::move(debug); }

void CaptureHook::Clear() {
    s_Toggle = nullptr;
    s_Shown = nullptr;
    s_Status = nullptr;
    s_Debug = nullptr;
}

// Judged by the toggle slot alone, whatever the other three hold.
bool CaptureHook::Available() { return static_cast<bool>(s_Toggle); }

void CaptureHook::Toggle() {
    if (s_Toggle) s_Toggle();
}

bool CaptureHook::Shown() { return s_Shown ? s_Shown() : false; }

std::string CaptureHook::Status() { return s_Status ? s_Status() : std::string(k_NoCaptureStatus); }

std::string CaptureHook::DebugCommand(std::string_view command) {
    return s_Debug ? s_Debug(command) : std::string(k_NoCameraAnswer);
}

}  // namespace qm
