/*
 * Checks coroutines that components run over several frames: when they wake, how they nest and
 * when their memory goes. The tests start routines on a component, step frames by hand and read a
 * journal or a counter. Alive guards inside the coroutines show how many frames are still
 * allocated. Later tests destroy the owner, or stop the routines from outside and from inside.
 */
#include "engine/scene/Routine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "SceneFixture.h"
#include "engine/scene/Application.h"
#include "engine/system/Time.h"

namespace eng::test {
namespace {

using ::testing::ElementsAre;

// Counts live coroutine locals, so a test sees every frame of a nest freed.
struct Alive {
    explicit Alive(int& count) : m_Count(&count) { ++*m_Count; }
    ~Alive() { --*m_Count; }
    // A copy would be destroyed without having been counted, so copying is ruled out.
    Alive(const Alive&) = delete;
    Alive& operator=(const Alive&) = delete;
    int* m_Count;
};

struct Host : Component {};

class RoutineTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Time::SetFixedStep(0.02f);
        Application::StartUp();
        m_Host = &GameObject::Create("host").AddComponent<Host>();
    }
    void Frame(double realDelta = 0.02) { Application::StepFrame(realDelta); }

    Host* m_Host = nullptr;
};

// The journal and the counter are taken by reference and used across the wait, so they must
// outlive the routine.
Routine Inner(Journal& journal, int& alive) {
    Alive guard(alive);
    journal.push_back("inner begins");
    co_await NextFrame();
    journal.push_back("inner ends");
}

Routine Outer(Journal& journal, int& alive) {
    Alive guard(alive);
    journal.push_back("outer begins");
    co_await Inner(journal, alive);
    journal.push_back("outer after inner");
    co_await NextFrame();
    journal.push_back("outer ends");
}

TEST_F(RoutineTest, RunsAtOnceUpToItsFirstWaitAndNests) {
    Journal journal;
    int alive = 0;
    // Both bodies run inside this call, until the inner one reaches its wait.
    m_Host->StartRoutine(Outer(journal, alive));
    EXPECT_THAT(journal, ElementsAre("outer begins", "inner begins"));
    EXPECT_EQ(alive, 2);
    Frame();
    // The same frame ends the inner routine and carries the outer one on to its own wait.
    EXPECT_THAT(journal, ElementsAre("outer begins", "inner begins", "inner ends", "outer after inner"));
    EXPECT_EQ(alive, 1) << "the inner frame is freed as soon as it is done";
    Frame();
    EXPECT_EQ(journal.back(), "outer ends");
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(Routines::Count(), 0);
}

Routine Timed(Journal& journal, double gameSeconds, double realSeconds) {
    co_await GameSeconds(gameSeconds);
    journal.push_back("game " + std::to_string(Time::FrameCount()));
    co_await RealSeconds(realSeconds);
    journal.push_back("real " + std::to_string(Time::FrameCount()));
}

TEST_F(RoutineTest, WaitsOnGameAndRealTimeFollowTheSimulatedClock) {
    Journal journal;
    // Steps that binary fractions hold exactly, so that the frame of each wake-up is certain.
    constexpr double k_Delta = 1.0 / 64.0;
    Time::SetScale(0.5f);  // game time runs at half speed, real time does not
    // The game wait is 5/64 s at 1/128 s a frame, so it ends in frame 10. The real wait is also
    // 5/64 s, but at 1/64 s a frame it takes five more, to frame 15.
    m_Host->StartRoutine(Timed(journal, 10 * k_Delta / 2, 5 * k_Delta));
    for (int frame = 1; frame <= 9; ++frame) Frame(k_Delta);
    EXPECT_TRUE(journal.empty());
    Frame(k_Delta);
    EXPECT_THAT(journal, ElementsAre("game 10"));
    for (int frame = 11; frame <= 14; ++frame) Frame(k_Delta);
    EXPECT_EQ(journal.size(), 1u);
    Frame(k_Delta);
    EXPECT_THAT(journal, ElementsAre("game 10", "real 15"));
}

TEST_F(RoutineTest, ARealWaitIgnoresTheFrameCapAndPausedTime) {
    Journal journal;
    Time::SetScale(0.0f);
    // The zero wait ends in frame 1, at real time 0.25, even though game time stands still. The
    // real wait is then due at 1.25: frame 2 reaches 1.0 and frame 3 gets there. With frame 2
    // capped at 0.1 s it would still be waiting.
    m_Host->StartRoutine(Timed(journal, 0.0, 1.0));
    Frame(0.25);
    EXPECT_THAT(journal, ElementsAre("game 1"));
    Frame(0.75);  // a hitch: game time is capped at 0.1 s, real time is not
    EXPECT_EQ(journal.size(), 1u);
    Frame(0.25);
    EXPECT_THAT(journal, ElementsAre("game 1", "real 3"));
}

// Has no end of its own; the guard is released only when the coroutine is destroyed from outside.
Routine Tick(Journal& journal, int& alive) {
    Alive guard(alive);
    for (;;) {
        co_await NextFrame();
        journal.push_back("tick");
    }
}

// Depth levels of nesting around one endless ticker.
Routine Nest(Journal& journal, int& alive, int depth) {
    Alive guard(alive);
    if (depth == 0) {
        co_await Tick(journal, alive);
    } else {
        co_await Nest(journal, alive, depth - 1);
    }
}

TEST_F(RoutineTest, DiesMidNestWithItsOwnerAndIsNotResumed) {
    Journal journal;
    int alive = 0;
    GameObject& owner = GameObject::Create("owner");
    owner.AddComponent<Host>().StartRoutine(Nest(journal, alive, 2));
    m_Host->StartRoutine(Tick(journal, alive));
    // Nest at depths 2, 1 and 0 plus their ticker make four, and the host's ticker is the fifth.
    EXPECT_EQ(alive, 5);
    Frame();
    EXPECT_THAT(journal, ElementsAre("tick", "tick"));
    Scene::Destroy(owner);
    Frame();
    // Its owner was going, so it was not resumed in this frame; its frames went with the owner.
    EXPECT_THAT(journal, ElementsAre("tick", "tick", "tick"));
    EXPECT_EQ(alive, 1);
    // Called from outside a routine, this frees the coroutine at once, without waiting for a
    // frame.
    m_Host->StopRoutines();
    EXPECT_EQ(alive, 0);
    Frame();
    EXPECT_EQ(journal.size(), 3u);
}

// A routine whose local looks at its owner as it is freed.
struct Watcher : Component {
    int value = 42;
    Routine Watch(int& seenAtEnd) {
        struct LastLook {
            Watcher* owner;
            int* seen;
            // Runs when the coroutine is destroyed and reads through the owner, so the component
            // must still exist by then.
            ~LastLook() { *seen = owner->value; }
        } look{this, &seenAtEnd};
        for (;;) co_await NextFrame();
    }
};

// Destroys the watcher's object late in the frame, after the routines have been resumed.
struct LateDestroyer : Component {
    GameObject* target = nullptr;
    void OnLateFrame() override {
        if (target) Scene::Destroy(*target);
        // Cleared so that later frames do not use the pointer after the object has gone.
        target = nullptr;
    }
};

TEST_F(RoutineTest, FramesAreFreedWhileTheirOwnerStillExists) {
    int seen = 0;
    GameObject& watched = GameObject::Create("watched");
    Watcher& watcher = watched.AddComponent<Watcher>();
    watcher.StartRoutine(watcher.Watch(seen));
    GameObject::Create("destroyer").AddComponent<LateDestroyer>().target = &watched;
    Frame();
    EXPECT_EQ(seen, 42);
    EXPECT_EQ(Routines::Count(), 0);
}

// Stops its own routines from inside one of them.
struct SelfStopper : Component {
    Journal* journal = nullptr;
    Routine Run() {
        journal->push_back("run");
        co_await NextFrame();
        // The running routine is not freed in the middle of its step: it goes on to the next
        // co_await and is not resumed from there.
        StopRoutines();
        journal->push_back("still finishes its step");
        co_await NextFrame();
        journal->push_back("never");
    }
};

TEST_F(RoutineTest, StoppingFromInsideEndsAtTheNextWait) {
    Journal journal;
    SelfStopper& stopper = GameObject::Create("stopper").AddComponent<SelfStopper>();
    stopper.journal = &journal;
    stopper.StartRoutine(stopper.Run());
    Frame();
    Frame();
    EXPECT_THAT(journal, ElementsAre("run", "still finishes its step"));
    EXPECT_EQ(Routines::Count(), 0);
}

TEST_F(RoutineTest, AnUnstartedOrFinishedRoutineCostsNothing) {
    Journal journal;
    int alive = 0;
    {
        // Calling the coroutine only makes it; its body waits for StartRoutine, so dropping it
        // here leaves the journal empty.
        Routine never = Outer(journal, alive);
        EXPECT_TRUE(never.Valid());
    }
    EXPECT_TRUE(journal.empty()) << "a routine only runs once started";
    m_Host->StartRoutine(Routine());
    EXPECT_EQ(Routines::Count(), 0);
}

}  // namespace
}  // namespace eng::test
