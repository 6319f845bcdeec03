#pragma once
// Where the in-headset capture offers its functions to the rest of the program. Nothing else
// depends on the capture being built or running: an empty slot answers a fixed default.

#include <functional>
#include <string>
#include <string_view>

namespace qm {

class CaptureHook {
public:
    using ToggleFn = std::function<void()>;
    using ShownFn = std::function<bool()>;
    using StatusFn = std::function<std::string()>;
    using DebugFn = std::function<std::string(std::string_view command)>;

    static constexpr std::string_view k_NoCaptureStatus = "Not part of this build.";
    static constexpr std::string_view k_NoCameraAnswer = "no camera in this build";

    // Fills the toggle, shown and status slots, replacing what was there.
    static void Register(ToggleFn toggle, ShownFn shown, StatusFn status);
    static void RegisterDebug(DebugFn debug);
    // Empties all four slots.
    static void Clear();

    // True once a toggle is registered.
    static bool Available();
    // Shows or hides the capture tablet; nothing when no toggle is registered.
    static void Toggle();
    static bool Shown();
    static std::string Status();
    static std::string DebugCommand(std::string_view command);

private:
    static ToggleFn s_Toggle;
    static ShownFn s_Shown;
    static StatusFn s_Status;
    static DebugFn s_Debug;
};

}  // namespace qm
