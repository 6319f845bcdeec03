// The cost of sound: mixing a full set of impact voices, one impact sound, and making every impact
// clip at start-up. Each benchmark checks that the work it timed was done.

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "AllocationCount.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "game/feedback/ImpactAudio.h"
#include "game/feedback/ImpactSynth.h"

namespace {

constexpr int k_DeviceFrames = 512;  // one request of the sound device, about 11 ms

// Twelve looping 3D voices around the listener: placing them and rendering one device request.
void BM_MixTwelveVoices(benchmark::State& state) {
    eng::ResetProcessState();
    eng::AudioSystem audio(eng::AudioOutput::Manual);
    eng::GameObject::Create("ears").AddComponent<eng::AudioListener>();
    const auto clip = eng::AudioClip::Create("clash", qm::ImpactSynth::ForKind(qm::ImpactSound::Clash), 1, 44100);
    for (int i = 0; i < 12; ++i) {
        eng::GameObject& object = eng::GameObject::Create("voice");
        object.GetTransform().SetPosition({std::cos(float(i)) * 3.0f, 0.0f, std::sin(float(i)) * 3.0f});
        auto& source = object.AddComponent<eng::AudioSource>();
        source.clip = clip;
        source.loop = true;
        source.spatialBlend = 1.0f;
        source.Play();
    }
    std::vector<float> mix(size_t(k_DeviceFrames) * eng::AudioSystem::k_MixChannels);
    double energy = 0;
    for (auto _ : state) {
        audio.Update();
        audio.Render(mix);
        energy += double(mix[100]) * mix[100];
        benchmark::DoNotOptimize(mix.data());
    }
    if (energy <= 0) state.SkipWithError("the mix was silent");
    state.SetItemsProcessed(state.iterations() * k_DeviceFrames);
    eng::ResetProcessState();
}
BENCHMARK(BM_MixTwelveVoices);

// One impact sound through the player, voices already warm: no allocation.
void BM_ImpactPlay(benchmark::State& state) {
    eng::ResetProcessState();
    eng::SetProcessArguments({"quillmarch"});
    eng::AudioSystem audio(eng::AudioOutput::Manual);
    eng::Application::StartUp();
    for (int i = 0; i < qm::ImpactAudio::k_Voices; ++i) qm::ImpactAudio::Play(qm::ImpactSound::Flesh, {0, 0, 1}, 0.5f);
    const uint64_t before = bench::AllocationCount();
    int i = 0;
    for (auto _ : state) qm::ImpactAudio::Play(qm::ImpactSound::Clash, {float(++i % 7), 0, 1}, 0.8f);
    if (bench::AllocationCount() != before) state.SkipWithError("a sound allocated");
    if (!qm::ImpactAudio::Instance()->Voice(0)->IsPlaying()) state.SkipWithError("nothing played");
    eng::ResetProcessState();
}
BENCHMARK(BM_ImpactPlay);

// Every impact clip made in code, as the player does once at start-up.
void BM_SynthesizeImpactClips(benchmark::State& state) {
    size_t samples = 0;
    for (auto _ : state) {
        samples = 0;
        for (int k = 0; k < qm::k_ImpactSoundCount; ++k) samples += qm::ImpactSynth::ForKind(qm::ImpactSound(k)).size();
        benchmark::DoNotOptimize(samples);
    }
    if (samples < 100000) state.SkipWithError("clips missing");
    state.counters["samples"] = double(samples);
}
BENCHMARK(BM_SynthesizeImpactClips)->Unit(benchmark::kMillisecond);

}  // namespace
