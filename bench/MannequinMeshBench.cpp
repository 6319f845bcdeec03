// A stump and its severed piece are built at run time, one pair per cut: what one costs.

#include <benchmark/benchmark.h>

#include "engine/render/Mesh.h"
#include "game/body/mesh/MannequinMesh.h"

namespace qm {
namespace {

const SegmentProfile& Thigh() {
    static const SegmentProfile profile(
        false, false,
        {{0.0f, 0.082f, 0.08f}, {0.135f, 0.076f, 0.074f}, {0.3375f, 0.058f, 0.057f}, {0.45f, 0.05f, 0.05f}});
    return profile;
}

void BM_CutThighIntoStumpAndPiece(benchmark::State& state) {
    const CutPlane cut(eng::Vec3(0.0f, 0.22f, 0.0f), eng::Vec3(0.25f, 1.0f, -0.1f));
    for (auto _ : state) {
        auto stump = MannequinMesh::Segment("ThighStump", Thigh(), cut, false, 0.32f);
        auto piece = MannequinMesh::Segment("ThighPiece", Thigh(), cut, true, 0.32f);
        // Each carries the skin grid and a three-layer cap.
        if (stump->VertexCount() != 315 + 64 || piece->SubMeshCount() != 3) state.SkipWithError("wrong cut mesh");
        benchmark::DoNotOptimize(stump.get());
        benchmark::DoNotOptimize(piece.get());
    }
}
BENCHMARK(BM_CutThighIntoStumpAndPiece)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qm
