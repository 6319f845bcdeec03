/*
 * Builds exertion from hand effort against recovery, both worsened by breath loss, and reports
 * when the winded state flips.
 */
#include <algorithm>

#include "game/player/rulings/PlayerVitals.h"

namespace qm {

bool BreathModel::Step(float breathLoss, float handExcess, float dt, bool dead) {
    const bool wasWinded = winded;
    // The negated test also catches a NaN loss. Returning the old state reports a change only if
    // the player was winded.
    if (!(breathLoss > k_LossFloor) || dead) {
        exertion = 0.0f;
        winded = false;
        return wasWinded;
    }
    const float b = std::clamp(breathLoss, 0.0f, 1.0f);
    const float capacity = k_BaseCapacity - k_HurtCapacity * b;
    const float gain = std::min(handExcess, k_MaxExcess) * k_ExcessCost;
    const float recovery = k_BaseRecovery - k_HurtRecovery * b;
    // The cap above capacity limits how much exertion must be worked off afterwards.
    exertion = std::clamp(exertion + (gain - recovery) * dt, 0.0f, capacity * k_Headroom);
    // Hysteresis: out of breath at full capacity, breathing again well below it.
    if (winded) {
        winded = exertion > k_RecoverShare * capacity;
    } else {
        winded = exertion >= capacity;
    }
    return winded != wasWinded;
}

}  // namespace qm
