// The cost of the frame loop itself: running components through the phases, churning objects made
// from a template, and raising an event. Each benchmark checks that the work it timed was done.

#include <benchmark/benchmark.h>

#include "engine/scene/Application.h"
#include "engine/scene/Event.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/system/ProcessState.h"

namespace eng {
namespace {

struct Counter : Component {
    int64_t* calls = nullptr;
    int order = 0;
    int ExecutionOrder() const override { return order; }
    void OnPhysicsStep() override { ++*calls; }
    void OnFrame() override { ++*calls; }
    void OnLateFrame() override { ++*calls; }
};

// One frame (one physics step) over a scene of objects with two components each.
void BM_FrameOverComponents(benchmark::State& state) {
    ResetProcessState();
    const int objects = static_cast<int>(state.range(0));
    int64_t calls = 0;
    Application::StartUp();
    for (int i = 0; i < objects; ++i) {
        GameObject& object = GameObject::Create("object");
        for (int k = 0; k < 2; ++k) {
            Counter& counter = object.AddComponent<Counter>();
            counter.calls = &calls;
            counter.order = (i * 7 + k) % 5 - 2;  // a few orders, mixed
        }
    }
    Application::StepFrame(0.02);  // the start pass
    calls = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        Application::StepFrame(0.02);
        ++frames;
    }
    if (calls != frames * objects * 2 * 3) state.SkipWithError("a component missed a phase");
    state.SetItemsProcessed(frames * objects * 2);
    ResetProcessState();
}
BENCHMARK(BM_FrameOverComponents)->Arg(100)->Arg(1000);

// Instantiating a small template (root and two children) and destroying it the next frame.
void BM_InstantiateAndDestroy(benchmark::State& state) {
    ResetProcessState();
    int64_t calls = 0;
    Templates::Register("prop", [&calls](GameObject& root) {
        root.AddComponent<Counter>().calls = &calls;
        for (int i = 0; i < 2; ++i)
            GameObject::Create("part", &root.GetTransform()).AddComponent<Counter>().calls = &calls;
    });
    Application::StartUp();
    int64_t made = 0;
    for (auto _ : state) {
        GameObject* prop = Templates::Instantiate("prop", {1, 2, 3}, Quat::Identity());
        Scene::Destroy(*prop);
        Application::StepFrame(0.02);
        ++made;
    }
    if (Scene::ObjectCount() != 0 || made == 0) state.SkipWithError("objects were left behind");
    state.SetItemsProcessed(made);
    ResetProcessState();
}
BENCHMARK(BM_InstantiateAndDestroy);

void BM_RaiseEvent(benchmark::State& state) {
    Event<int> event;
    int64_t sum = 0;
    std::vector<Subscription> tokens;
    for (int i = 0; i < 8; ++i) tokens.push_back(event.Subscribe([&sum](int value) { sum += value; }));
    int64_t raised = 0;
    for (auto _ : state) {
        event.Raise(1);
        ++raised;
    }
    if (sum != raised * 8) state.SkipWithError("a subscriber was missed");
    state.SetItemsProcessed(raised);
}
BENCHMARK(BM_RaiseEvent);

}  // namespace
}  // namespace eng
