#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "engine/scene/Application.h"
#include "engine/system/Time.h"

namespace eng::test {
namespace {

using ::testing::ElementsAre;

class ExecutionOrderTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Application::StartUp();
    }
};

// Writes only its frame call, to keep the journal short.
class FrameOnly : public Recorder {
public:
    using Recorder::Recorder;

protected:
    void OnCreate() override {}
    void OnEnable() override {}
    void OnStart() override {}
    void OnPhysicsStep() override {}
    void OnLateFrame() override {}
    void OnEndOfFrame() override {}
};

TEST_F(ExecutionOrderTest, LowerOrderFirstTiesByCreation) {
    Journal journal;
    GameObject& a = GameObject::Create("a");
    GameObject& b = GameObject::Create("b");
    b.AddComponent<FrameOnly>(journal, "rig", 100);
    a.AddComponent<FrameOnly>(journal, "plain1");
    b.AddComponent<FrameOnly>(journal, "switch", -200);
    a.AddComponent<FrameOnly>(journal, "hands", 90);
    b.AddComponent<FrameOnly>(journal, "plain2");
    a.AddComponent<FrameOnly>(journal, "clock", -100);
    Application::StepFrame(0.02);
    EXPECT_THAT(journal,
                ElementsAre("switch:frame", "clock:frame", "plain1:frame", "plain2:frame", "hands:frame", "rig:frame"));
}

TEST_F(ExecutionOrderTest, EachFixedStepRunsBeforeTheFrameAndPhasesFollowInOrder) {
    Journal journal;
    Time::SetFixedStep(0.01f);
    GameObject::Create("a").AddComponent<Recorder>(journal, "a");
    journal.clear();
    Application::StepFrame(0.02);
    EXPECT_THAT(journal, ElementsAre("a:start", "a:physics", "a:physics", "a:frame", "a:late", "a:end"));
    journal.clear();
    Time::SetScale(0);  // paused: no physics step is due, the frame still runs
    Application::StepFrame(0.02);
    EXPECT_THAT(journal, ElementsAre("a:frame", "a:late", "a:end"));
}

// Adds another component during its frame, with an order that would put it later in this pass.
class Spawner : public Recorder {
public:
    using Recorder::Recorder;
    Journal* journal = nullptr;

protected:
    void OnFrame() override {
        Recorder::OnFrame();
        if (!m_Done) Object().AddComponent<Recorder>(*journal, "spawned", 50);
        m_Done = true;
    }

private:
    bool m_Done = false;
};

TEST_F(ExecutionOrderTest, ComponentsAddedDuringAPassStartNextFrame) {
    Journal journal;
    Spawner& spawner = GameObject::Create("s").AddComponent<Spawner>(journal, "s");
    spawner.journal = &journal;
    Application::StepFrame(0.02);
    EXPECT_THAT(journal, ElementsAre("s:create", "s:enable", "s:start", "s:physics", "s:frame", "spawned:create",
                                     "spawned:enable", "s:late", "s:end"));
    journal.clear();
    Application::StepFrame(0.02);
    EXPECT_THAT(journal, ElementsAre("spawned:start", "s:physics", "spawned:physics", "s:frame", "spawned:frame",
                                     "s:late", "spawned:late", "s:end", "spawned:end"));
}

// Frames that start nothing do not look for what to start, so a component enabled long after its
// creation must still be found, and started once however often it is enabled again.
TEST_F(ExecutionOrderTest, AComponentEnabledLateStartsOnTheNextFrameAndOnlyOnce) {
    Journal journal;
    Recorder& late = GameObject::Create("late").AddComponent<Recorder>(journal, "late");
    late.SetEnabled(false);
    for (int frame = 0; frame < 3; ++frame) Application::StepFrame(0.02);
    journal.clear();
    late.SetEnabled(true);
    Application::StepFrame(0.02);
    EXPECT_THAT(journal,
                ElementsAre("late:enable", "late:start", "late:physics", "late:frame", "late:late", "late:end"));
    journal.clear();
    late.SetEnabled(false);
    late.SetEnabled(true);
    Application::StepFrame(0.02);
    EXPECT_THAT(journal,
                ElementsAre("late:disable", "late:enable", "late:physics", "late:frame", "late:late", "late:end"));
}

}  // namespace
}  // namespace eng::test
