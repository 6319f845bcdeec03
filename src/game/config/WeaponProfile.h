#pragma once
// What a blow can do: the damage abilities of a held item or a projectile, as the wound model
// reads them.

#include "game/core/Enums.h"

namespace qm {

struct WeaponProfile {
    bool canSlash = false;   // cuts with its edge
    bool canThrust = false;  // stabs with its point
    bool singleEdge = false;
    float edgeSign = 0.0f;  // +1 or -1: which edge of a single-edged item cuts
    float slashScale = 0.0f;
    float thrustScale = 0.0f;
    float bluntScale = 0.0f;        // flat blows
    float penetrationScale = 0.0f;  // on wound depth
    float heldMassScale = 0.0f;     // on the held-mass bonus; 0 or less means 1
    float energyScale = 0.0f;       // on impact energy; 0 or less means 1

    float HeldMassScale() const { return heldMassScale > 0.0f ? heldMassScale : 1.0f; }
    float EnergyScale() const { return energyScale > 0.0f ? energyScale : 1.0f; }
    // The damage factor of a kind of hit: slash for any value but Thrust and Flat.
    float Scale(ImpactType type) const;

    // A plain double-edged sword that slashes and thrusts at full scale.
    static WeaponProfile Sword();
};

}  // namespace qm
