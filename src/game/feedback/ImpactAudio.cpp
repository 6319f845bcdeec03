/*
 * Plays impact sounds at points in the world through a single object made on first use. Play
 * checks the request and finds or creates that object; PlayClamped then takes the next voice in a
 * ring, picks a clip and sets pitch and volume from the intensity. OnCreate publishes the shared
 * instance and prepares the clips and voices, so it must have run before anything can sound.
 */
#include "game/feedback/ImpactAudio.h"

#include <fmt/format.h>

#include <optional>
#include <string>

#include "engine/math/Scalar.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/feedback/ImpactSynth.h"
#include "game/session/DedicatedServer.h"

namespace qm {
namespace {

constexpr float k_Silent = 0.02f;            // intensity at or below which nothing plays
constexpr float k_VoiceMinDistance = 0.5f;   // m; full volume within it
constexpr float k_VoiceMaxDistance = 25.0f;  // m; no quieter beyond it
// Recordings: harder hits sound slightly deeper.
constexpr float k_RecordedPitch = 1.04f, k_RecordedPitchPerIntensity = -0.08f, k_RecordedPitchJitter = 0.03f;
// Clips made in code: harder hits sound higher, as a struck thing rings faster.
constexpr float k_SynthPitch = 0.9f, k_SynthPitchPerIntensity = 0.25f, k_SynthPitchJitter = 0.04f;
// The two add up to 1, so a hit of intensity 1 plays at exactly full volume.
constexpr float k_LeastVolume = 0.15f, k_VolumePerIntensity = 0.85f;

// Kinds that borrow another kind's recordings when they have none of their own.
std::optional<ImpactSound> BorrowsFrom(ImpactSound kind) {
    // Borrowing goes one step only; the lenders, Flesh and Squelch, have no lender of their own.
    switch (kind) {
        case ImpactSound::Stab:
            return ImpactSound::Flesh;
        case ImpactSound::Gush:
        case ImpactSound::Guts:
            return ImpactSound::Squelch;
        default:
            return std::nullopt;
    }
}

}  // namespace

void ImpactAudio::Play(ImpactSound kind, eng::Vec3 position, float intensity) {
    // The kind indexes fixed arrays further on, so a value past the end is dropped here.
    if (ToIndex(kind) >= k_ImpactSoundCount) return;
    if (!s_Instance) {
        if (!eng::Application::Running() || DedicatedServer::Active()) return;
        if (!Create()) return;
    }
    // A NaN or infinite intensity becomes 0, which PlayClamped treats as silence.
    s_Instance->PlayClamped(kind, position, eng::IsFinite(intensity) ? eng::Clamp01(intensity) : 0.0f);
}

ImpactAudio* ImpactAudio::Create() {
    eng::GameObject& object = eng::GameObject::Create("ImpactAudio");
    object.AddComponent<ImpactAudio>();
    // Reads back what OnCreate published, so this relies on AddComponent having run OnCreate
    // before it returns.
    return s_Instance.Get();
}

void ImpactAudio::OnCreate() {
    // A second player removes its own object and leaves the first one published.
    if (s_Instance && s_Instance.Get() != this) {
        eng::Scene::Destroy(Object());
        return;
    }
    s_Instance = this;
    for (int kind = 0; kind < k_ImpactSoundCount; ++kind) {
        const auto sound = static_cast<ImpactSound>(kind);
        const std::string_view folder = k_ImpactSoundFolders[size_t(kind)];
        // Made even for kinds that have recordings, so that Choose has a fallback for each kind.
        m_Clips[size_t(kind)] = eng::AudioClip::Create(std::string(folder), ImpactSynth::ForKind(sound), 1, k_Rate);
        m_Recorded[size_t(kind)] = eng::AudioClip::LoadFolder(std::string(k_Folder) + std::string(folder));
        // No recording has index -1, so the first pick is never taken for a repeat.
        m_LastPick[size_t(kind)] = -1;
    }
    for (int i = 0; i < k_Voices; ++i) {
        eng::GameObject& voice = eng::GameObject::Create(fmt::format("Voice{}", i), &GetTransform());
        auto& source = voice.AddComponent<eng::AudioSource>();
        source.playOnStart = false;
        source.spatialBlend = 1.0f;
        source.minDistance = k_VoiceMinDistance;
        source.maxDistance = k_VoiceMaxDistance;
        source.rollOff = eng::RollOff::Logarithmic;
        m_Sources[size_t(i)] = source;
    }
}

void ImpactAudio::OnDestroy() {
    // A rejected duplicate is destroyed as well, and it must not unpublish the real player.
    if (s_Instance.Get() == this) s_Instance = nullptr;
}

// A scene forgotten without callbacks (as between tests) must not leave the player published.
ImpactAudio::~ImpactAudio() {
    if (s_Instance.Get() == this) s_Instance = nullptr;
}

// Needs at least one recording for the kind, which Choose checks first. A repeat moves on to the
// next, wrapping round: with three recordings, picking 2 after 2 gives 0. A borrowing kind passes
// its lender, so Stab and Flesh share one memory of the last pick.
std::shared_ptr<eng::AudioClip> ImpactAudio::PickRecording(ImpactSound kind) {
    const auto& recordings = m_Recorded[size_t(ToIndex(kind))];
    const int n = static_cast<int>(recordings.size());
    int& last = m_LastPick[size_t(ToIndex(kind))];
    int pick = m_Random.RangeInt(0, n);
    // The same recording twice in a row gives the trick away.
    if (n >= 2 && pick == last) pick = (pick + 1) % n;
    last = pick;
    return recordings[size_t(pick)];
}

// Prefers the kind's own recordings, then the lender's, then the clip made in code. The flag tells
// the caller which pitch rule applies.
std::shared_ptr<eng::AudioClip> ImpactAudio::Choose(ImpactSound kind, bool& recorded) {
    recorded = true;
    if (!Recorded(kind).empty()) return PickRecording(kind);
    if (const std::optional<ImpactSound> lender = BorrowsFrom(kind); lender && !Recorded(*lender).empty())
        return PickRecording(*lender);
    recorded = false;
    return Clip(kind);
}

void ImpactAudio::PlayClamped(ImpactSound kind, eng::Vec3 position, float intensity) {
    if (intensity <= k_Silent) return;
    eng::AudioSource* voice = m_Sources[size_t(m_Next)].Get();
    // Advances before the null test, so a lost voice costs one sound and does not block the ring.
    // Voices are reused in turn, whether or not they have finished.
    m_Next = (m_Next + 1) % k_Voices;
    if (!voice) return;
    voice->GetTransform().SetPosition(position);
    bool recorded = false;
    std::shared_ptr<eng::AudioClip> clip = Choose(kind, recorded);
    if (!clip) return;
    if (recorded) {
        // At intensity 0.5 a recording plays at 1.0 give or take 0.03, a synthesized clip at 1.025
        // give or take 0.04.
        voice->pitch = k_RecordedPitch + k_RecordedPitchPerIntensity * intensity +
                       m_Random.Range(-k_RecordedPitchJitter, k_RecordedPitchJitter);
    } else {
        voice->pitch = k_SynthPitch + k_SynthPitchPerIntensity * intensity +
                       m_Random.Range(-k_SynthPitchJitter, k_SynthPitchJitter);
    }
    voice->volume = k_LeastVolume + k_VolumePerIntensity * intensity;
    voice->clip = std::move(clip);
    voice->Play();
}

}  // namespace qm
