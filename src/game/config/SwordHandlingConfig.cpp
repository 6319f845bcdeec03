#include "game/config/SwordHandlingConfig.h"

namespace qm {

eng::Quat SwordHandlingConfig::GripRotation() const {
    // The middle turn lays the item's +y (the blade) along the hand's forward axis.
    return eng::Euler(-bladeTiltUp, bladeYaw, 0.0f) * eng::Euler(0.0f, 90.0f, 90.0f) *
           eng::Euler(0.0f, bladeRoll, 0.0f);
}

}  // namespace qm
