/*
 * Turns a stream's settings into blood drops, frame by frame. OnFrame decays the rate, removes the
 * stream once the rate is below its minimum, and works out a strength a from 0 to 1 out of the
 * heart's blood pressure or, after HeartStopped, the time since. That strength scales the number
 * of drops and, in a pulsing stream, their speed and heart rate. m_Accum and m_Phase carry part
 * drops and the beat from frame to frame.
 */
#include "game/gore/BloodStream.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/Time.h"
#include "game/gore/GoreFX.h"
#include "game/gore/GoreKit.h"
#include "game/player/AvatarView.h"

namespace qm {
namespace {

// Spread of the drops about the stream's axis, by kind.
constexpr float k_ArterialSpread = 0.11f;
constexpr float k_VenousSpread = 0.32f;
constexpr float k_CapillarySpread = 0.25f;
// Beat envelope: a sharp rise at each beat that dies away within the beat.
constexpr float k_BeatFloor = 0.2f;
constexpr float k_BeatPeak = 2.6f;
constexpr float k_BeatDecay = 9.0f;  // per beat

}  // namespace

void BloodStream::HeartStopped() {
    source.Reset();
    // A second call keeps the first time, so the fade does not start over.
    if (m_DyingSince < 0.0) m_DyingSince = eng::Time::Now();
}

void BloodStream::OnFrame() {
    const float dt = eng::Time::Delta();
    if (halfLife > 0.0f) rate *= std::exp2(-dt / halfLife);
    if (rate < minRate) {
        eng::Scene::Destroy(Object());
        return;
    }
    // Decay and removal come before this test, so a stream still runs out while the effects are
    // off.
    if (!GoreFX::On()) return;
    const GoreConfig& cfg = *GoreFX::Config();

    const AvatarView* heart = source.Get();
    float a = heart ? eng::Clamp01(heart->BloodPressure()) : 1.0f;
    if (m_DyingSince >= 0.0) {
        a = eng::Clamp01(1.0f - static_cast<float>(eng::Time::Now() - m_DyingSince) / k_LastBeats);
        if (a <= 0.0f) {
            const float settled = halfLife > 0.0f && halfLife < k_DeadHalfLife ? halfLife : k_DeadHalfLife;
            // This branch runs once, as it clears pulse and caps speed at 0.3; otherwise the rate
            // would be cut to 45% again each frame.
            if (pulse) {
                pulse = false;
                rate *= k_DeadRateShare;
                halfLife = settled;
                speed = std::min(speed, k_DeadSpeed);
            } else if (speed > k_DeadSpeed) {
                halfLife = settled;
                speed = k_DeadSpeed;
            }
        }
    }

    float e = 1.0f;
    float k = 0.55f + 0.45f * a;
    if (pulse) {
        // A weak body beats faster.
        const float bpm = cfg.shockHeartRate + a * (beatsPerMinute - cfg.shockHeartRate);
        // Summing the phase keeps the beat from jumping when bpm changes with a.
        m_Phase += dt * bpm / 60.0f;
        const float f = m_Phase - std::floor(m_Phase);
        // On the beat f is 0 and e is 2.8; half a beat later e is about 0.23.
        e = k_BeatFloor + k_BeatPeak * std::exp(-k_BeatDecay * f);
        k = 0.3f + 0.7f * a;
    }
    m_Accum += dt * k * e * rate;
    const int n = std::min(static_cast<int>(std::floor(m_Accum)), k_MaxDropsPerFrame);
    if (n <= 0) return;
    // If 30.4 drops are due, 24 leave now and 6.4 stay for the next frame.
    m_Accum -= static_cast<float>(n);

    const eng::Color color = gore::ToColor(cfg.BloodColor(kind));
    const float spread = kind == BleedKind::Arterial ? k_ArterialSpread
                         : kind == BleedKind::Venous ? k_VenousSpread
                                                     : k_CapillarySpread;
    const float v = speed * (pulse ? (0.35f + 0.65f * a) * (0.5f + 0.7f * e) : 1.0f);
    const float sizeShare = kind == BleedKind::Venous ? 1.1f : 0.8f;
    const eng::Transform& t = GetTransform();
    const eng::Vec3 at = t.Position();
    const eng::Vec3 forward = t.Forward();
    for (int i = 0; i < n; ++i) {
        const eng::Vec3 d = gore::NormOrZero(forward + spread * gore::InBall());
        GoreFX::Drop(at, d * (v * gore::Range(0.55f, 1.15f)), gore::Range(cfg.dropSize.x, sizeShare * cfg.dropSize.y),
                     gore::Range(0.6f, 1.2f), color);
    }
}

}  // namespace qm
