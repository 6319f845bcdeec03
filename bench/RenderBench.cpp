// Drawing a room's worth of like objects: 400 decal quads with their own colours and a few thousand
// drops share a handful of calls. Each run checks the calls and triangles it drew.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>

#include "engine/math/Random.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"

namespace eng {
namespace {

// Side 1 and centred on the origin, so an object's uniform scale is its decal's side length. Both
// triangles wind so that the cross product of their edges points along +y, in agreement with the
// normals given.
std::shared_ptr<Mesh> FlatQuad() {
    auto mesh = Mesh::Create("Quad");
    const std::array<Vec3, 4> positions = {Vec3(-0.5f, 0, -0.5f), Vec3(-0.5f, 0, 0.5f), Vec3(0.5f, 0, 0.5f),
                                           Vec3(0.5f, 0, -0.5f)};
    const std::array<Vec3, 4> normals = {k_Up, k_Up, k_Up, k_Up};
    const std::array<uint32_t, 6> indices = {0, 1, 2, 0, 2, 3};
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetTriangles(indices);
    mesh->RecalculateBounds();
    return mesh;
}

// A small diamond of 8 triangles, the shape of a drop.
std::shared_ptr<Mesh> Drop() {
    auto mesh = Mesh::Create("Drop");
    const float r = 0.01f;
    const std::array<Vec3, 6> positions = {Vec3(r, 0, 0),  Vec3(-r, 0, 0), Vec3(0, r, 0),
                                           Vec3(0, -r, 0), Vec3(0, 0, r),  Vec3(0, 0, -r)};
    // The first four faces meet at the top corner (2), the last four at the bottom one (3). All
    // wind alike, with edge cross products pointing outward: 2, 4, 0 gives (r², r², r²). A face
    // listed the other way round would get an inward normal.
    const std::array<uint32_t, 24> indices = {2, 4, 0, 2, 0, 5, 2, 5, 1, 2, 1, 4, 3, 0, 4, 3, 5, 0, 3, 1, 5, 3, 4, 1};
    mesh->SetVertices(positions);
    mesh->SetTriangles(indices);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

// Builds the scene once and times only the drawing. The argument is the number of drops, on top of
// the 400 decals, so the two runs hold 1400 and 4400 objects.
void BM_RoomOfLikeObjects(benchmark::State& state) {
    ResetProcessState();
    const int drops = static_cast<int>(state.range(0));
    constexpr int k_Decals = 400;
    WindowSettings settings;
    settings.allowWindow = false;
    auto system = std::make_unique<RenderSystem>(settings);
    if (!system->Ready()) {
        state.SkipWithError("no graphics context");
        return;
    }
    RenderSettings::Current().msaaSamples = 1;
    GameObject& eye = GameObject::Create("Eye");
    eye.GetTransform().SetPosition({0.0f, 4.0f, -6.0f});
    // Pitched down 35 degrees from a height of 4, the centre ray meets y = 0 about 4 / tan 35° =
    // 5.7 ahead, at z = -0.3, close to the middle of the 6 by 6 patch where everything is
    // scattered.
    eye.GetTransform().SetRotation(Euler(35.0f, 0.0f, 0.0f));
    Camera& camera = eye.AddComponent<Camera>();
    camera.SetTarget(RenderTarget::Create(64, 64));
    camera.SetEnabled(false);

    // The fixed seed repeats the layout from run to run. Decals draw their numbers first, so they
    // lie the same whatever the drop count.
    Random random(7);
    auto decal = Material::Create("Unlit");
    decal->SetBlend(BlendMode::Alpha);
    decal->SetRenderQueue(k_QueueAlphaTest);  // decals on the floor: drawn in one sorted group
    auto quad = FlatQuad();
    MaterialPropertyBlock block;
    for (int i = 0; i < k_Decals; ++i) {
        GameObject& object = GameObject::Create("Decal");
        object.GetTransform().SetPosition({random.Range(-3.0f, 3.0f), 0.001f, random.Range(-3.0f, 3.0f)});
        object.GetTransform().SetLocalScale(Vec3(random.Range(0.1f, 0.4f)));
        object.AddComponent<MeshFilter>(quad);
        MeshRenderer& renderer = object.AddComponent<MeshRenderer>(decal);
        // The colour goes into the block, not the material: all decals keep one material and one
        // mesh, and can still share a call.
        block.SetColor("_BaseColor", {random.Range(0.3f, 0.6f), 0.0f, 0.0f, random.Range(0.5f, 1.0f)});
        renderer.SetPropertyBlock(block);
    }
    auto blood = Material::Create("Lit");
    auto drop = Drop();
    for (int i = 0; i < drops; ++i) {
        GameObject& object = GameObject::Create("Drop");
        object.GetTransform().SetPosition(
            {random.Range(-3.0f, 3.0f), random.Range(0.0f, 2.0f), random.Range(-3.0f, 3.0f)});
        object.AddComponent<MeshFilter>(drop);
        object.AddComponent<MeshRenderer>(blood);
    }

    for (auto _ : state) camera.Render();

    const FrameStats& stats = camera.LastStats();
    const int seen = stats.instances;
    // Half the objects may be out of view: with 1000 drops at least 700 must be drawn. Two
    // triangles each is the floor because a quad has 2 and a drop 8.
    if (stats.drawCalls > 4 || seen < (k_Decals + drops) / 2 || stats.triangles < seen * 2) {
        state.SkipWithError("like objects were not drawn together");
    }
    state.counters["objects"] = static_cast<double>(seen);
    state.counters["drawCalls"] = stats.drawCalls;
    state.counters["triangles"] = stats.triangles;
    ResetProcessState();
}
BENCHMARK(BM_RoomOfLikeObjects)->Arg(1000)->Arg(4000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace eng
