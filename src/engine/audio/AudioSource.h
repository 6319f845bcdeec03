#pragma once
// A sound in the scene. It plays its clip from its object's position: fully 3D (spatial blend 1)
// with a roll-off between the minimum and maximum distance, fully 2D (blend 0) in the listener's
// head, or in between. A stream clip plays until stopped, pulling samples as the mix needs them.
// One-shots play other clips over the main one without cutting it. There is no Doppler effect.

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSpatial.h"
#include "engine/scene/Component.h"

namespace eng {

struct ListenerState;
struct StreamFeed;

class AudioSource final : public Component {
public:
    static constexpr int k_OneShotVoices = 6;  // overlapping one-shots per source; a seventh cuts the oldest

    std::shared_ptr<const AudioClip> clip;
    float volume = 1.0f;         // 0 to 1
    float pitch = 1.0f;          // playback speed; also shifts the pitch
    bool loop = false;           // a stream clip plays on regardless
    bool playOnStart = false;    // starts before the source's first frame
    float spatialBlend = 0.0f;   // 0: in the head (2D), 1: at the object (3D)
    float minDistance = 1.0f;    // m; full volume within it
    float maxDistance = 500.0f;  // m; silent (linear) or no quieter (logarithmic) beyond it
    RollOff rollOff = RollOff::Logarithmic;
    float spread = 0.0f;  // degrees; how wide a 3D sound is at least
    bool mute = false;
    bool bypassListenerEffects = false;  // not muffled by the listener's low-pass

    AudioSource();
    ~AudioSource() override;

    // Starts the clip from its beginning (a stream from wherever its reader is). Nothing without a
    // clip or without a mixer.
    void Play();
    // Stops the main clip and every one-shot.
    void Stop();
    // The main clip is playing (a stream counts until it is stopped).
    bool IsPlaying() const;
    // Plays a clip once over whatever this source plays, at volume × `volumeScale`, with the
    // source's pitch and place.
    void PlayOneShot(std::shared_ptr<const AudioClip> oneShot, float volumeScale = 1.0f);

    // Brings the mixer up to date with this source's place and settings; the audio system calls
    // it every frame for every enabled source.
    void Refresh(const ListenerState& listener);
    // The sources enabled now, in order of enabling.
    static const std::vector<AudioSource*>& Enabled();

    // The gain this source has now, volume and roll-off included (0 when muted or misplaced).
    float EffectiveGain(const ListenerState& listener) const;

protected:
    void OnStart() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    struct Voice {
        uint32_t source = 0;
        uint64_t generation = 0;  // the mixer opening that made `source`
        std::shared_ptr<const AudioClip> playing;
        float scale = 1.0f;
    };

    bool EnsureVoice(Voice& voice);
    void RefreshVoice(Voice& voice, const ListenerState& listener, bool isMain);
    void StopStream();
    void Release();

    Voice m_Main;
    std::vector<Voice> m_OneShots;
    int m_NextOneShot = 0;
    std::unique_ptr<StreamFeed> m_Stream;  // set while a stream plays
};

}  // namespace eng
