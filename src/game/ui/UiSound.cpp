/*
 * Synthesizes the interface sounds in memory and plays them through reused sources. Click and Tick
 * build their clip on first use and pass it to Play, which takes a source from FreeSource, moves
 * it to the widget and starts it. Clips and pool are static, shared by every widget until Reset
 * drops them.
 */
#include "game/ui/UiSound.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/Random.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "game/session/DedicatedServer.h"

namespace qm {
namespace {

constexpr float k_Decay = 7.0f;         // per clip length: the tone dies away over the clip
constexpr float k_NoiseDecay = 20.0f;   // per clip length: the noise is only the attack
constexpr float k_RampSamples = 40.0f;  // a short fade in keeps the start from popping

// FNV-1a: a stable hash, so the same name gives the same noise on every platform.
uint64_t NameSeed(std::string_view name) {
    uint64_t hash = 1469598103934665603ull;
    for (const char c : name) {
        // Through uint8_t, because char is signed on some platforms and a byte above 127 would
        // then give another seed.
        hash ^= static_cast<uint8_t>(c);
        hash *= 1099511628211ull;
    }
    return hash;
}

// The initializer is there for its side effect, registering Reset; the value itself is not read.
const bool k_ResetRegistered = [] {
    eng::RegisterProcessReset(&UiSound::Reset);
    return true;
}();

}  // namespace

std::shared_ptr<eng::AudioClip> UiSound::Make(std::string_view name, const ClipShape& shape) {
    const int count = static_cast<int>(std::ceil(static_cast<double>(shape.duration) * k_Rate));
    // At least one sample: a duration of 0 skips the loop and yields a single silent one.
    std::vector<float> samples(static_cast<size_t>(std::max(count, 1)), 0.0f);
    eng::Random random(NameSeed(name));
    double phase = 0.0;
    for (int i = 0; i < count; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(count);
        const double frequency = shape.startHz + (shape.endHz - shape.startHz) * t;
        // The phase is summed step by step because the frequency glides; taking the sine of
        // frequency times time would bend the pitch away from the intended glide.
        phase += frequency * 2.0 * std::numbers::pi / k_Rate;
        const float r = random.Next01();
        const float tone = (1.0f - shape.noise) * static_cast<float>(std::sin(phase));
        const float noise = std::exp(-k_NoiseDecay * t) * (2.0f * r - 1.0f) * shape.noise;
        // The outer decay applies to the noise as well: a tenth of the way in, the tone is at
        // about 0.50 of its strength and the noise at about 0.07. The ramp starts at 0 and reaches
        // full level at sample 40, under a millisecond in.
        samples[static_cast<size_t>(i)] = std::exp(-k_Decay * t) *
                                          std::min(1.0f, static_cast<float>(i) / k_RampSamples) * shape.amplitude *
                                          (tone + noise);
    }
    return eng::AudioClip::Create(std::string(name), std::move(samples), 1, k_Rate);
}

void UiSound::Click(eng::Vec3 at) {
    if (!s_Click) s_Click = Make("UiClick", k_Click);
    Play(s_Click, at, 1.0f);
}

void UiSound::Tick(eng::Vec3 at) {
    if (!s_Tick) s_Tick = Make("UiTick", k_Tick);
    Play(s_Tick, at, 1.0f);
}

eng::AudioSource* UiSound::FreeSource() {
    for (const eng::Ref<eng::AudioSource>& ref : s_Pool) {
        eng::AudioSource* source = ref.Get();
        if (source && !source->IsPlaying()) return source;
    }
    // Destroyed sources go before the count, so they don't use up the limit and the front one
    // returned below is a live one.
    std::erase_if(s_Pool, [](const eng::Ref<eng::AudioSource>& ref) { return !ref.Get(); });
    // All busy: past the limit the oldest is cut off rather than a seventh made.
    if (static_cast<int>(s_Pool.size()) >= k_MaxSources) return s_Pool.front().Get();
    eng::GameObject& object = eng::GameObject::Create("UiSound");
    eng::AudioSource& source = object.AddComponent<eng::AudioSource>();
    source.spatialBlend = k_SpatialBlend;
    // Play starts the source itself, once place, clip and volume are set.
    source.playOnStart = false;
    s_Pool.emplace_back(&source);
    return &source;
}

void UiSound::Play(const std::shared_ptr<const eng::AudioClip>& clip, eng::Vec3 at, float volume) {
    if (DedicatedServer::Active() || !clip) return;
    eng::AudioSource* source = FreeSource();
    if (!source) return;
    source->GetTransform().SetPosition(at);
    source->clip = clip;
    source->volume = volume;
    source->Play();
}

void UiSound::Reset() {
    // With the pool and clips let go, the next Click or Tick builds its clip anew.
    s_Pool.clear();
    s_Click.reset();
    s_Tick.reset();
}

}  // namespace qm
