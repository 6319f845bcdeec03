// A skinned body loses a limb or is cut in two at the moment of a hit: both must fit into one 90 Hz
// frame with room to spare (a limb with its cap and the piece that falls off within 3 ms, a
// bisection within 5 ms).

#include <benchmark/benchmark.h>

#include "engine/render/Mesh.h"
#include "support/CharacterBody.h"

namespace qm {
namespace {

// The larger of the two generated characters.
const test::CharacterBody& Body() {
    static const test::CharacterBody body = [] {
        test::CharacterBody male = test::CharacterBody::Make(BodyType::Male);
        test::CharacterBody female = test::CharacterBody::Make(BodyType::Female);
        return male.parts[0].pos.size() >= female.parts[0].pos.size() ? male : female;
    }();
    return body;
}

void BM_SkinnedLimbCutWithCapAndPiece(benchmark::State& state) {
    const test::CharacterBody& body = Body();
    DismemberState cut;
    cut.ApplyCut(Bone::ThighL, 0.45f, eng::Normalized(eng::Vec3(0.2f, 1.0f, 0.1f)), false);
    const std::vector<eng::Mat4> skin = body.RestSkin();
    const int boneList = body.parts[0].SubCount() + 1;
    for (auto _ : state) {
        const auto stump = RebuildMeshes(body.View(), cut);
        const auto piece = SeveredPieceMeshes(body.View(), cut.leftLeg, skin, eng::Mat4(1.0f));
        // The stump mesh carries its three cap submeshes with bones in them, and the piece its face.
        if (stump.size() != 2 || stump[0]->GetSubMesh(boneList).indices.empty() || piece.empty() || !piece[0] ||
            piece[0]->GetSubMesh(boneList).indices.empty())
            state.SkipWithError("wrong cut meshes");
        benchmark::DoNotOptimize(stump.data());
        benchmark::DoNotOptimize(piece.data());
    }
    state.counters["vertices"] = static_cast<double>(body.parts[0].pos.size() + body.parts[1].pos.size());
}
BENCHMARK(BM_SkinnedLimbCutWithCapAndPiece)->Unit(benchmark::kMillisecond);

void BM_SkinnedBodyBisection(benchmark::State& state) {
    const test::CharacterBody& body = Body();
    DismemberState lost;
    lost.ApplyCut(Bone::ForearmR, 0.5f, eng::k_Up, false);
    const int boneList = body.parts[0].SubCount() + 1;
    for (auto _ : state) {
        const BisectResult r = BuildBisected(body.View(), lost, TorsoCut{Bone::Chest, 0.08f});
        if (!r.Ok() || r.meshes.size() != 2 || !r.meshes[0] || r.meshes[0]->GetSubMesh(boneList).indices.empty())
            state.SkipWithError("wrong bisected meshes");
        benchmark::DoNotOptimize(r.meshes.data());
    }
}
BENCHMARK(BM_SkinnedBodyBisection)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm
