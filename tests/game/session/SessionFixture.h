#pragma once
// The network object in a real scene on the real frame loop, its sessions on loopback, with the
// process arguments of the test's choosing and the stored settings in a temporary folder. Frames
// are stepped with the real time that has passed, so the matchmaker's real-time waits and the
// sessions' link timers agree; or, on the game clock, each with the same chosen step.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/replication/ReplicationSystem.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/config/GameConfig.h"
#include "game/session/GameNetwork.h"
#include "game/session/NetSessionOwner.h"
#include "game/session/ShardMatchmaker.h"
#include "game/session/ShardStatusServer.h"
#include "support/AccountServiceProcess.h"

namespace qm::test {

class SessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* previous = getenv("XDG_CONFIG_HOME");
        if (previous) m_PreviousConfigHome = previous;
        setenv("XDG_CONFIG_HOME", (m_Folder.Path() / "config").c_str(), 1);
        eng::ResetProcessState();
    }

    void TearDown() override {
        Stop();
        if (m_PreviousConfigHome) {
            setenv("XDG_CONFIG_HOME", m_PreviousConfigHome->c_str(), 1);
        } else {
            unsetenv("XDG_CONFIG_HOME");
        }
    }

    // Ends the loop and forgets the process's state, so that another Start can follow.
    void Stop() {
        m_EachFrame = nullptr;
        if (eng::Application::Running()) {
            // Clients first, so that a server does not wait out its linger for them.
            for (eng::NetSession* session : eng::NetSession::All()) {
                if (!session->IsServer()) session->Shutdown();
            }
            PumpUntil([] { return Quiet(true); }, 5);
            eng::Application::ShutDown();
        }
        m_Extra.clear();
        // The next test must not find itself a server.
        eng::SetProcessArguments(std::vector<std::string>{});
        eng::ResetProcessState();
    }

    // Starts the loop with the network object in the first scene, or with `scene` as the first
    // scene when one is given; `arguments` follow the program's name.
    void Start(std::vector<std::string> arguments, NetConfig net = GameConfig::CreateDefault().net,
               std::function<void()> scene = {}) {
        arguments.insert(arguments.begin(), "quillmarch");
        eng::SetProcessArguments(std::move(arguments));
        eng::ResetProcessState();
        if (m_GameStep) eng::Time::SetSteppedRealClock(true);
        GameConfig config = GameConfig::CreateDefault();
        config.net = std::move(net);
        GameConfig::SetInstance(std::move(config));
        eng::Application::AddSystem(std::make_unique<eng::ReplicationSystem>());
        if (!scene) {
            scene = [] {
                eng::GameObject& object = eng::Scene::CreateObject("Network");
                NetSessionOwner& manager = object.AddComponent<NetSessionOwner>();
                ShardStatusServer& status = object.AddComponent<ShardStatusServer>();
                ShardMatchmaker& matchmaker = object.AddComponent<ShardMatchmaker>();
                object.AddComponent<GameNetwork>().SetParts(&manager, &matchmaker, &status);
            };
        }
        eng::Application::SetFirstScene(std::move(scene));
        eng::Application::StartUp();
        m_Last = std::chrono::steady_clock::now();
        Step();
    }

    // Every Start from here on runs on the game clock: each frame carries exactly `step` seconds, and
    // the sessions' and the matchmaker's real-time waits count the seconds the frames carry, however
    // long a frame really takes. A wait then lasts as many frames on a loaded machine as on an idle
    // one; only what runs beside the frame loop, as a request to the account service does, takes
    // wall time, which is what PumpUntil's limit measures.
    void RunOnGameClock(double step) { m_GameStep = step; }

    // Steps frames until `seconds` of game time have passed, whatever the wall clock says; only on
    // the game clock.
    void PumpGameSeconds(double seconds) {
        ASSERT_TRUE(m_GameStep.has_value()) << "only the game clock counts game seconds";
        const auto frames = static_cast<int64_t>(std::ceil(seconds / *m_GameStep - 1e-6));
        for (int64_t i = 0; i < frames; ++i) Step();
    }

    static GameNetwork& Network() { return *GameNetwork::Instance(); }
    static ShardMatchmaker& Matchmaker() { return *ShardMatchmaker::Instance(); }
    static eng::NetSession& Session() { return *GameNetwork::Instance()->Session(); }

    // A bare session of the test's own, driven by the same frame loop.
    eng::NetSession& ExtraSession() {
        m_Extra.push_back(std::make_unique<eng::NetSession>());
        m_Extra.back()->Settings().shutdownLinger = 0.2;
        return *m_Extra.back();
    }

    void Step() {
        const auto now = std::chrono::steady_clock::now();
        const double delta = m_GameStep.value_or(std::chrono::duration<double>(now - m_Last).count());
        m_Last = now;
        eng::Application::StepFrame(delta);
        if (m_EachFrame) m_EachFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    bool PumpUntil(const std::function<bool()>& done, double timeoutSeconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Step();
        }
        return true;
    }

    static bool Quiet(bool clientsOnly) {
        for (const eng::NetSession* session : eng::NetSession::All()) {
            if (clientsOnly && session->IsServer()) continue;
            if (session->IsRunning()) return false;
        }
        return true;
    }

    std::function<void()> m_EachFrame;  // runs after every stepped frame (fake rooms answer here)

private:
    eng::test::TemporaryFolder m_Folder;
    std::optional<std::string> m_PreviousConfigHome;
    std::optional<double> m_GameStep;  // s a frame carries on the game clock
    std::vector<std::unique_ptr<eng::NetSession>> m_Extra;
    std::chrono::steady_clock::time_point m_Last;
};

}  // namespace qm::test
