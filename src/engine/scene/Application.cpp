/*
 * Runs the program's life: start-up, frames paced by sleeping, and shutdown. Settings, hooks,
 * systems and the quit request sit in one static AppState that the methods share without locking,
 * so calls belong on one thread. Run calls StartUp, then StepFrame until Quit or a stop signal
 * ends the loop, then ShutDown; StepFrame refuses a frame outside that span. Quit only sets a
 * flag, so a frame under way is finished first.
 */
#include "engine/scene/Application.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <string>
#include <thread>

#include "engine/scene/FrameCost.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Signals.h"
#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"

namespace eng {
namespace {

constexpr int k_MaxVSyncCount = 4;            // refreshes per frame a display can be asked to wait
constexpr double k_LongestSleepSlice = 0.05;  // s; a stop signal is noticed within this while pacing
constexpr const char* k_BatchFlag = "-headless";

struct AppState {
    int targetFrameRate = -1;
    int vSyncCount = 1;
    bool runInBackground = false;
    std::vector<std::pair<StartupMoment, std::function<void()>>> hooks;
    std::function<void()> firstScene;
    std::vector<std::unique_ptr<EngineSystem>> systems;
    bool quitRequested = false;
    int exitCode = 0;
    bool running = false;
};

AppState& State() {
    static AppState state;
    return state;
}

const bool k_ResetRegistered = [] {
    RegisterProcessReset(&Application::Reset);
    return true;
}();

bool EqualsIgnoringCase(const std::string& a, std::string_view b) {
    // Sizes are compared first, which keeps std::equal within b. The casts are needed because
    // tolower is undefined for negative char values.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

void RunHooks(StartupMoment moment) {
    auto& hooks = State().hooks;
    // By index: a hook may add hooks for a later moment.
    for (size_t i = 0; i < hooks.size(); ++i) {
        if (hooks[i].first != moment) continue;
        // Copied, because a hook that adds another may reallocate the vector and destroy the
        // function being run. The size is read anew each turn, so a hook added for the current
        // moment runs in this pass too.
        const std::function<void()> hook = hooks[i].second;
        hook();
    }
}

template <class Call>
void ForEachSystem(Call call) {
    auto& systems = State().systems;
    // Growth of the vector moves the owning pointers, not the systems, so adding one during a pass
    // leaves the current system valid; the new one gets its call later in the same pass.
    for (size_t i = 0; i < systems.size(); ++i) call(*systems[i]);
}

void RunPhysicsSteps() {
    const int steps = Time::PhysicsStepsDue();
    FrameCost::Note("physics_steps", steps);
    for (int due = steps; due > 0; --due) {
        Time::BeginPhysicsStep();
        Scene::RunPhase(Phase::PhysicsStep);
        ForEachSystem([](EngineSystem& system) { system.OnPhysicsStep(); });
        Time::EndPhysicsStep();
    }
}

// Sleeps until the deadline in short slices, so that a stop request is not kept waiting.
void SleepUntil(std::chrono::steady_clock::time_point deadline) {
    // Converted to the clock's own ticks so that now + slice has the same type as deadline, as
    // std::min needs. With 120 ms left, the sleeps are about 50, 50 and 20 ms.
    const auto slice = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(k_LongestSleepSlice));
    while (StopSignalReceived() == 0) {
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline) return;
        std::this_thread::sleep_until(std::min(deadline, now + slice));
    }
}

}  // namespace

void Application::SetTargetFrameRate(int framesPerSecond) { State().targetFrameRate = framesPerSecond; }

int Application::TargetFrameRate() { return State().targetFrameRate; }

void Application::SetVSyncCount(int count) { State().vSyncCount = std::clamp(count, 0, k_MaxVSyncCount); }

int Application::VSyncCount() { return State().vSyncCount; }

void Application::SetRunInBackground(bool run) { State().runInBackground = run; }

bool Application::RunInBackground() { return State().runInBackground; }

bool Application::IsBatchMode() {
    const auto& arguments = ProcessArguments();
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const std::string& argument) { return EqualsIgnoringCase(argument, k_BatchFlag); });
}

void Application::AddStartupHook(StartupMoment moment, std::function<void()> hook) {
    // An empty function is dropped here, since calling one in RunHooks would throw.
    if (hook) State().hooks.emplace_back(moment, std::move(hook));
}

void Application::SetFirstScene(std::function<void()> build) { State().firstScene = std::move(build); }

EngineSystem& Application::AddSystem(std::unique_ptr<EngineSystem> system) {
    auto& systems = State().systems;
    systems.push_back(std::move(system));
    return *systems.back();
}

const std::vector<std::unique_ptr<EngineSystem>>& Application::Systems() { return State().systems; }

void Application::Quit(int exitCode) {
    AppState& state = State();
    // The first request decides the code; later ones find the loop already ending.
    if (state.quitRequested) return;
    state.quitRequested = true;
    state.exitCode = exitCode;
}

bool Application::QuitRequested() { return State().quitRequested; }

int Application::ExitCode() { return State().exitCode; }

bool Application::Running() { return State().running; }

void Application::StartUp() {
    AppState& state = State();
    if (state.running) {
        LogWarning("The application is already started");
        return;
    }
    RunHooks(StartupMoment::RegisterSubsystems);
    RunHooks(StartupMoment::BeforeSceneLoad);
    // A copy, so that a SetFirstScene call made during the build cannot replace the function while
    // it runs.
    const std::function<void()> firstScene = state.firstScene;
    Scene::Load([&firstScene] {
        if (firstScene) firstScene();
    });
    RunHooks(StartupMoment::AfterSceneLoad);
    // Set last, so hooks and the scene builder still see Running() as false, and StepFrame refuses
    // a frame asked for from within them.
    state.running = true;
}

void Application::StepFrame(double realDelta) {
    if (!State().running) {
        LogError("A frame was asked for before start-up; ignored");
        return;
    }
    Time::BeginFrame(realDelta);
    ForEachSystem([](EngineSystem& system) { system.OnFrameStart(); });
    Scene::StartPending();
    RunPhysicsSteps();
    Scene::RunPhase(Phase::Frame);
    Routines::ResumeDue();
    Scene::RunPhase(Phase::LateFrame);
    ForEachSystem([](EngineSystem& system) { system.OnLateFrame(); });
    Scene::RunPhase(Phase::EndOfFrame);
    ForEachSystem([](EngineSystem& system) { system.OnEndOfFrame(); });
    Scene::FlushDestroyed();
}

void Application::ShutDown() {
    AppState& state = State();
    Scene::UnloadAll();
    // Iterators are held across these calls, so OnShutdown must not add a system. None is freed
    // until all have been shut down, so one may still use another here.
    for (auto it = state.systems.rbegin(); it != state.systems.rend(); ++it) (*it)->OnShutdown();
    state.systems.clear();
    state.running = false;
    FrameCost::Stop();
}

int Application::Run() {
    using Clock = std::chrono::steady_clock;
    StartUp();
    // Taken after StartUp, so that loading time is not counted in the first frame's delta.
    Clock::time_point last = Clock::now();
    Clock::time_point deadline = last;
    while (!QuitRequested()) {
        if (const int signal = StopSignalReceived()) {
            LogInfo("Stop requested by signal {}", signal);
            Quit(0);
            break;
        }
        const Clock::time_point frameStart = Clock::now();
        FrameCost::BeginFrame();
        StepFrame(std::chrono::duration<double>(frameStart - last).count());
        FrameCost::EndFrame();
        last = frameStart;
        const int rate = TargetFrameRate();
        if (rate > 0) {
            const auto period = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
            // Deadlines advance by whole periods, so small delays are made up. At 50 frames per
            // second, a deadline of 100 ms becomes 120: at 130 ms it stands, the sleep returns at
            // once and the next is 140; at 150 ms it is more than one 20 ms period late and moves
            // to 150.
            deadline += period;
            // After a long frame, pace from now rather than rush to catch up.
            if (deadline < Clock::now() - period) deadline = Clock::now();
            SleepUntil(deadline);
        }
    }
    ShutDown();
    return ExitCode();
}

void Application::Reset() {
    AppState& state = State();
    state = AppState{};
    // A stop signal left over from before would end the next Run ahead of its first frame.
    ResetStopSignal();
}

}  // namespace eng
