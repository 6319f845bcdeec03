#pragma once
// A player's life as every peer sees it: alive or dead, which life, where it began and what ended
// the last one. Written by the server's game rules, replicated; the fatal wound travels with it
// also while the player lives.

#include <cstddef>
#include <cstdint>

#include "engine/math/Vector.h"
#include "game/core/Enums.h"

namespace qm {

// What killed a player: 39 bytes.
struct FatalWound {
    static constexpr uint8_t None = 255;  // a byte value that is absent

    DeathCause cause = DeathCause::None;
    uint8_t region = 0;      // RegionType of the fatal contact, or None
    uint8_t organ = 0;       // OrganType that decided the death, or None
    uint8_t impactType = 0;  // ImpactType of the fatal hit, or None
    uint8_t weapon = 0;      // ItemKind of the weapon, or None
    WoundFlags flags = WoundFlags::None;
    uint8_t bone = 0;             // Bone struck, or None
    eng::Vec3 point;              // world point of the fatal contact
    eng::Vec3 impulse;            // given to the body at death, world space
    uint64_t killerObjectId = 0;  // the killer's player object; 0 when none

    // A death with no contact behind it, such as bleeding out.
    static FatalWound From(DeathCause cause);

    // Points and impulses closer than about 1e-5 count as equal.
    bool Equals(const FatalWound& o) const;
    bool operator==(const FatalWound& o) const { return Equals(o); }
    size_t Hash() const;

    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        stream(cause, region, organ, impactType, weapon, flags, bone, point, impulse, killerObjectId);
    }
};

// 75 bytes, the wound included.
struct PlayerLifeState {
    bool dead = false;
    uint16_t lifeId = 0;  // 1 for the first life, a new one at each respawn
    eng::Vec3 spawnPos;
    float spawnYaw = 0;  // degrees
    DeathCause cause = DeathCause::None;
    double deathTime = 0;    // server time, s
    double respawnTime = 0;  // server time, s
    FatalWound wound;

    bool Equals(const PlayerLifeState& o) const;
    bool operator==(const PlayerLifeState& o) const { return Equals(o); }
    size_t Hash() const;

    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        stream(dead, lifeId, spawnPos, spawnYaw, cause, deathTime, respawnTime, wound);
    }
};

}  // namespace qm
