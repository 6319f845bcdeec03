#pragma once
// A clean process for each account test: its own settings folder, its own process arguments and
// the frame loop on a simulated clock, driven until a condition holds or a generous deadline
// passes. Answers from the real service arrive in real time, so the loop pauses a moment between
// frames rather than spinning a core.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "game/accounts/AccountService.h"
#include "support/AccountServiceProcess.h"

namespace qm::test {

constexpr double k_ServiceStartTimeout = 30;  // s; a sanitizer build starts slowly on a busy machine
constexpr double k_AnswerTimeout = 30;        // s for the service to answer what a test waits on
constexpr double k_FrameStep = 0.02;          // s of simulated time per frame

// Keeps an environment variable as it was before the test.
class SavedVariable {
public:
    explicit SavedVariable(const char* name) : m_Name(name) {
        if (const char* value = ::getenv(name)) m_Value = value;
    }
    ~SavedVariable() {
        if (m_Value) {
            ::setenv(m_Name, m_Value->c_str(), 1);
        } else {
            ::unsetenv(m_Name);
        }
    }
    SavedVariable(const SavedVariable&) = delete;
    SavedVariable& operator=(const SavedVariable&) = delete;

private:
    const char* m_Name;
    std::optional<std::string> m_Value;
};

class AccountsTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        ::setenv("XDG_CONFIG_HOME", m_Settings.Path().c_str(), 1);
        ::unsetenv("QUILLMARCH_SERVER_KEY");
        ::unsetenv("QUILLMARCH_BACKEND");
        ::unsetenv("QUILLMARCH_BACKEND_PIN");
        Arguments({});
    }
    void TearDown() override { eng::ResetProcessState(); }

    // The process arguments after the program's name. Set before anything reads them.
    static void Arguments(std::vector<std::string> options) {
        options.insert(options.begin(), "quillmarch");
        eng::SetProcessArguments(std::move(options));
    }

    // A fresh start of the program: everything cached forgotten, the settings file kept.
    void Restart(std::vector<std::string> options) {
        eng::ResetProcessState();
        Arguments(std::move(options));
    }

    // The service on the first scene; it begins signing in on the first frame.
    static AccountService& Spawn() {
        if (!eng::Application::Running()) eng::Application::StartUp();
        return eng::GameObject::Create("accounts").AddComponent<AccountService>();
    }

    template <class Condition>
    static bool FramesUntil(Condition condition, double timeoutSeconds = k_AnswerTimeout) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            eng::Application::StepFrame(k_FrameStep);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    static bool Settled(const AccountService& service) {
        return !service.Busy() && service.Current() != AccountService::State::Idle &&
               service.Current() != AccountService::State::SigningIn;
    }

    eng::test::TemporaryFolder m_Settings;
    SavedVariable m_SavedConfigHome{"XDG_CONFIG_HOME"};
    SavedVariable m_SavedKey{"QUILLMARCH_SERVER_KEY"};
    SavedVariable m_SavedBackend{"QUILLMARCH_BACKEND"};
    SavedVariable m_SavedPin{"QUILLMARCH_BACKEND_PIN"};
};

}  // namespace qm::test
