#pragma once
// A hand's haptic output as a component: it passes pulses to the current device for its hand,
// and refuses while it is switched off or the device cannot take them.

#include "engine/scene/Component.h"
#include "engine/tracking/TrackingTypes.h"

namespace eng {

class HapticPlayer final : public Component {
public:
    explicit HapticPlayer(Handedness hand = Handedness::None) : m_Hand(hand) {}

    Handedness Hand() const { return m_Hand; }
    void SetHand(Handedness hand) { m_Hand = hand; }
    // Amplitude 0..1, duration in seconds; false when the pulse was not sent.
    bool SendHapticImpulse(float amplitude, float duration);

private:
    Handedness m_Hand;
};

}  // namespace eng
