/*
 * Drives the application from start-up through frames to shutdown and checks the order in which
 * hooks, systems and components get their turns. Systems and components write into one journal, so
 * a single list shows how they interleave. The other tests cover the exit code, the pacing of the
 * loop, the limits of the settings and a frame asked for too early.
 */
#include "engine/scene/Application.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "engine/scene/Routine.h"
#include "engine/system/Log.h"
#include "engine/system/Time.h"

namespace eng::test {
namespace {

using ::testing::ElementsAre;
using ApplicationTest = SceneTest;

class RecordingSystem : public EngineSystem {
public:
    // Keeps a pointer to the journal, which has to outlive the system: shutdown still writes to
    // it.
    RecordingSystem(Journal& journal, std::string label) : m_Journal(&journal), m_Label(std::move(label)) {}
    void OnFrameStart() override { Note("frame start"); }
    void OnPhysicsStep() override { Note("physics"); }
    void OnLateFrame() override { Note("late"); }
    void OnEndOfFrame() override { Note("end"); }
    void OnShutdown() override { Note("shutdown"); }

private:
    void Note(const char* what) { m_Journal->push_back(m_Label + ":" + what); }
    Journal* m_Journal;
    std::string m_Label;
};

// A scene singleton: publishes itself on creation, so the others can reach it when they start.
class Singleton : public Recorder {
public:
    using Recorder::Recorder;
    static inline Singleton* s_Instance = nullptr;

protected:
    void OnCreate() override {
        Recorder::OnCreate();
        s_Instance = this;
    }
    void OnDestroy() override {
        Recorder::OnDestroy();
        s_Instance = nullptr;
    }
};

class Reader : public Recorder {
public:
    using Recorder::Recorder;
    bool foundOnStart = false;

protected:
    void OnStart() override {
        Recorder::OnStart();
        foundOnStart = Singleton::s_Instance != nullptr;
    }
};

TEST_F(ApplicationTest, StartUpRunsItsMomentsInOrderAndTheSceneStartsAfter) {
    Journal journal;
    Reader* reader = nullptr;
    // Registered in the reverse of their running order, so the journal shows that the moment
    // decides and not the order of registration.
    Application::AddStartupHook(StartupMoment::AfterSceneLoad, [&] { journal.push_back("after load"); });
    Application::AddStartupHook(StartupMoment::BeforeSceneLoad, [&] { journal.push_back("before load"); });
    Application::AddStartupHook(StartupMoment::RegisterSubsystems, [&] {
        journal.push_back("register");
        Application::AddSystem(std::make_unique<RecordingSystem>(journal, "sys"));
    });
    // The scene is built between the two load hooks. Both objects are created before either is
    // enabled, unlike objects made one by one in a running scene.
    Application::SetFirstScene([&] {
        // The reader is made first, yet the singleton has published itself before anyone starts.
        reader = &GameObject::Create("reader").AddComponent<Reader>(journal, "reader");
        GameObject::Create("singleton").AddComponent<Singleton>(journal, "single");
    });
    Application::StartUp();
    EXPECT_THAT(journal, ElementsAre("register", "before load", "reader:create", "single:create", "reader:enable",
                                     "single:enable", "after load"));
    journal.clear();
    // One step fits into the 0.02 s frame below, so physics appears once in the list.
    Time::SetFixedStep(0.02f);
    Application::StepFrame(0.02);
    // The system hears of the frame start before the components, but of physics, late and end
    // after them.
    EXPECT_THAT(journal, ElementsAre("sys:frame start", "reader:start", "single:start", "reader:physics",
                                     "single:physics", "sys:physics", "reader:frame", "single:frame", "reader:late",
                                     "single:late", "sys:late", "reader:end", "single:end", "sys:end"));
    EXPECT_TRUE(reader->foundOnStart);
    EXPECT_NE(Application::FindSystem<RecordingSystem>(), nullptr);

    journal.clear();
    Application::ShutDown();
    // Shutdown takes the objects one after the other, each disabled and then destroyed, and the
    // system last.
    EXPECT_THAT(journal,
                ElementsAre("reader:disable", "reader:destroy", "single:disable", "single:destroy", "sys:shutdown"));
    EXPECT_EQ(Singleton::s_Instance, nullptr);
    EXPECT_EQ(Scene::ObjectCount(), 0);
    EXPECT_FALSE(Application::Running());
}

TEST_F(ApplicationTest, TheFirstQuitDecidesTheExitCodeAndRunEndsAtOnce) {
    Application::AddStartupHook(StartupMoment::AfterSceneLoad, [] { Application::Quit(1); });
    EXPECT_EQ(Application::Run(), 1);
    // Clears the earlier request and its code of 1; without it the first quit would still decide.
    Application::Reset();
    Application::Quit(0);
    // A code of 0 counts as a decision too, so the later 3 is ignored.
    Application::Quit(3);
    EXPECT_TRUE(Application::QuitRequested());
    EXPECT_EQ(Application::ExitCode(), 0);
}

TEST_F(ApplicationTest, RunPacesToTheTargetFrameRateAndQuitsFromAFrame) {
    struct Quitter : Component {
        int frames = 0;
        void OnFrame() override {
            if (++frames == 5) Application::Quit(7);
        }
    };
    Quitter* quitter = nullptr;
    Application::SetTargetFrameRate(100);
    Application::SetFirstScene([&] { quitter = &GameObject::Create("q").AddComponent<Quitter>(); });
    EXPECT_EQ(Application::Run(), 7);
    EXPECT_EQ(Time::FrameCount(), 5);
    // Five frames at 100 per second: the loop slept for at least the four gaps between them.
    EXPECT_GE(Time::FrameRealNow(), 0.035);
}

TEST_F(ApplicationTest, SettingsAndBatchMode) {
    EXPECT_FALSE(Application::IsBatchMode());
    SetProcessArguments({"quillmarch", "-HEADLESS"});
    EXPECT_TRUE(Application::IsBatchMode());
    Application::SetVSyncCount(9);
    // Clamped to the range 0 to 4: 9 becomes 4 and, below, -1 becomes 0.
    EXPECT_EQ(Application::VSyncCount(), 4);
    Application::SetVSyncCount(-1);
    EXPECT_EQ(Application::VSyncCount(), 0);
    Application::SetRunInBackground(true);
    EXPECT_TRUE(Application::RunInBackground());
    ResetProcessState();
    EXPECT_EQ(Application::VSyncCount(), 1);
    EXPECT_FALSE(Application::RunInBackground());
    EXPECT_EQ(Application::TargetFrameRate(), -1);
    // The arguments belong to the process, so they are emptied to keep batch mode out of later
    // tests.
    SetProcessArguments(std::vector<std::string>{});
}

TEST_F(ApplicationTest, AFrameBeforeStartUpIsRefused) {
    LogCapture log;
    Application::StepFrame(0.02);
    EXPECT_TRUE(log.Contains("before start-up"));
    EXPECT_EQ(Time::FrameCount(), 0);
}

}  // namespace
}  // namespace eng::test
