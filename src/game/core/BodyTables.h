#pragma once
// Small static helpers over the body enumerations: organ masks, item kinds, limbs and the bone
// chains that can be cut.

#include <array>
#include <cstdint>
#include <span>

#include "game/core/Enums.h"

namespace qm {

struct Organs {
    static constexpr int ArterialMask = 0x2412;  // Heart, NeckArtery, Artery, SmallArtery
    static constexpr int VenousMask = 0x1188;    // Liver, Kidney, Spleen, Vein
    static constexpr int AirwayMask = 0x824;     // Lung, Stomach, Trachea: the views cough blood

    static constexpr int Bit(OrganType organ) { return 1 << (static_cast<int>(organ) & 31); }
    static constexpr bool Has(int mask, OrganType organ) { return (mask & Bit(organ)) != 0; }
    static constexpr BleedKind Bleed(int mask) {
        if ((mask & ArterialMask) != 0) return BleedKind::Arterial;
        if ((mask & VenousMask) != 0) return BleedKind::Venous;
        return BleedKind::Capillary;
    }
};

struct ItemKinds {
    // The kinds that strike in melee.
    static constexpr bool Strikes(ItemKind kind) {
        return kind == ItemKind::Sword || kind == ItemKind::Axe || kind == ItemKind::Mace || kind == ItemKind::Spear ||
               kind == ItemKind::Fist;
    }
    static constexpr bool IsRanged(ItemKind kind) { return kind == ItemKind::Bow || kind == ItemKind::Crossbow; }
    static constexpr bool IsShield(ItemKind kind) { return kind == ItemKind::Shield; }
};

// The four limbs; they index the per-limb impairments of a player's health.
struct Limbs {
    static constexpr int ArmL = 0;
    static constexpr int ArmR = 1;
    static constexpr int LegL = 2;
    static constexpr int LegR = 3;
    static constexpr int Count = 4;

    // The limb a bone belongs to, or -1 for the trunk, neck and head.
    static int Of(Bone bone);
    static constexpr int OfArm(Hand hand) {
        return hand == Hand::Left ? ArmL : (hand == Hand::Right ? ArmR : -1);
    }
};

// The bone chains that can be cut, each ordered from the trunk outward.
struct LimbChains {
    static LimbChain ChainOf(Bone bone);
    // The chain's bones; empty for a value that is no chain.
    static std::span<const Bone> Bones(LimbChain chain);
    // The bone's place in its chain, 0 nearest the trunk; -1 outside every chain.
    static int Order(Bone bone);
    static constexpr LimbChain ArmOf(Hand hand) { return hand == Hand::Left ? LimbChain::LeftArm : LimbChain::RightArm; }
};

}  // namespace qm
