#pragma once
// The interface's two little sounds, a click for a press and a tick for a fingertip coming near,
// synthesized once, and a small pool of audio sources that plays them where the widget is.

#include <memory>
#include <string_view>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Ref.h"

namespace eng {
class AudioClip;
class AudioSource;
}  // namespace eng

namespace qm {

struct ClipShape {
    float startHz = 0.0f;
    float endHz = 0.0f;
    float duration = 0.0f;  // s
    float noise = 0.0f;     // share of noise, 0..1
    float amplitude = 0.0f;
};

class UiSound {
public:
    static constexpr int k_Rate = 44100;           // samples per second
    static constexpr int k_MaxSources = 6;         // sounding at once; a seventh cuts off the oldest
    static constexpr float k_SpatialBlend = 0.6f;  // mostly at the widget, a little in the head
    static constexpr ClipShape k_Click{2100.0f, 700.0f, 0.07f, 0.35f, 0.55f};
    static constexpr ClipShape k_Tick{3200.0f, 2600.0f, 0.025f, 0.2f, 0.18f};

    static void Click(eng::Vec3 at);
    static void Tick(eng::Vec3 at);
    static void Play(const std::shared_ptr<const eng::AudioClip>& clip, eng::Vec3 at, float volume);
    // A decaying gliding tone with a burst of noise at its start, mono at k_Rate; the noise is seeded
    // by the clip's name, so a clip comes out the same every run.
    static std::shared_ptr<eng::AudioClip> Make(std::string_view name, const ClipShape& shape);

    // The sources made so far, destroyed ones included until the pool is next tidied.
    static const std::vector<eng::Ref<eng::AudioSource>>& Pool() { return s_Pool; }
    static void Reset();

private:
    static eng::AudioSource* FreeSource();

    static inline std::shared_ptr<eng::AudioClip> s_Click;
    static inline std::shared_ptr<eng::AudioClip> s_Tick;
    static inline std::vector<eng::Ref<eng::AudioSource>> s_Pool;
};

}  // namespace qm
