/*
 * Picks the damage factor for a kind of hit and builds the plain sword's profile.
 */
#include "game/config/WeaponProfile.h"

namespace qm {

float WeaponProfile::Scale(ImpactType type) const {
    switch (type) {
        case ImpactType::Thrust:
            return thrustScale;
        case ImpactType::Flat:
            return bluntScale;
        default:
            return slashScale;
    }
}

WeaponProfile WeaponProfile::Sword() {
    WeaponProfile profile;
    profile.canSlash = true;
    profile.canThrust = true;
    profile.singleEdge = false;
    profile.edgeSign = 1.0f;
    profile.slashScale = 1.0f;
    profile.thrustScale = 1.0f;
    profile.bluntScale = 1.0f;
    profile.penetrationScale = 1.0f;
    // heldMassScale and energyScale stay 0 here, which their accessors read as 1.
    return profile;
}

}  // namespace qm
