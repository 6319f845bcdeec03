#pragma once
// One item a player can hold: its blade geometry, mass, damage abilities, grip, holster,
// throwing and, for bows and crossbows, draw and projectile. The defaults are the standard
// longsword. Item frame: +y runs from the grip up the blade to the tip, and heights along the
// item are local y in metres; +z is the normal of the flat. Metres, kilograms, seconds, newtons,
// joules, degrees.

#include <string>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/config/WeaponProfile.h"
#include "game/core/Enums.h"

namespace qm {

// A grip of the hand on the item, in the item's frame.
struct GripPose {
    eng::Vec3 position;
    eng::Quat rotation = eng::Quat::Identity();
};

struct SwordDefinition {
    std::string weaponId = "sword";  // catalog id
    std::string displayName = "Longsword";
    ItemKind kind = ItemKind::Sword;
    std::string description = "Two-edged longsword: cuts, thrusts and blocks well.";

    // Geometry.
    float pommelY = -0.13f;
    float guardY = 0.1f;
    float bladeStartY = 0.11f;
    float bladeLength = 0.84f;  // the tip lies at bladeStartY + bladeLength
    float bladeWidth = 0.045f;
    float bladeThickness = 0.008f;
    float gripRadius = 0.016f;
    float guardWidth = 0.2f;
    eng::Vec2 bladeOffset{0.0f, 0.0f};  // m, the blade sideways from the item's axis
    float contactRadius = 0.0f;         // m of the edge; 0 takes the combat settings' edge radius

    // Mass.
    float mass = 1.3f;                              // kg
    eng::Vec3 centerOfMass{0.0f, 0.1f, 0.0f};       // local
    eng::Vec3 inertiaTensor{0.09f, 0.003f, 0.09f};  // kg m², principal moments

    // Damage abilities.
    bool strikes = true;
    bool canSlash = true;
    bool canThrust = true;
    bool singleEdge = false;
    float edgeSign = 1.0f;  // side of the single edge; only the sign counts
    float slashScale = 1.0f;
    float thrustScale = 1.0f;
    float bluntScale = 1.0f;
    float penetrationScale = 1.0f;
    float blockStartY = 0.11f;  // blocks count from this height up
    bool canBlock = true;

    // Grip and holster.
    bool overrideGrip = false;  // the item has a grip pose of its own
    eng::Vec3 gripOffset{0.0f, 0.0f, 0.0f};
    eng::Vec3 gripEuler{0.0f, 0.0f, 0.0f};  // degrees
    float gripSlideMin = 0.0f;              // local y range over which a gripping hand may slide
    float gripSlideMax = 0.0f;
    float forceScale = 1.0f;   // on the following force
    float torqueScale = 1.0f;  // on the following torque
    HolsterStyle holster = HolsterStyle::Hip;

    // Throwing.
    bool throwable = false;
    float minThrowSpeed = 4.5f;   // m/s of a release that counts as a throw
    float maxThrowSpeed = 22.0f;  // m/s, fastest plausible throw

    // Bows and crossbows.
    float maxDraw = 0.62f;                    // m
    float braceHeight = 0.18f;                // m; kept for the asset, not read
    float drawForceN = 230.0f;                // N at full draw
    float efficiency = 0.78f;                 // 0..1 of the stored energy given to the arrow
    float crossbowEnergyJ = 95.0f;            // J of a crossbow shot
    float minDraw = 0.05f;                    // m, shortest draw that shoots
    float fireCooldown = 0.5f;                // s between shots
    float projectileMass = 0.045f;            // kg
    float projectileRadius = 0.005f;          // m, of the sphere the server sweeps along a flight
    float projectileLength = 0.72f;           // m
    float projectileDamageScale = 0.4f;       // thrust damage factor of the projectile
    float projectilePenetrationScale = 1.3f;  // its depth factor
    eng::Vec3 nockLocal{0.0f, 0.02f, -0.18f};
    eng::Vec3 restLocal{0.0f, 0.04f, 0.02f};
    eng::Vec3 latchLocal{0.0f, 0.05f, -0.05f};

    float TipY() const { return bladeStartY + bladeLength; }
    float BladeHalfWidth() const { return bladeWidth * 0.5f; }
    bool IsRanged() const { return kind == ItemKind::Bow || kind == ItemKind::Crossbow; }
    bool IsShield() const { return kind == ItemKind::Shield; }
    float ContactRadius(float edgeRadius) const { return contactRadius > 0.0f ? contactRadius : edgeRadius; }
    WeaponProfile Profile() const;
    WeaponProfile ProjectileProfile() const;
    // m/s of a projectile loosed at this draw (m); a crossbow ignores the draw.
    float LaunchSpeed(float draw) const;
    // Fills the item's own grip pose and answers whether the item overrides the hand's grip.
    bool TryGetGrip(GripPose& pose) const;

    template <class V>
    void Visit(V& v) {
        v("weaponId", weaponId);
        v("displayName", displayName);
        v("kind", kind);
        v("description", description);
        v("pommelY", pommelY);
        v("guardY", guardY);
        v("bladeStartY", bladeStartY);
        v("bladeLength", bladeLength);
        v("bladeWidth", bladeWidth);
        v("bladeThickness", bladeThickness);
        v("gripRadius", gripRadius);
        v("guardWidth", guardWidth);
        v("bladeOffset", bladeOffset);
        v("contactRadius", contactRadius);
        v("mass", mass);
        v("centerOfMass", centerOfMass);
        v("inertiaTensor", inertiaTensor);
        v("strikes", strikes);
        v("canSlash", canSlash);
        v("canThrust", canThrust);
        v("singleEdge", singleEdge);
        v("edgeSign", edgeSign);
        v("slashScale", slashScale);
        v("thrustScale", thrustScale);
        v("bluntScale", bluntScale);
        v("penetrationScale", penetrationScale);
        v("blockStartY", blockStartY);
        v("canBlock", canBlock);
        v("overrideGrip", overrideGrip);
        v("gripOffset", gripOffset);
        v("gripEuler", gripEuler);
        v("gripSlideMin", gripSlideMin);
        v("gripSlideMax", gripSlideMax);
        v("forceScale", forceScale);
        v("torqueScale", torqueScale);
        v("holster", holster);
        v("throwable", throwable);
        v("minThrowSpeed", minThrowSpeed);
        v("maxThrowSpeed", maxThrowSpeed);
        v("maxDraw", maxDraw);
        v("braceHeight", braceHeight);
        v("drawForceN", drawForceN);
        v("efficiency", efficiency);
        v("crossbowEnergyJ", crossbowEnergyJ);
        v("minDraw", minDraw);
        v("fireCooldown", fireCooldown);
        v("projectileMass", projectileMass);
        v("projectileRadius", projectileRadius);
        v("projectileLength", projectileLength);
        v("projectileDamageScale", projectileDamageScale);
        v("projectilePenetrationScale", projectilePenetrationScale);
        v("nockLocal", nockLocal);
        v("restLocal", restLocal);
        v("latchLocal", latchLocal);
    }
};

}  // namespace qm
