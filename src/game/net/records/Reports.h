#pragma once
// What the server tells every client about a fight: one hit, two items meeting, and a gore piece
// carried in a hand. Payloads of remote calls, not replicated variables.

#include <cstdint>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/core/Enums.h"

namespace qm {

// One hit, 127 bytes. The wire order differs from the field order: it leads with the weapon.
struct HitReport {
    uint64_t attackerObjectId = 0;
    uint64_t victimObjectId = 0;
    eng::Vec3 point;           // contact, world space
    eng::Vec3 normal;          // surface normal at the contact
    eng::Vec3 penetrationDir;  // the way the blade went in
    uint8_t impactType = 0;    // ImpactType
    uint8_t region = 0;        // RegionType
    uint16_t organMask = 0;    // bit n for OrganType n
    bool blocked = false;      // blocked, or voided by the attacker's stun: no harm done
    bool killed = false;
    float contactSpeed = 0;       // m/s
    float energy = 0;             // J
    float depthCm = 0;            // cm
    float pathDepthCm = 0;        // cm
    float energyDepthCm = 0;      // cm
    float alignment = 0;          // 0..1
    float damage = 0;             // health points removed
    float bleedRate = 0;          // of the new wound
    uint8_t severedBoneCode = 0;  // severed bone + 1; 0 when nothing came off
    eng::Vec3 bladeVelocity;
    eng::Vec3 bladeFlat;          // normal of the blade's flat
    uint8_t bladeFraction = 0;    // where along the blade, 0..1 x 255
    uint8_t volume = 0;           // index of the struck hit volume
    uint64_t weaponObjectId = 0;  // the striking item or projectile
    bool projectile = false;
    HitFlags flags = HitFlags::None;

    // True when any of `f` is set.
    bool Has(HitFlags f) const { return HasAny(flags, f); }

    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        stream(flags, weaponObjectId, projectile, severedBoneCode, bladeVelocity, bladeFlat, bladeFraction, volume,
               attackerObjectId, victimObjectId, point, normal, penetrationDir, impactType, region, organMask, blocked,
               killed, contactSpeed, energy, depthCm, pathDepthCm, energyDepthCm, alignment, damage, bleedRate);
    }
};

// Two items meeting, 53 bytes.
struct ClashReport {
    uint64_t swordAObjectId = 0;
    uint64_t swordBObjectId = 0;
    eng::Vec3 point;
    eng::Vec3 normal;
    float intensity = 0;  // 0..1
    bool parry = false;
    uint64_t stunnedPlayerObjectId = 0;  // 0 when the parry stunned nobody

    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        stream(swordAObjectId, swordBObjectId, point, normal, intensity, parry, stunnedPlayerObjectId);
    }
};

// A severed limb piece or a corpse bone in a hand, 42 bytes.
struct GoreCarry {
    static constexpr uint8_t Limb = 0;
    static constexpr uint8_t CorpseBone = 1;

    Hand hand = Hand::None;
    uint8_t kind = Limb;
    uint64_t victim = 0;  // the player the piece came from
    uint16_t life = 0;    // that player's life when the piece was made
    uint8_t index = 0;    // the LimbChain of a limb piece, the Bone of a corpse bone
    // A light piece: its pose in the hand's frame. A heavy one: the grab point in the piece's own
    // frame, and the identity.
    eng::Vec3 localPos;
    eng::Quat localRot;
    bool heavy = false;  // held by a spring rather than fixed to the hand

    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        stream(hand, kind, victim, life, index, localPos, localRot, heavy);
    }
};

}  // namespace qm
