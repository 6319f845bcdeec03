// A body measures its skin for its interior at the first wound that opens it, in the frame of the
// hit: it has to leave most of a 90 Hz frame to everything else.

#include <benchmark/benchmark.h>

#include "content/characters/Characters.h"
#include "game/body/fit/BodyFit.h"
#include "support/DecodedCharacter.h"
#include "support/SkinTestBody.h"

namespace qm {
namespace {

void BM_MeasureFitOfASkinnedBody(benchmark::State& state) {
    static const test::SkinTestBody body = test::SkinTestBody::Make();
    const SkinBodyView view = body.View();
    for (auto _ : state) {
        const TrunkFit fit = BodyFit::MeasureFit(view);
        // Every measured limb and the chest must come from the skin, not the defaults.
        if (fit.limbs[static_cast<size_t>(Bone::ShinR)].size() != BodyFit::k_LimbSlices ||
            fit.chestHalfWidth == TrunkFit::Default().chestHalfWidth)
            state.SkipWithError("the skin was not measured");
        benchmark::DoNotOptimize(fit.chestFront);
    }
    state.counters["vertices"] = static_cast<double>(body.parts[0].pos.size() + body.parts[1].pos.size());
}
BENCHMARK(BM_MeasureFitOfASkinnedBody)->Unit(benchmark::kMillisecond);

void BM_MeasureFitOfTheMan(benchmark::State& state) {
    static const std::shared_ptr<CharacterModel> model = MakeCharacterMeshes(BodyType::Male);
    static const test::DecodedCharacter decoded(*model);
    const SkinBodyView view = decoded.View();
    for (auto _ : state) {
        const TrunkFit fit = BodyFit::MeasureFit(view);
        if (!fit.HasSkull() || fit.limbs[static_cast<size_t>(Bone::ThighL)].empty())
            state.SkipWithError("the character was not measured");
        benchmark::DoNotOptimize(fit.chestFront);
    }
    state.counters["vertices"] = static_cast<double>(decoded.parts[0].pos.size() + decoded.parts[1].pos.size());
}
BENCHMARK(BM_MeasureFitOfTheMan)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qm
