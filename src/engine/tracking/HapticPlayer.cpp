#include "engine/tracking/HapticPlayer.h"

#include "engine/tracking/TrackingSystem.h"

namespace eng {

bool HapticPlayer::SendHapticImpulse(float amplitude, float duration) {
    if (!IsActiveAndEnabled()) return false;
    TrackingDevice* device = TrackingSystem::CurrentDevice();
    if (!device || !device->Running() || !device->SupportsHaptics(m_Hand)) return false;
    return device->SendHaptic(m_Hand, amplitude, duration);
}

}  // namespace eng
