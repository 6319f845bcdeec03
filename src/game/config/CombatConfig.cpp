/*
 * Picks the tuning that belongs to a kind of hit; a new ImpactType is silently treated as a slash
 * until it gets its own case in both switches.
 */
#include "game/config/CombatConfig.h"

namespace qm {

eng::Vec2 CombatConfig::SpeedMinFull(ImpactType type) const {
    switch (type) {
        case ImpactType::Thrust:
            return thrustSpeedMinFull;
        case ImpactType::Flat:
            return flatSpeedMinFull;
        default:
            return slashSpeedMinFull;
    }
}

float CombatConfig::DamagePerJoule(ImpactType type) const {
    switch (type) {
        case ImpactType::Thrust:
            return thrustDamagePerJoule;
        case ImpactType::Flat:
            return flatDamagePerJoule;
        default:
            return slashDamagePerJoule;
    }
}

}  // namespace qm
