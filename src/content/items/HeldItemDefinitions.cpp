// The definitions of the held items: reach, balance, what they can do and how they are held.

#include "content/items/ContentTemplates.h"
#include "content/items/HeldItemBodies.h"

namespace qm {

namespace {

SwordDefinition Axe() {
    SwordDefinition d;
    d.weaponId = "axe";
    d.displayName = "Bearded Axe";
    d.kind = ItemKind::Axe;
    d.description = "Bearded axe: a single curved edge on a long haft. Bites deep, and flies when thrown.";
    d.pommelY = -0.34f;
    d.guardY = 0.29f;
    d.bladeStartY = 0.30f;
    d.bladeLength = 0.245f;
    d.bladeWidth = 0.16f;
    d.bladeThickness = 0.011f;
    d.bladeOffset = {0.10f, 0.0f};
    d.gripRadius = 0.018f;
    d.guardWidth = 0.055f;
    d.mass = 1.5f;
    d.centerOfMass = {0.03f, 0.24f, 0.0f};
    d.inertiaTensor = {0.07f, 0.004f, 0.07f};
    d.canThrust = false;
    d.singleEdge = true;
    d.edgeSign = 1.0f;  // the edge faces +x
    d.slashScale = 1.2f;
    d.penetrationScale = 1.1f;
    d.blockStartY = -0.3f;
    d.gripSlideMin = -0.30f;
    d.gripSlideMax = 0.22f;
    d.throwable = true;
    d.minThrowSpeed = 4.5f;
    d.maxThrowSpeed = 22.0f;
    return d;
}

SwordDefinition Mace() {
    SwordDefinition d;
    d.weaponId = "mace";
    d.displayName = "Flanged Mace";
    d.kind = ItemKind::Mace;
    d.description = "Flanged mace: no edge and no point, but a blow to the body knocks a fighter off his feet.";
    d.pommelY = -0.29f;
    d.guardY = 0.31f;
    d.bladeStartY = 0.32f;
    d.bladeLength = 0.15f;
    d.bladeWidth = 0.116f;
    d.bladeThickness = 0.116f;
    d.gripRadius = 0.017f;
    d.guardWidth = 0.06f;
    // Most of the weight sits in the iron head, so the head strikes with nearly all of it.
    d.mass = 3.0f;
    d.centerOfMass = {0.0f, 0.33f, 0.0f};
    d.inertiaTensor = {0.06f, 0.003f, 0.06f};
    d.canSlash = false;
    d.canThrust = false;
    d.bluntScale = 1.8f;
    d.penetrationScale = 0.5f;
    d.blockStartY = -0.25f;
    d.gripSlideMin = -0.26f;
    d.gripSlideMax = 0.20f;
    return d;
}

SwordDefinition Spear() {
    SwordDefinition d;
    d.weaponId = "spear";
    d.displayName = "Spear";
    d.kind = ItemKind::Spear;
    d.description = "Spear: a leaf-shaped head on a long ash haft. Thrusts from far away.";
    d.pommelY = -0.98f;
    d.guardY = 1.06f;
    d.bladeStartY = 1.07f;
    d.bladeLength = 0.29f;
    d.bladeWidth = 0.064f;
    d.bladeThickness = 0.014f;
    d.gripRadius = 0.017f;
    d.guardWidth = 0.036f;
    d.mass = 1.9f;
    d.centerOfMass = {0.0f, 0.12f, 0.0f};
    d.inertiaTensor = {0.55f, 0.002f, 0.55f};
    d.slashScale = 0.6f;
    d.thrustScale = 1.3f;
    d.penetrationScale = 1.2f;
    d.blockStartY = -0.9f;
    d.gripSlideMin = -0.90f;
    d.gripSlideMax = 0.85f;
    d.holster = HolsterStyle::Back;
    return d;
}

SwordDefinition Bow() {
    SwordDefinition d;
    d.weaponId = "bow";
    d.displayName = "Hunting Bow";
    d.kind = ItemKind::Bow;
    d.description = "Hunting bow: draw the string back to the cheek and loose.";
    d.pommelY = -0.72f;
    d.guardY = 0.06f;
    d.bladeStartY = 0.06f;
    d.bladeLength = 0.66f;
    d.bladeWidth = 0.03f;
    d.bladeThickness = 0.03f;
    d.gripRadius = 0.0205f;
    d.mass = 0.8f;
    d.centerOfMass = {0.0f, 0.0f, -0.04f};
    d.inertiaTensor = {0.09f, 0.002f, 0.09f};
    d.strikes = false;
    d.canSlash = false;
    d.canThrust = false;
    d.canBlock = false;
    // On the braced string, which runs straight between the limb tips.
    d.nockLocal = {0.0f, 0.02f, -0.1656f};
    d.holster = HolsterStyle::Back;
    return d;
}

SwordDefinition Crossbow() {
    SwordDefinition d;
    d.weaponId = "crossbow";
    d.displayName = "Crossbow";
    d.kind = ItemKind::Crossbow;
    d.description = "Crossbow: slow to span, but its bolt goes through almost anything.";
    d.pommelY = -0.1f;
    d.guardY = 0.07f;
    d.bladeStartY = 0.07f;
    d.bladeLength = 0.05f;
    d.bladeWidth = 0.05f;
    d.bladeThickness = 0.05f;
    d.gripRadius = 0.02f;
    d.mass = 3.2f;
    d.centerOfMass = {0.0f, 0.03f, 0.02f};
    d.inertiaTensor = {0.1f, 0.11f, 0.03f};
    d.strikes = false;
    d.canSlash = false;
    d.canThrust = false;
    d.canBlock = false;
    d.projectileMass = 0.06f;
    d.projectileLength = 0.38f;
    // The unspanned string lies across the stock in front of the prod's tips; the latch is
    // 0.25 m behind it. The owner takes the string within 0.12 m of the nock and cocks within
    // 0.096 m of the latch, so points closer than 0.216 m would cock in the very frame the string
    // is taken, too quick for the server to believe.
    d.nockLocal = {0.0f, 0.066f, 0.2f};
    d.latchLocal = {0.0f, 0.068f, -0.05f};
    d.restLocal = {0.0f, 0.072f, 0.1f};
    d.holster = HolsterStyle::Back;
    return d;
}

}  // namespace

std::optional<ItemKind> HeldItemKind(std::string_view name) {
    using namespace templates;
    if (name == k_Longsword) return ItemKind::Sword;
    if (name == k_Shield) return ItemKind::Shield;
    if (name == k_Axe) return ItemKind::Axe;
    if (name == k_Mace) return ItemKind::Mace;
    if (name == k_Spear) return ItemKind::Spear;
    if (name == k_Bow) return ItemKind::Bow;
    if (name == k_Crossbow) return ItemKind::Crossbow;
    return std::nullopt;
}

std::optional<SwordDefinition> HeldItemDefinition(std::string_view name) {
    using namespace templates;
    if (name == k_Longsword) return SwordDefinition{};
    if (name == k_Axe) return Axe();
    if (name == k_Mace) return Mace();
    if (name == k_Spear) return Spear();
    if (name == k_Bow) return Bow();
    if (name == k_Crossbow) return Crossbow();
    return std::nullopt;
}

}  // namespace qm
