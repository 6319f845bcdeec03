// The combat sweeps ask every volume of a body about every blade point of every substep, so these
// are the queries whose cost matters. Each benchmark checks its own answers.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "game/core/Geometry.h"
#include "game/core/WorldShape.h"

namespace qm {
namespace {

constexpr int k_Shapes = 24;  // about one body's hit volumes
constexpr int k_Points = 64;  // points of one blade segment and its substeps

struct Scene {
    std::vector<WorldShape> shapes;
    std::vector<eng::Vec3> inside;   // one point well inside each shape
    std::vector<eng::Vec3> outside;  // points far from every shape
};

Scene MakeScene() {
    Scene scene;
    for (int i = 0; i < k_Shapes; ++i) {
        const float f = static_cast<float>(i);
        const eng::Vec3 bone(0.1f * std::sin(f), 0.07f * f, 0.1f * std::cos(f));
        const eng::Quat turn = eng::Euler(f * 17.0f, f * 31.0f, f * 7.0f);
        ShapeDef def;
        switch (i % 3) {
            case 0:
                def = ShapeDef::Sphere({0, 0.02f, 0}, 0.06f);
                break;
            case 1:
                def = ShapeDef::Capsule({0, 0.1f, 0}, 0.05f, 0.3f, {0, 0, 10});
                break;
            default:
                def = ShapeDef::Box({0, 0.05f, 0}, {0.2f, 0.12f, 0.1f}, {5, 0, 0});
                break;
        }
        const WorldShape shape = WorldShape::FromDef(def, bone, turn);
        scene.shapes.push_back(shape);
        scene.inside.push_back(shape.center + eng::Vec3(0.01f, -0.01f, 0.005f));
    }
    for (int i = 0; i < k_Points; ++i) {
        const float f = static_cast<float>(i);
        scene.outside.push_back({5.0f + f * 0.01f, 1.0f, -3.0f});
    }
    return scene;
}

void BM_DepthOfABody(benchmark::State& state) {
    const Scene scene = MakeScene();
    int inside = 0;
    int far = 0;
    for (auto _ : state) {
        inside = 0;
        far = 0;
        for (const WorldShape& shape : scene.shapes) {
            for (const eng::Vec3& p : scene.outside) far += shape.Depth(p) > 0.0f ? 1 : 0;
            for (const eng::Vec3& p : scene.inside) inside += shape.Contains(p, 0.0f) ? 1 : 0;
        }
        benchmark::DoNotOptimize(inside);
        benchmark::DoNotOptimize(far);
    }
    // Each shape holds at least its own inner point, and none of the far points.
    if (inside < k_Shapes) state.SkipWithError("an inner point was found outside its shape");
    if (far != 0) state.SkipWithError("a far point was found inside a shape");
    state.SetItemsProcessed(state.iterations() * k_Shapes * (k_Points + k_Shapes));
}
BENCHMARK(BM_DepthOfABody);

void BM_RaycastABody(benchmark::State& state) {
    const Scene scene = MakeScene();
    // Rays from outside aimed at each shape's centre: every one must hit on the surface.
    std::vector<eng::Vec3> origins;
    std::vector<eng::Vec3> directions;
    for (const WorldShape& shape : scene.shapes) {
        const eng::Vec3 origin = shape.center + eng::Vec3(1.0f, 0.3f, -0.5f);
        origins.push_back(origin);
        directions.push_back(eng::Normalized(shape.center - origin));
    }
    int hits = 0;
    float worst = 0.0f;
    for (auto _ : state) {
        hits = 0;
        for (size_t i = 0; i < scene.shapes.size(); ++i) {
            float distance = 0.0f;
            eng::Vec3 normal;
            if (scene.shapes[i].Raycast(origins[i], directions[i], 5.0f, 0.0f, distance, normal)) {
                ++hits;
                worst = std::max(worst, std::abs(scene.shapes[i].Depth(origins[i] + directions[i] * distance)));
            }
        }
        benchmark::DoNotOptimize(hits);
    }
    if (hits != k_Shapes) state.SkipWithError("a ray aimed at a shape's centre missed it");
    if (worst > 1e-4f) state.SkipWithError("a hit point was not on the surface");
    state.SetItemsProcessed(state.iterations() * k_Shapes);
}
BENCHMARK(BM_RaycastABody);

void BM_SegmentsCrossed(benchmark::State& state) {
    // One blade still, the other passing through it: a crossing every time.
    const eng::Vec3 a0(-0.5f, 0, 0);
    const eng::Vec3 a1(0.5f, 0, 0);
    int crossed = 0;
    for (auto _ : state) {
        const SegmentCrossing r = Geometry::SegmentsCrossed(a0, a1, {0.1f, -0.4f, -0.05f}, {0.1f, 0.4f, -0.05f}, a0, a1,
                                                            {0.1f, -0.4f, 0.05f}, {0.1f, 0.4f, 0.05f}, 0.01f);
        crossed += r.crossed ? 1 : 0;
        benchmark::DoNotOptimize(r);
    }
    if (crossed != static_cast<int>(state.iterations())) state.SkipWithError("a crossing was missed");
}
BENCHMARK(BM_SegmentsCrossed);

}  // namespace
}  // namespace qm
