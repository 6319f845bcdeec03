/*
 * Composes the shield's grip rotation; the right-hand factor, look, applies before the tilt.
 */
#include "game/config/ShieldDefinition.h"

namespace qm {

eng::Quat ShieldDefinition::GripRotation() const {
    const eng::Quat look = eng::LookRotation(eng::Vec3(0.0f, -1.0f, 0.0f), eng::k_Forward);
    return eng::AngleAxis(faceTilt, eng::k_Right) * look;
}

}  // namespace qm
