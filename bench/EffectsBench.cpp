// The per-frame costs of the effects: stepping and refilling a particle system of thousands of
// drops, laying out a board's text when it changes, and collecting a frame of debug lines. Each
// run checks what it made.

#include <benchmark/benchmark.h>

#include <string>

#include "engine/math/Random.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "game/debugging/DebugLines.h"

namespace eng {
namespace {

// All drops are emitted once, before the timed loop, so an iteration covers one 1/90 s step and
// the mesh request that follows it, never the emitting.
void BM_ParticleStepAndRefill(benchmark::State& state) {
    ResetProcessState();
    const int count = static_cast<int>(state.range(0));
    GameObject& object = GameObject::Create("Drops");
    ParticleSystem& system = object.AddComponent<ParticleSystem>();
    system.Settings().maxParticles = count;
    // With no emission of its own, the system holds just the drops put in by hand below, which the
    // exact vertex check in the loop relies on.
    system.Settings().rateOverTime = 0.0f;
    system.Settings().gravity = {0.0f, -9.81f, 0.0f};
    system.Settings().drag = 0.5f;
    system.Settings().renderMode = ParticleRenderMode::Stretched;
    system.Settings().velocityScale = 0.02f;
    system.Settings().colorOverLifetime = Gradient::Between({0.6f, 0.0f, 0.0f, 1.0f}, {0.3f, 0.0f, 0.0f, 0.0f});
    // A fixed seed gives every run the same drops, so timings compare like with like.
    Random random(3);
    for (int i = 0; i < count; ++i) {
        EmitParams p;
        p.position = random.InsideUnitSphere();
        p.velocity = random.OnUnitSphere() * 3.0f;
        p.size = 0.01f;
        p.lifetime = 1e6f;  // s: every drop lives through the run
        system.Emit(p);
    }
    for (auto _ : state) {
        system.Simulate(1.0f / 90.0f);
        const Mesh* mesh = system.DrawMesh();
        // Each drop is a quad of four vertices: 1000 drops must give exactly 4000, so a single
        // lost drop ends the run with an error.
        if (!mesh || mesh->VertexCount() != count * 4) {
            state.SkipWithError("the mesh does not hold every drop");
            break;
        }
        benchmark::DoNotOptimize(mesh);
    }
    state.SetItemsProcessed(state.iterations() * count);
    ResetProcessState();
}
BENCHMARK(BM_ParticleStepAndRefill)->Arg(1000)->Arg(5000)->Arg(20000)->Unit(benchmark::kMicrosecond);

void BM_TextLayoutOnChange(benchmark::State& state) {
    ResetProcessState();
    GameObject& object = GameObject::Create("Board");
    TextRenderer& label = object.AddComponent<TextRenderer>();
    int n = 0;
    for (auto _ : state) {
        // The counter makes the text differ on every iteration, so a label that kept its layout
        // for equal text would still have to work. Building the string is part of the measured
        // time.
        const std::string text =
            "<b>Coins and more</b> " + std::to_string(n++) +
            " \u00B7 <color=#e0b040>Kills 12</color> \u2013 Deaths 3\n<size=80%>Best streak 4\u2026</size>";
        label.SetText(text);
        const Mesh* mesh = label.DrawMesh();
        // 41 signs are drawn: spaces and the line break draw nothing.
        if (!mesh || mesh->VertexCount() < 41 * 4) {
            state.SkipWithError("the text lost glyphs");
            break;
        }
        benchmark::DoNotOptimize(mesh);
    }
    ResetProcessState();
}
BENCHMARK(BM_TextLayoutOnChange)->Unit(benchmark::kMicrosecond);

// The time covers both queuing the lines and the whole application frame that follows.
void BM_DebugLinesFrame(benchmark::State& state) {
    ResetProcessState();
    Application::StartUp();
    const int lines = static_cast<int>(state.range(0));
    GameObject& object = GameObject::Create("DebugLines");
    qm::DebugLines& debug = object.AddComponent<qm::DebugLines>();
    debug.material = Material::Create("Unlit");
    const Color color{0.2f, 1.0f, 0.4f, 1.0f};
    for (auto _ : state) {
        for (int i = 0; i < lines; ++i) {
            const float x = static_cast<float>(i) * 0.001f;
            qm::DebugLines::Line({x, 0.0f, 0.0f}, {x, 1.0f, 0.0f}, color);
        }
        Application::StepFrame(1.0 / 90.0);
        // Line is called on the class, but the mesh is read from this component, so the check also
        // proves that the calls reached it. The count must match exactly: for 2000 lines, 4000
        // vertices, so lines left over from the frame before would fail it as well as lost ones.
        if (debug.LineMesh().VertexCount() != lines * 2) {
            state.SkipWithError("lines went missing");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations() * lines);
    ResetProcessState();
}
BENCHMARK(BM_DebugLinesFrame)->Arg(2000)->Arg(30000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace eng
