#pragma once
// How a failing body feels from inside. On the local player's head camera: from the replicated
// health it closes a dark tunnel in, washes the colour out, muffles hearing through the listener's
// low-pass filter, beats a heart (with a pulse in both hands once it is loud) and covers lost eyes;
// a winded player sees the view breathe. Every effect eases towards its level. Late in each frame,
// on unscaled time.

#include <cstdint>
#include <memory>

#include "engine/render/ShaderProperties.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace eng {
class AudioClip;
class AudioLowPassFilter;
class AudioSource;
class Renderer;
}  // namespace eng

namespace qm {

class IPoseSource;

// A health band: an effect is 0 at `from` and full at `to`.
struct HealthBand {
    float from = 0.0f;
    float to = 0.0f;
};

class VitalsFx final : public eng::Component {
public:
    static constexpr int k_BeatRate = 22050;              // samples per second
    static constexpr int k_BeatSamples = 13671;           // 0.62 s
    static constexpr float k_BleedPenalty = 0.12f;        // health the worst bleeding takes off the effects
    static constexpr float k_BleedForFullPenalty = 6.0f;  // health per second
    static constexpr float k_BleedHeartLoudness = 0.25f;  // the heart heard while bleeding fast
    static constexpr float k_BleedForHeart = 1.0f;        // health per second
    static constexpr float k_LevelRate = 2.5f;            // per second, tunnel, grey, muffling, heart
    static constexpr float k_EyeRate = 1.2f;              // per second
    static constexpr float k_BreathRate = 6.0f;           // per second
    static constexpr float k_BreathSpeed = 5.5f;          // radians per second of the winded pulse
    static constexpr float k_RestingBpm = 78.0f;          // beats per minute at 0.7 health and above
    static constexpr float k_RacingBpm = 150.0f;          // at 0.2 health
    static constexpr float k_FailingBpm = 55.0f;          // the heart gives out towards 0 health
    static constexpr float k_FailingHealth = 0.1f;        // below this it slows
    static constexpr float k_HeardLoudness = 0.02f;       // quieter beats are not played
    static constexpr float k_FeltLoudness = 0.45f;        // louder beats also pulse in the hands
    static constexpr float k_PulseBase = 0.12f;           // haptic amplitude
    static constexpr float k_PulsePerLoudness = 0.2f;     // haptic amplitude at full loudness
    static constexpr float k_PulseTime = 0.05f;           // s
    static constexpr float k_PulseDecay = 7.0f;           // per second, the visible pulse after a beat
    static constexpr float k_MuffleFrom = 0.02f;          // the filter is on above this
    static constexpr float k_OpenCutoff = 22000.0f;       // Hz, nothing cut
    static constexpr float k_MuffledRatio = 0.03181818f;  // 700 Hz at full muffling
    static constexpr float k_OverlayFrom = 0.01f;         // the overlay is drawn above this

    // Authored: a full-view quad whose material reads "_Tunnel", "_Wash" and "_Eyes".
    eng::Ref<eng::Renderer> overlay;
    HealthBand tunnelHealth{0.5f, 0.08f};
    HealthBand greyHealth{0.4f, 0.06f};
    HealthBand dullHealth{0.45f, 0.08f};
    HealthBand heartHealth{0.7f, 0.2f};
    float heartVolume = 0.85f;  // of a beat at full loudness

    // Health over maximum, bleeding in health per second, lost-eye bits (1 left, 2 right), out of
    // breath, and where the heart's pulses go (may be none). A reading that is no number is ignored.
    void Set(float healthFraction, float bleedRate, uint8_t eyes, bool winded, IPoseSource* haptics);

    float Tunnel() const { return m_Tunnel; }
    float Grey() const { return m_Grey; }
    float Dull() const { return m_Dull; }
    float HeartLoudness() const { return m_Loud; }
    float EyeLeft() const { return m_EyeL; }
    float EyeRight() const { return m_EyeR; }
    float Breath() const { return m_Breath; }

    // smoothstep of where health lies from `from` to `to`, 0..1; 0 for an empty band.
    static float Ramp(HealthBand band, float health);
    // The health the effects are judged by: bleeding fast feels like being hurt worse.
    static float EffectiveHealth(float health, float bleed);
    static float BeatsPerMinute(float effectiveHealth);
    // The generated heartbeat: a thump and a second, softer one.
    static std::shared_ptr<eng::AudioClip> MakeBeat();

protected:
    void OnLateFrame() override;

private:
    void SetUp();
    void Ease(float h, float dt, double now);
    void Beat(float h, double now);
    void Muffle();
    void DrawOverlay(double now);

    bool m_SetUp = false;
    eng::MaterialPropertyBlock m_Block;
    eng::Ref<eng::AudioLowPassFilter> m_LowPass;
    eng::Ref<eng::AudioSource> m_Heart;
    std::shared_ptr<eng::AudioClip> m_Beat;
    IPoseSource* m_Haptics = nullptr;  // not owned; set anew each frame by the player
    float m_Health = 1.0f;
    float m_Bleed = 0.0f;  // health per second
    uint8_t m_Eyes = 0;
    bool m_Winded = false;
    float m_Tunnel = 0.0f;
    float m_Grey = 0.0f;
    float m_Dull = 0.0f;
    float m_Loud = 0.0f;
    float m_EyeL = 0.0f;
    float m_EyeR = 0.0f;
    float m_Breath = 0.0f;
    double m_NextBeat = 0;  // s, unscaled
    double m_BeatAt = -10;  // s, unscaled
};

}  // namespace qm
