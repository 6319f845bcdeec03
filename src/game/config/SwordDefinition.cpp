#include "game/config/SwordDefinition.h"

#include <algorithm>
#include <cmath>

namespace qm {

namespace {

constexpr float k_MinDrawLimit = 0.01f;        // m; keeps the spring constant finite
constexpr float k_MinProjectileMass = 0.005f;  // kg; keeps the speed finite

}  // namespace

WeaponProfile SwordDefinition::Profile() const {
    WeaponProfile profile;
    profile.canSlash = canSlash;
    profile.canThrust = canThrust;
    profile.singleEdge = singleEdge;
    profile.edgeSign = edgeSign < 0.0f ? -1.0f : 1.0f;
    profile.slashScale = slashScale;
    profile.thrustScale = thrustScale;
    profile.bluntScale = bluntScale;
    profile.penetrationScale = penetrationScale;
    return profile;
}

WeaponProfile SwordDefinition::ProjectileProfile() const {
    WeaponProfile profile;
    profile.canSlash = false;
    profile.canThrust = true;
    profile.singleEdge = false;
    profile.edgeSign = 1.0f;
    profile.slashScale = 0.0f;
    profile.thrustScale = projectileDamageScale;
    profile.bluntScale = projectileDamageScale * 0.5f;
    profile.penetrationScale = projectilePenetrationScale;
    return profile;
}

float SwordDefinition::LaunchSpeed(float draw) const {
    float energy = 0.0f;
    if (kind == ItemKind::Crossbow) {
        energy = crossbowEnergyJ;
    } else {
        // The draw comes from the holder's peer; one that is not a number shoots nothing rather
        // than sending a projectile off at a speed that is not a number either. An endless draw
        // is only an overdrawn bow and clamps like any other.
        if (std::isnan(draw)) return 0.0f;
        const float clamped = std::min(std::max(draw, 0.0f), maxDraw);
        if (clamped < minDraw) return 0.0f;
        // A linear spring that pulls with drawForceN at full draw.
        const float stiffness = drawForceN / std::max(maxDraw, k_MinDrawLimit);
        energy = 0.5f * stiffness * clamped * clamped * std::clamp(efficiency, 0.0f, 1.0f);
    }
    return std::sqrt(2.0f * energy / std::max(projectileMass, k_MinProjectileMass));
}

bool SwordDefinition::TryGetGrip(GripPose& pose) const {
    pose.position = gripOffset;
    pose.rotation = eng::Euler(gripEuler);
    return overrideGrip;
}

}  // namespace qm
