/*
 * Turns the settings of a scene object into OpenAL source state. Play and PlayOneShot take a voice
 * through EnsureVoice, attach a clip and start it; RefreshVoice then rewrites place, width, gain,
 * pitch and filter at each refresh. The enabled sources stand in one shared list that the audio
 * system walks. Each voice remembers the mixer generation that made it, and its OpenAL name is
 * used only while that generation is current.
 */
#include "engine/audio/AudioSource.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>

#include "engine/audio/AudioBackend.h"
#include "engine/audio/AudioListener.h"
#include "engine/math/Scalar.h"
#include "engine/scene/GameObject.h"

namespace eng {
namespace {

constexpr float k_LeastPitch = 0.05f;      // the mixer refuses 0 and below
constexpr float k_MostPitch = 8.0f;        // beyond it a clip is a click
constexpr float k_CentreDistance = 1e-4f;  // m; a source this close is heard from inside the head
constexpr float k_TwoPi = 2.0f * k_Pi;

std::vector<AudioSource*>& EnabledSources() {
    static std::vector<AudioSource*> sources;
    return sources;
}

void Forget(AudioSource* source) {
    auto& sources = EnabledSources();
    sources.erase(std::remove(sources.begin(), sources.end(), source), sources.end());
}

}  // namespace

AudioSource::AudioSource() = default;

// Cleans up again in case OnDestroy did not run. Doing both is harmless, since Release leaves no
// voices behind and Forget ignores a source that is not listed.
AudioSource::~AudioSource() {
    Forget(this);
    Release();
}

const std::vector<AudioSource*>& AudioSource::Enabled() { return EnabledSources(); }

void AudioSource::OnStart() {
    if (playOnStart) Play();
}

void AudioSource::OnEnable() { EnabledSources().push_back(this); }

void AudioSource::OnDisable() {
    Forget(this);
    Stop();
}

void AudioSource::OnDestroy() {
    Forget(this);
    Release();
}

// Makes the voice usable in the current mixer. A voice from an earlier generation is reset without
// deleting its name, as that number may now belong to another source. The reset also clears
// `playing` and `scale`, so callers set those afterwards.
bool AudioSource::EnsureVoice(Voice& voice) {
    if (!AudioBackend::Live()) return false;
    const uint64_t generation = AudioBackend::Generation();
    if (voice.source && voice.generation == generation) return true;
    voice = Voice{};
    ALuint source = 0;
    alGenSources(1, &source);
    if (alGetError() != AL_NO_ERROR || source == 0) return false;
    // Places are given relative to the listener and roll-off is worked out here, not by the mixer.
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    voice.source = source;
    voice.generation = generation;
    return true;
}

// Blend moves the gain from unattenuated to fully rolled off. With volume 0.8, blend 0.5, a
// logarithmic roll-off, minimum 1 m and distance 4 m, the attenuation is 0.25, the blended value
// 0.625 and the result 0.5.
float AudioSource::EffectiveGain(const ListenerState& listener) const {
    if (mute) return 0.0f;
    const Vec3 offset = GetTransform().Position() - listener.position;
    const float distance = Length(offset);
    if (!IsFinite(distance) || !IsFinite(volume)) return 0.0f;
    const float blend = IsFinite(spatialBlend) ? Clamp01(spatialBlend) : 1.0f;
    const float attenuation = RollOffGain(rollOff, distance, minDistance, maxDistance);
    return Clamp01(volume) * LerpUnclamped(1.0f, attenuation, blend);
}

void AudioSource::RefreshVoice(Voice& voice, const ListenerState& listener, bool isMain) {
    if (!voice.source || voice.generation != AudioBackend::Generation()) return;
    // The mixer is right-handed: our +z (forward) is its -z.
    const Vec3 local = Inverse(listener.rotation) * (GetTransform().Position() - listener.position);
    const float distance = Length(local);
    const float spreadAngle = SpreadAngle(spatialBlend, spread);
    ALfloat place[3] = {0.0f, 0.0f, 0.0f};
    float radius = 0.0f;
    // A 3D sound is placed at distance 1 in its direction, because RadiusForSpread assumes that
    // distance; the real distance only affects the gain. Blend 1 with a spread of 60 degrees gives
    // a radius of sin(30°) = 0.5. A source that is too close, misplaced or spread all around stays
    // at the listener's origin, which also avoids dividing by a zero length.
    if (IsFinite(distance) && distance > k_CentreDistance && spreadAngle < k_TwoPi) {
        const Vec3 direction = local / distance;
        place[0] = direction.x;
        place[1] = direction.y;
        place[2] = -direction.z;
        radius = RadiusForSpread(spreadAngle);
    }
    alSourcefv(voice.source, AL_POSITION, place);
    alSourcef(voice.source, AL_SOURCE_RADIUS, radius);
    alSourcef(voice.source, AL_GAIN, Clamp01(EffectiveGain(listener) * voice.scale));
    alSourcef(voice.source, AL_PITCH, IsFinite(pitch) ? Clamp(pitch, k_LeastPitch, k_MostPitch) : 1.0f);
    // Looping a source in OpenAL would repeat the buffers queued on it, so a stream keeps the
    // AL_FALSE that Play set.
    if (isMain && !m_Stream) alSourcei(voice.source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    const AudioBackend* backend = AudioBackend::Live();
    if (backend && backend->HasFilters()) {
        const bool filtered = listener.muffled && !bypassListenerEffects;
        // OpenAL copies a filter's settings when it is attached, so attaching it anew at each
        // refresh is what brings a changed gain to the source.
        alSourcei(voice.source, AL_DIRECT_FILTER,
                  filtered ? static_cast<ALint>(backend->LowPassFilter()) : static_cast<ALint>(AL_FILTER_NULL));
    }
}

void AudioSource::Refresh(const ListenerState& listener) {
    RefreshVoice(m_Main, listener, true);
    for (Voice& oneShot : m_OneShots) RefreshVoice(oneShot, listener, false);
}

// Restarts the main voice. Without a clip or a mixer it returns before touching whatever plays
// now.
void AudioSource::Play() {
    if (!clip || !EnsureVoice(m_Main)) return;
    StopStream();
    alSourceStop(m_Main.source);
    // Lets go of the old buffer; OpenAL takes a buffer change only on a source that is not
    // playing, hence the stop before it.
    alSourcei(m_Main.source, AL_BUFFER, 0);
    m_Main.playing = clip;
    m_Main.scale = 1.0f;
    const ListenerState listener = ListenerState::Current();
    if (clip->IsStream()) {
        // Must be set before RefreshVoice, which looks at m_Stream to decide whether to leave
        // looping alone.
        m_Stream = std::make_unique<StreamFeed>();
        m_Stream->source = m_Main.source;
        m_Stream->clip = clip;
        alSourcei(m_Main.source, AL_LOOPING, AL_FALSE);
        RefreshVoice(m_Main, listener, true);
        // The mixer queues the first samples and starts it at its next render.
        AudioBackend::Live()->AddStream(*m_Stream);
        return;
    }
    const uint32_t buffer = clip->MixerBuffer();
    if (!buffer) return;
    alSourcei(m_Main.source, AL_BUFFER, static_cast<ALint>(buffer));
    RefreshVoice(m_Main, listener, true);
    alSourcePlay(m_Main.source);
}

void AudioSource::PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale) {
    if (!oneShot || oneShot->IsStream() || !AudioBackend::Live()) return;
    const uint32_t buffer = oneShot->MixerBuffer();
    if (!buffer) return;
    // A free voice if there is one, else the one that started longest ago.
    Voice* voice = nullptr;
    for (Voice& candidate : m_OneShots) {
        // Stopped is the default, so a voice with no source, or one from an earlier mixer, counts
        // as free and EnsureVoice renews it.
        ALint state = AL_STOPPED;
        if (candidate.source && candidate.generation == AudioBackend::Generation())
            alGetSourcei(candidate.source, AL_SOURCE_STATE, &state);
        if (state != AL_PLAYING) {
            voice = &candidate;
            break;
        }
    }
    if (!voice && static_cast<int>(m_OneShots.size()) < k_OneShotVoices) voice = &m_OneShots.emplace_back();
    if (!voice) {
        // Reached only when all six voices exist and are playing, so the index is in range even
        // though Release empties the list without resetting it. It goes round from 5 back to 0.
        voice = &m_OneShots[size_t(m_NextOneShot)];
        m_NextOneShot = (m_NextOneShot + 1) % k_OneShotVoices;
    }
    if (!EnsureVoice(*voice)) return;
    alSourceStop(voice->source);
    alSourcei(voice->source, AL_BUFFER, static_cast<ALint>(buffer));
    alSourcei(voice->source, AL_LOOPING, AL_FALSE);
    voice->playing = std::move(oneShot);
    // The scale may exceed 1; RefreshVoice clamps the product. A gain of 0.5 with a scale of 3
    // plays at 1, while a negative or non-finite scale is silent.
    voice->scale = IsFinite(volumeScale) ? std::max(volumeScale, 0.0f) : 0.0f;
    RefreshVoice(*voice, ListenerState::Current(), false);
    alSourcePlay(voice->source);
}

// The order matters: the mixer stops feeding the source, the source stops, its queue is emptied,
// and only then can the buffers go, since OpenAL refuses to delete a buffer still in use. After a
// change of generation the names are no longer ours, so only the feed itself is dropped.
void AudioSource::StopStream() {
    if (!m_Stream) return;
    if (AudioBackend* backend = AudioBackend::Live(); backend && m_Main.generation == AudioBackend::Generation()) {
        backend->RemoveStream(*m_Stream);
        alSourceStop(m_Main.source);
        alSourcei(m_Main.source, AL_BUFFER, 0);  // unqueues every buffer of the stream
        alDeleteBuffers(static_cast<ALsizei>(m_Stream->buffers.size()), m_Stream->buffers.data());
    }
    m_Stream.reset();
}

// Keeps the voices and their OpenAL sources, so the next sound can use them again; Release is what
// gives them back.
void AudioSource::Stop() {
    StopStream();
    const bool live = AudioBackend::Live() != nullptr;
    const uint64_t generation = AudioBackend::Generation();
    if (live && m_Main.source && m_Main.generation == generation) alSourceStop(m_Main.source);
    for (Voice& oneShot : m_OneShots) {
        if (live && oneShot.source && oneShot.generation == generation) alSourceStop(oneShot.source);
    }
}

bool AudioSource::IsPlaying() const {
    if (m_Stream) return true;
    if (!AudioBackend::Live() || !m_Main.source || m_Main.generation != AudioBackend::Generation()) return false;
    ALint state = AL_STOPPED;
    alGetSourcei(m_Main.source, AL_SOURCE_STATE, &state);
    return state == AL_PLAYING;
}

void AudioSource::Release() {
    StopStream();
    const bool live = AudioBackend::Live() != nullptr;
    const uint64_t generation = AudioBackend::Generation();
    auto free = [&](Voice& voice) {
        // The source is deleted before the voice lets go of its clip, so the clip outlives the
        // source's use of its buffer.
        if (live && voice.source && voice.generation == generation) alDeleteSources(1, &voice.source);
        voice = Voice{};
    };
    free(m_Main);
    for (Voice& oneShot : m_OneShots) free(oneShot);
    m_OneShots.clear();
}

}  // namespace eng
