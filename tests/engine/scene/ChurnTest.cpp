// A seeded soak: components that create, destroy, move, switch and instantiate objects from every
// callback and from nested routines. Run under the sanitizers it shows any use of a freed object;
// on its own it checks that shutdown leaves no object and no routine behind.

#include <gtest/gtest.h>

#include "SceneFixture.h"
#include "engine/math/Random.h"
#include "engine/scene/Application.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Template.h"
#include "engine/system/Log.h"

namespace eng::test {
namespace {

constexpr int k_Seeds = 40;
constexpr int k_Frames = 60;

// The state one seed's run shares: its random numbers and weak references to objects made so far.
// Entries are not removed when an object goes, so Pick can come up with a dead one and return
// null.
struct Churn {
    Random random;
    std::vector<Ref<GameObject>> objects;

    // True once in oneIn calls on average, as RangeInt leaves out its upper end: Chance(4) draws 0
    // to 3 and asks for 0.
    bool Chance(int oneIn) { return random.RangeInt(0, oneIn) == 0; }
    GameObject* Pick() {
        if (objects.empty()) return nullptr;
        return objects[static_cast<size_t>(random.RangeInt(0, static_cast<int>(objects.size())))].Get();
    }
    Transform* PickParent() {
        GameObject* parent = Chance(3) ? nullptr : Pick();
        return parent ? &parent->GetTransform() : nullptr;
    }
    void Act(Component& self);
};

// Lets the callbacks reach the current run. It must be set before start-up and cleared only after
// shutdown, since disable and destroy callbacks still act through it there.
Churn* s_Churn = nullptr;

struct Wild : Component {
    int order = 0;
    int ExecutionOrder() const override { return order; }
    void OnCreate() override { Maybe(10); }
    void OnEnable() override { Maybe(10); }
    void OnDisable() override { Maybe(5); }
    void OnDestroy() override { Maybe(3); }
    void OnStart() override {
        if (s_Churn->Chance(4)) StartRoutine(Run());
    }
    void OnFrame() override { Maybe(4); }
    void OnLateFrame() override { Maybe(8); }

    void Maybe(int oneIn) {
        if (s_Churn->Chance(oneIn)) s_Churn->Act(*this);
    }
    Routine Inner() {
        co_await NextFrame();
        s_Churn->Act(*this);
    }
    // Acts up to ten times: inside each of the five nested routines and again after each returns.
    // The 0.03 s wait is longer than a 0.02 s frame, so it spans more than one.
    Routine Run() {
        for (int i = 0; i < 5; ++i) {
            co_await Inner();
            s_Churn->Act(*this);
            co_await GameSeconds(0.03);
        }
    }
};

// Draws 0 to 8, so the nine changes are equally likely, the last through default. Target may be
// null or already going, and wild may be null because case 5 strips components off living objects;
// hence the tests in the cases.
void Churn::Act(Component& self) {
    GameObject* target = Pick();
    Wild* wild = target ? target->GetComponent<Wild>() : nullptr;
    switch (random.RangeInt(0, 9)) {
        case 0: {
            GameObject& made = GameObject::Create("made", PickParent());
            made.AddComponent<Wild>().order = random.RangeInt(-2, 3);
            objects.emplace_back(made);
            break;
        }
        case 1:
            if (target) Scene::Destroy(*target);
            break;
        case 2:
            // The new parent may be the target itself or lie below it, which would close a loop;
            // such moves are refused and logged.
            if (target) target->GetTransform().SetParent(PickParent(), Chance(2));
            break;
        case 3:
            if (target) target->SetActive(!target->ActiveSelf());
            break;
        case 4:
            if (wild) wild->SetEnabled(!wild->Enabled());
            break;
        case 5:
            if (wild) Scene::Destroy(*wild);
            break;
        case 6:
            if (target) target->AddComponent<Wild>();
            break;
        case 7:
            // Dooms the object whose callback or routine is running, which then has to finish its
            // step on an object still in memory.
            Scene::Destroy(self.Object());
            break;
        default:
            if (GameObject* made = Templates::Instantiate("pair", {}, Quat::Identity(), PickParent())) {
                objects.emplace_back(*made);
            }
            break;
    }
}

class ChurnTest : public SceneTest {};

TEST_F(ChurnTest, EveryCallbackMayChangeTheSceneAndShutdownLeavesNothing) {
    LogCapture quiet;  // the refused loops in the hierarchy are expected
    for (uint64_t seed = 1; seed <= k_Seeds; ++seed) {
        ResetProcessState();
        Churn churn{Random(seed), {}};
        s_Churn = &churn;
        Templates::Register("pair", [](GameObject& root) {
            root.AddComponent<Wild>();
            GameObject::Create("part", &root.GetTransform()).AddComponent<Wild>();
        });
        Application::StartUp();
        for (int i = 0; i < 10; ++i) {
            GameObject& made = GameObject::Create("first");
            made.AddComponent<Wild>();
            churn.objects.emplace_back(made);
        }
        for (int frame = 0; frame < k_Frames; ++frame) {
            for (int k = 0; k < 3; ++k) {
                GameObject* target = churn.Pick();
                // These acts come from outside the frame, on top of those the callbacks make.
                if (Wild* wild = target ? target->GetComponent<Wild>() : nullptr) churn.Act(*wild);
            }
            Application::StepFrame(0.02);
        }
        Application::ShutDown();
        EXPECT_EQ(Scene::ObjectCount(), 0) << "seed " << seed;
        EXPECT_EQ(Routines::Count(), 0) << "seed " << seed;
        s_Churn = nullptr;
    }
    ResetProcessState();
}

}  // namespace
}  // namespace eng::test
