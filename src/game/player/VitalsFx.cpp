/*
 * Turns health, bleeding, lost eyes and breathlessness into eased levels, and those into an
 * overlay, a muffling filter and a heartbeat that is heard and felt. Set only stores the readings;
 * the late frame step does the work, building its audio objects the first time it runs. It then
 * derives one effective health, eases the levels toward their targets, and lets the outputs read
 * the eased levels. Easing therefore has to come first, and the beat before the overlay, which
 * draws a pulse timed from the latest beat.
 */
#include "game/player/VitalsFx.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/Scalar.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Time.h"
#include "game/player/IPoseSource.h"

namespace qm {
namespace {

constexpr uint8_t k_LeftEye = 1;
constexpr uint8_t k_RightEye = 2;

struct OverlayIds {
    int tunnel = eng::PropertyToId("_Tunnel");
    int wash = eng::PropertyToId("_Wash");
    int eyes = eng::PropertyToId("_Eyes");
};

// A function-local static, so the names are looked up once, on the first call, and not during
// static initialisation.
const OverlayIds& Ids() {
    static const OverlayIds s_Ids;
    return s_Ids;
}

// Clamping the blend to 0..1 keeps a long frame from carrying a level past its target.
float Toward(float current, float target, float rate, float dt) {
    return current + (target - current) * eng::Clamp01(eng::ExpBlend(rate, dt));
}

}  // namespace

void VitalsFx::Set(float healthFraction, float bleedRate, uint8_t eyes, bool winded, IPoseSource* haptics) {
    m_Haptics = haptics;
    m_Eyes = eyes;
    m_Winded = winded;
    // A health or bleeding that is no number would poison every eased level for good.
    if (std::isfinite(healthFraction)) m_Health = eng::Clamp01(healthFraction);
    // Infinite bleeding is let through, unlike infinite health, because EffectiveHealth clamps its
    // share to 1.
    if (!std::isnan(bleedRate)) m_Bleed = std::max(bleedRate, 0.0f);
}

// Bands usually run downward, which makes both differences negative and the quotient positive: for
// 0.7 to 0.2, health 0.45 gives -0.25 / -0.5 = 0.5. An empty band would divide by zero.
float VitalsFx::Ramp(HealthBand band, float health) {
    if (band.from == band.to) return 0.0f;
    return eng::SmoothStep01((health - band.from) / (band.to - band.from));
}

// Bleeding 3 health per second is half of the full penalty, so health 0.5 is judged as 0.44.
float VitalsFx::EffectiveHealth(float health, float bleed) {
    return eng::Clamp01(health - k_BleedPenalty * eng::Clamp01(bleed / k_BleedForFullPenalty));
}

// At 0.45 the heart is halfway to racing, 114 beats. The failing branch starts from the racing
// value at 0.1, so there is no jump, and falls in a line to 55 at zero: 0.05 gives 102.5. For
// health in 0..1 the result stays above zero, which Beat relies on when dividing.
float VitalsFx::BeatsPerMinute(float h) {
    constexpr float k_CalmHealth = 0.7f;  // the heart starts to race below this
    constexpr float k_RacingSpan = 0.5f;  // health over which it reaches full speed
    float bpm = k_RestingBpm + (k_RacingBpm - k_RestingBpm) * eng::Clamp01((k_CalmHealth - h) / k_RacingSpan);
    if (h < k_FailingHealth) bpm = k_FailingBpm + (h / k_FailingHealth) * (bpm - k_FailingBpm);
    return bpm;
}

std::shared_ptr<eng::AudioClip> VitalsFx::MakeBeat() {
    constexpr double k_Pi2 = 2.0 * std::numbers::pi;
    constexpr double k_SecondAt = 0.29;  // s, the softer thump
    constexpr float k_Headroom = 0.95f;
    std::vector<float> samples(k_BeatSamples);
    for (int i = 0; i < k_BeatSamples; ++i) {
        const double t = double(i) / k_BeatRate;
        // A decaying sine whose pitch drops as it rings: the phase t * (58 - 40t) means a
        // frequency of 58 - 80t Hz. The second thump starts at u = 0, where its sine is zero, so
        // it enters without a step.
        double x = std::exp(-26.0 * t) * std::sin(k_Pi2 * t * (58.0 - 40.0 * t));
        if (t > k_SecondAt) {
            const double u = t - k_SecondAt;
            x += 0.75 * std::exp(-34.0 * u) * std::sin(k_Pi2 * u * (72.0 - 50.0 * u));
        }
        samples[static_cast<size_t>(i)] = static_cast<float>(std::clamp(x, -1.0, 1.0)) * k_Headroom;
    }
    return eng::AudioClip::Create("Heartbeat", std::move(samples), 1, k_BeatRate);
}

void VitalsFx::SetUp() {
    m_SetUp = true;
    m_Block.Clear();
    m_Beat = MakeBeat();
    eng::GameObject& child = eng::GameObject::Create("Heartbeat", &GetTransform());
    child.GetTransform().SetLocalPosition(eng::Vec3(0.0f));
    child.GetTransform().SetLocalRotation(eng::Quat::Identity());
    eng::AudioSource& heart = child.AddComponent<eng::AudioSource>();
    heart.playOnStart = false;
    heart.spatialBlend = 0.0f;
    heart.loop = false;
    // The heart is inside the head: it is never muffled with the rest.
    heart.bypassListenerEffects = true;
    m_Heart = heart;
    // Without a listener on this same object m_LowPass stays empty and Muffle does nothing. A
    // filter already present is reused.
    if (GetComponent<eng::AudioListener>()) {
        eng::AudioLowPassFilter* filter = GetComponent<eng::AudioLowPassFilter>();
        if (!filter) filter = &Object().AddComponent<eng::AudioLowPassFilter>();
        filter->cutoffFrequency = k_OpenCutoff;
        filter->SetEnabled(false);
        m_LowPass = filter;
    }
    if (eng::Renderer* quad = overlay.Get()) quad->SetForceRenderingOff(true);
}

void VitalsFx::OnLateFrame() {
    if (!m_SetUp) SetUp();
    const float dt = eng::Time::UnscaledDelta();
    const double now = eng::Time::UnscaledNow();
    const float h = EffectiveHealth(m_Health, m_Bleed);
    Ease(h, dt, now);
    Beat(h, now);
    Muffle();
    DrawOverlay(now);
}

void VitalsFx::Ease(float h, float dt, double now) {
    // Fast bleeding holds the heart at 0.25 or more even at full health: loud enough to be heard,
    // but below the 0.45 at which the hands feel it.
    const float loud = std::max(Ramp(heartHealth, h), m_Bleed > k_BleedForHeart ? k_BleedHeartLoudness : 0.0f);
    m_Tunnel = Toward(m_Tunnel, Ramp(tunnelHealth, h), k_LevelRate, dt);
    m_Grey = Toward(m_Grey, Ramp(greyHealth, h), k_LevelRate, dt);
    m_Dull = Toward(m_Dull, Ramp(dullHealth, h), k_LevelRate, dt);
    m_Loud = Toward(m_Loud, loud, k_LevelRate, dt);
    m_EyeL = Toward(m_EyeL, (m_Eyes & k_LeftEye) ? 1.0f : 0.0f, k_EyeRate, dt);
    m_EyeR = Toward(m_EyeR, (m_Eyes & k_RightEye) ? 1.0f : 0.0f, k_EyeRate, dt);
    // The target itself swings between 0 and 1 about every 1.14 s, and m_Breath trails it; once
    // breath is back it eases to 0.
    const float breath = m_Winded ? 0.5f + 0.5f * static_cast<float>(std::sin(k_BreathSpeed * now)) : 0.0f;
    m_Breath = Toward(m_Breath, breath, k_BreathRate, dt);
}

void VitalsFx::Beat(float h, double now) {
    if (m_Loud <= k_HeardLoudness || now < m_NextBeat) return;
    // Counted from now rather than from the last due time, so a long frame is not followed by a
    // burst of catch-up beats.
    m_NextBeat = now + 60.0 / BeatsPerMinute(h);
    m_BeatAt = now;
    // One-shots overlap, so a racing heart does not cut its own second thump short.
    if (eng::AudioSource* heart = m_Heart.Get()) heart->PlayOneShot(m_Beat, heartVolume * m_Loud);
    if (m_Loud > k_FeltLoudness && m_Haptics) {
        const float amplitude = k_PulseBase + k_PulsePerLoudness * m_Loud;
        m_Haptics->SendHaptic(Hand::Left, amplitude, k_PulseTime);
        m_Haptics->SendHaptic(Hand::Right, amplitude, k_PulseTime);
    }
}

void VitalsFx::Muffle() {
    eng::AudioLowPassFilter* filter = m_LowPass.Get();
    if (!filter) return;
    const bool on = m_Dull > k_MuffleFrom;
    if (filter->Enabled() != on) filter->SetEnabled(on);
    // Falls by equal ratios, not equal steps: half muffling gives about 3900 Hz, not the midpoint
    // of 22000 and 700.
    if (on) filter->cutoffFrequency = k_OpenCutoff * std::pow(k_MuffledRatio, m_Dull);
}

void VitalsFx::DrawOverlay(double now) {
    eng::Renderer* quad = overlay.Get();
    if (!quad) return;
    // The beat's pulse is not among these levels, so a beat alone never brings the overlay up.
    const bool drawn = std::max({m_Tunnel, m_Grey, m_EyeL, m_EyeR, m_Breath}) > k_OverlayFrom;
    quad->SetForceRenderingOff(!drawn);
    if (!drawn) return;
    // Down to about half 0.1 s after a beat. The initial m_BeatAt of -10 leaves practically no
    // pulse before the first one.
    const float pulse = std::exp(-k_PulseDecay * static_cast<float>(now - m_BeatAt));
    m_Block.SetVector(Ids().tunnel, eng::Vec4(m_Tunnel, pulse, m_Breath, 0.0f));
    m_Block.SetVector(Ids().wash, eng::Vec4(m_Grey, 0.0f, 0.0f, 0.0f));
    m_Block.SetVector(Ids().eyes, eng::Vec4(m_EyeL, m_EyeR, 0.0f, 0.0f));
    quad->SetPropertyBlock(m_Block);
}

}  // namespace qm
