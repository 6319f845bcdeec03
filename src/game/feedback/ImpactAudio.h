#pragma once
// The game's one player of short positional sound effects: clashes, cuts, stabs, blunt hits,
// parries, squelches, swings, drawing and sheathing, falls, grabs and the like. Anything calls Play
// with a kind, a world point and an intensity. A kind plays one of its recordings when the
// resources hold any, else the clip made for it in code, so the game is never silent for want of
// assets. Twelve positional voices are taken in turn; a thirteenth sound in a row cuts the oldest.

#include <array>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/Random.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/feedback/ImpactSound.h"

namespace qm {

class ImpactAudio final : public eng::Component {
public:
    static constexpr int k_Rate = 44100;  // samples per second of the clips made in code
    static constexpr int k_Voices = 12;
    static constexpr const char* k_Folder = "QuillmarchAudio/";  // followed by the kind's folder

    ~ImpactAudio() override;

    // Plays a sound of the kind at a world point; intensity is clamped to 0..1 (a non-finite one
    // plays nothing). The first call makes the player, except on a dedicated server or while the
    // application is not running, when nothing happens.
    static void Play(ImpactSound kind, eng::Vec3 position, float intensity);

    // The player, once made.
    static ImpactAudio* Instance() { return s_Instance.Get(); }

    // What a kind plays without recordings, and the recordings found for it.
    const std::shared_ptr<eng::AudioClip>& Clip(ImpactSound kind) const { return m_Clips[size_t(ToIndex(kind))]; }
    const std::vector<std::shared_ptr<eng::AudioClip>>& Recorded(ImpactSound kind) const {
        return m_Recorded[size_t(ToIndex(kind))];
    }
    eng::AudioSource* Voice(int index) const { return m_Sources[size_t(index)].Get(); }
    int NextVoice() const { return m_Next; }

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    static ImpactAudio* Create();
    void PlayClamped(ImpactSound kind, eng::Vec3 position, float intensity);
    // The clip to play; `recorded` tells whether it is a recording.
    std::shared_ptr<eng::AudioClip> Choose(ImpactSound kind, bool& recorded);
    std::shared_ptr<eng::AudioClip> PickRecording(ImpactSound kind);

    static inline eng::Ref<ImpactAudio> s_Instance{};

    std::array<std::shared_ptr<eng::AudioClip>, k_ImpactSoundCount> m_Clips;
    std::array<std::vector<std::shared_ptr<eng::AudioClip>>, k_ImpactSoundCount> m_Recorded;
    std::array<int, k_ImpactSoundCount> m_LastPick{};
    std::array<eng::Ref<eng::AudioSource>, k_Voices> m_Sources;
    int m_Next = 0;
    eng::Random m_Random;
};

}  // namespace qm
