#pragma once
// The shared vocabulary of the body and combat model. Every enumeration is one byte in memory, in
// the configuration and on the wire, and its values are fixed because peers exchange them.

#include <cstdint>

#include "engine/system/Flags.h"

namespace qm {

enum class Hand : uint8_t { None = 0, Left = 1, Right = 2 };

// Where a record carries a bone code, the code is the bone plus 1 and 0 means none.
enum class Bone : uint8_t {
    Pelvis = 0,
    Chest = 1,
    Neck = 2,
    Head = 3,
    UpperArmL = 4,
    ForearmL = 5,
    HandL = 6,
    UpperArmR = 7,
    ForearmR = 8,
    HandR = 9,
    ThighL = 10,
    ShinL = 11,
    FootL = 12,
    ThighR = 13,
    ShinR = 14,
    FootR = 15,
    Count = 16,
};
inline constexpr int k_BoneCount = 16;

enum class RegionType : uint8_t { Head = 0, Neck = 1, Torso = 2, Arm = 3, Leg = 4, Count = 5 };
inline constexpr int k_RegionCount = 5;

// An organ mask is a 16-bit set with bit (1 << organ) per organ.
enum class OrganType : uint8_t {
    Brain = 0,
    Heart = 1,
    Lung = 2,
    Liver = 3,
    NeckArtery = 4,
    Stomach = 5,
    Intestines = 6,
    Kidney = 7,
    Spleen = 8,
    Spine = 9,
    Artery = 10,
    Trachea = 11,
    Vein = 12,
    SmallArtery = 13,
    Count = 14,
};
inline constexpr int k_OrganCount = 14;

enum class BleedKind : uint8_t { Capillary = 0, Venous = 1, Arterial = 2 };
enum class ImpactType : uint8_t { Slash = 0, Thrust = 1, Flat = 2 };
enum class OrganConsequence : uint8_t { None = 0, InstantKill = 1 };
enum class DeathCause : uint8_t {
    None = 0,
    HealthDepleted = 1,
    BloodLoss = 2,
    InstantKill = 3,
    Debug = 4,
    Decapitated = 5,
    Bisected = 6,
};
enum class ItemKind : uint8_t {
    Sword = 0,
    Shield = 1,
    Axe = 2,
    Mace = 3,
    Spear = 4,
    Bow = 5,
    Crossbow = 6,
    Fist = 7,  // an empty hand
    Prop = 8,  // a loose room object
};
enum class LoadoutSlot : uint8_t { Primary = 0, Secondary = 1 };
enum class Supply : uint8_t { None = 0, Bandage = 1, Tourniquet = 2 };
enum class GripKind : uint8_t { OneHand = 0, TwoHand = 1, HalfSword = 2 };
enum class LimbChain : uint8_t { LeftArm = 0, RightArm = 1, LeftLeg = 2, RightLeg = 3, Neck = 4, Count = 5, None = 255 };
inline constexpr int k_LimbChainCount = 5;
enum class ShapeKind : uint8_t { Sphere = 0, Capsule = 1, Box = 2 };
enum class HolsterStyle : uint8_t { Hip = 0, Back = 1, ShieldSling = 2 };
enum class GripMode : uint8_t { Hold = 0, Toggle = 1 };

// Flags of a HitReport.
enum class HitFlags : uint8_t {
    None = 0,
    Hanging = 1,     // the hit left a limb half severed and hanging
    Bisected = 2,    // the hit cut the body in two
    Unarmed = 4,     // a fist hit
    Pommel = 8,      // a pommel strike
    TwoHanded = 16,  // held with two hands (two-hand and half-sword grips)
    HalfSword = 32,  // held by the blade
    TornOff = 64,    // a hanging limb was torn off completely
};

// Flags of a FatalWound.
enum class WoundFlags : uint8_t {
    None = 0,
    Severed = 1,     // the fatal hit severed a limb or the head
    Projectile = 2,  // an arrow or bolt
    Thrown = 4,      // a thrown weapon or object
    Ripped = 8,      // a blade ripped out of a wound
    Self = 16,       // self-inflicted
    Bolt = 32,       // the projectile was a crossbow bolt
    Bisected = 64,   // the body was cut in two
    Unarmed = 128,   // bare fists
};

// Per-hand arrays are indexed 0 for the left hand and 1 for any other value.
constexpr int HandIndex(Hand hand) { return hand == Hand::Left ? 0 : 1; }
constexpr int ToInt(Bone bone) { return static_cast<int>(bone); }

QM_FLAG_ENUM(HitFlags);
QM_FLAG_ENUM(WoundFlags);

}  // namespace qm
