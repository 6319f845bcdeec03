#pragma once
// The application and its frame loop. main fills the start-up hooks and the first scene, then calls
// Run, which starts up in a fixed order, runs frames until asked to stop and shuts down in order.
// Tests drive the same loop on a simulated clock: StartUp, StepFrame with a chosen real delta, and
// ShutDown, with no sleeping.

#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/EngineSystem.h"

namespace eng {

// The moments of start-up at which the program's hooks run, in this order; the first scene loads
// between BeforeSceneLoad and AfterSceneLoad, and the scene starts (start callbacks, then the first
// frame) after AfterSceneLoad.
enum class StartupMoment { RegisterSubsystems, BeforeSceneLoad, AfterSceneLoad };

class Application {
public:
    // Frames per second the loop sleeps to; 0 or less runs as fast as it can.
    static void SetTargetFrameRate(int framesPerSecond);
    static int TargetFrameRate();
    // Vertical synchronisation, in display refreshes per frame (0 off, up to 4); the display reads it.
    static void SetVSyncCount(int count);
    static int VSyncCount();
    // Keep running at full rate while the window lacks focus; the window reads it.
    static void SetRunInBackground(bool run);
    static bool RunInBackground();
    // Started with "-headless": no graphics and no sound device.
    static bool IsBatchMode();

    static void AddStartupHook(StartupMoment moment, std::function<void()> hook);
    // Builds the objects of the first scene. Without one the first scene is empty.
    static void SetFirstScene(std::function<void()> build);
    // Systems are driven in the order they were added and shut down in reverse.
    static EngineSystem& AddSystem(std::unique_ptr<EngineSystem> system);
    template <class T>
    static T* FindSystem() {
        for (const auto& system : Systems()) {
            if (T* found = dynamic_cast<T*>(system.get())) return found;
        }
        return nullptr;
    }

    // Ends the loop after the current frame; the process then exits with the code.
    static void Quit(int exitCode);
    static bool QuitRequested();
    static int ExitCode();

    // The whole life: start-up, frames on the real clock until a quit or a stop signal, shutdown.
    // The program installs the stop signals (InstallStopSignals) before it calls this.
    static int Run();

    // The loop's parts, for tests on a simulated clock.
    static void StartUp();
    // One frame: the clocks advance by `realDelta` (s); systems' frame start; start callbacks; each
    // physics step that is due (components, then systems); the frame; routines whose wait is over;
    // late frame and end of frame (components, then systems each); then destruction.
    static void StepFrame(double realDelta);
    static void ShutDown();
    static bool Running();

    // Back to a fresh process: no hooks, systems or scene, default settings. For tests.
    static void Reset();

private:
    static const std::vector<std::unique_ptr<EngineSystem>>& Systems();
};

}  // namespace eng
