/*
 * Chooses one of three configured colours by the kind of bleeding and returns a copy.
 */
#include "game/config/GoreConfig.h"

namespace qm {

eng::Vec4 GoreConfig::BloodColor(BleedKind kind) const {
    switch (kind) {
        case BleedKind::Venous:
            return venousColor;
        case BleedKind::Arterial:
            return arterialColor;
        default:
            return bloodColor;
    }
}

}  // namespace qm
