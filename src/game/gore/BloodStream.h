#pragma once
// One jet or trickle of blood drops from a wound, a stump, a severed piece or a flying gib. It
// pulses with the heart of its body, weakens with blood pressure, decays by a half-life and dies
// away after the heart stops. Made only by the gore hub.
//
// Sources: BloodStream.cpp.

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/Enums.h"

namespace qm {

class AvatarView;

class BloodStream final : public eng::Component {
public:
    static constexpr float k_LastBeats = 3.0f;       // s a stream fades after its heart stops
    static constexpr int k_MaxDropsPerFrame = 24;    // the rest carries over
    static constexpr float k_DeadRateShare = 0.45f;  // of the rate after the fade
    static constexpr float k_DeadHalfLife = 5.0f;    // s at most after the fade
    static constexpr float k_DeadSpeed = 0.3f;       // m/s at most after the fade

    float rate = 0.0f;      // drops per second before pressure and pulse
    float halfLife = 0.0f;  // s; 0 or less: no decay
    float speed = 0.6f;     // m/s
    float minRate = 1.0f;   // below it the stream removes itself
    bool pulse = false;
    float beatsPerMinute = 105.0f;
    BleedKind kind = BleedKind::Capillary;
    eng::Ref<AvatarView> source;  // whose blood pressure drives it; none counts as pressure 1

    // Detaches the stream from its body's pressure and starts its fade.
    void HeartStopped();
    bool Dying() const { return m_DyingSince >= 0.0; }

protected:
    // Decays the rate, fades after the heart stopped and lets out this frame's drops.
    void OnFrame() override;

private:
    float m_Accum = 0.0f;        // fractional drops carried over
    float m_Phase = 0.0f;        // heart phase in beats
    double m_DyingSince = -1.0;  // game time; -1 while the heart beats
};

}  // namespace qm
