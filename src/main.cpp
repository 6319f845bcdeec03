// Start-up order, and nothing else.

#include <memory>

#include "content/FirstScene.h"
#include "engine/audio/AudioSystem.h"
#include "engine/gui/ImmediateGui.h"
#include "engine/render/RenderSystem.h"
#include "engine/replication/ReplicationSystem.h"
#include "engine/scene/Application.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Signals.h"
#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"
#include "engine/tracking/DesktopDevice.h"
#include "engine/tracking/TrackingSystem.h"
#include "engine/xr/XrRuntime.h"
#include "engine/xr/XrSystem.h"
#include "game/capture/CaptureCamera.h"
#include "game/core/startup/AppBootstrap.h"
#include "game/debugging/DebugShot.h"
#include "game/debugging/FirstFrameLog.h"
#include "game/debugging/FrameFigures.h"
#include "game/session/DedicatedServer.h"
#include "game/session/SmokeTest.h"

int main(int argc, char** argv) {
    eng::SetProcessArguments(argc, argv);
    eng::InstallStopSignals();
    eng::LogInfo("[Quillmarch] starting");

    using eng::Application;
    using eng::StartupMoment;
    Application::AddStartupHook(StartupMoment::RegisterSubsystems, [] { qm::CaptureCamera::ResetStatics(); });
    // A client first asks for a headset, whose picture needs a GLX window; a dedicated server and
    // batch mode never ask, and open no window, context or sound device.
    static std::unique_ptr<eng::xr::Runtime> s_Headset;
    Application::AddStartupHook(StartupMoment::RegisterSubsystems, [] {
        if (qm::DedicatedServer::Active()) return;
        if (!Application::IsBatchMode()) s_Headset = eng::XrSystem::Find();
        eng::WindowSettings window;
        window.requireGlx = s_Headset != nullptr;
        eng::RenderSystem* render = eng::RenderSystem::Install(window);
        // A headset whose picture cannot be shared is no headset: the desktop client plays instead.
        if (!render && s_Headset) {
            s_Headset.reset();
            render = eng::RenderSystem::Install();
        }
        if (render) {
            qm::FirstFrameLog::Install();
            // The flat interface draws into a window only; without one there is nothing to show it in.
            eng::ImmediateGui::Install();
        }
        eng::AudioSystem::Install();
    });
    Application::AddStartupHook(StartupMoment::RegisterSubsystems,
                                [] { Application::AddSystem(std::make_unique<eng::ReplicationSystem>()); });
    Application::AddStartupHook(StartupMoment::RegisterSubsystems, [] { qm::FrameFigures::Install(); });
    // Without a headset the desktop stands in for it; batch mode has no player to drive.
    Application::AddStartupHook(StartupMoment::RegisterSubsystems, [] {
        if (qm::DedicatedServer::Active() || Application::IsBatchMode()) return;
        if (s_Headset && eng::XrSystem::Install(std::move(s_Headset))) return;
        eng::TrackingSystem::Install(std::make_unique<eng::DesktopDevice>());
    });
    Application::AddStartupHook(StartupMoment::BeforeSceneLoad, [] { qm::AppBootstrap::Init(); });
    // The self-test's object exists before the scene, so it sees the network object arrive.
    Application::AddStartupHook(StartupMoment::BeforeSceneLoad, [] { qm::SmokeTest::Detect(); });
    Application::AddStartupHook(StartupMoment::AfterSceneLoad, [] { qm::DedicatedServer::ShutdownXR(); });
    Application::SetFirstScene(qm::BuildFirstScene);
    Application::AddStartupHook(StartupMoment::AfterSceneLoad, [] { qm::CaptureCamera::Boot(); });
    Application::AddStartupHook(StartupMoment::AfterSceneLoad, [] { qm::DebugShot::Boot(); });

    const int exitCode = Application::Run();
    eng::LogInfo("[Quillmarch] stopped with exit code {}", exitCode);
    // Shutdown leaves the templates' empty holding place; it goes now, while the tables its
    // objects report to are alive, not in the haphazard order of the statics at exit.
    eng::Scene::Reset();
    return exitCode;
}
