/*
 * Builds wounds without a contact, and compares and hashes life records with the wound nested
 * inside. The life record's equality and hash call the wound's own, so a change to the wound's
 * rules carries over to the whole record.
 */
#include "game/net/records/PlayerLifeState.h"

#include "game/net/records/RecordCompare.h"
#include "game/net/records/RecordHash.h"

namespace qm {

FatalWound FatalWound::From(DeathCause cause) {
    FatalWound wound;
    wound.cause = cause;
    // These bytes default to 0, which does not mean absent, so each is set to None; flags, point,
    // impulse and killer keep their empty defaults.
    wound.region = None;
    wound.organ = None;
    wound.impactType = None;
    wound.weapon = None;
    wound.bone = None;
    return wound;
}

bool FatalWound::Equals(const FatalWound& o) const {
    return cause == o.cause && region == o.region && organ == o.organ && impactType == o.impactType &&
           weapon == o.weapon && flags == o.flags && bone == o.bone && records::SamePosition(point, o.point) &&
           records::SamePosition(impulse, o.impulse) && killerObjectId == o.killerObjectId;
}

size_t FatalWound::Hash() const {
    // The vectors compare with a tolerance, so they stay out of the hash.
    return RecordHash()
        .Add(cause)
        .Add(region)
        .Add(organ)
        .Add(impactType)
        .Add(weapon)
        .Add(flags)
        .Add(bone)
        .Add(killerObjectId)
        .Value();
}

bool PlayerLifeState::Equals(const PlayerLifeState& o) const {
    using records::SameValue;
    return dead == o.dead && lifeId == o.lifeId && records::SamePosition(spawnPos, o.spawnPos) &&
           SameValue(spawnYaw, o.spawnYaw) && cause == o.cause && SameValue(deathTime, o.deathTime) &&
           SameValue(respawnTime, o.respawnTime) && wound == o.wound;
}

size_t PlayerLifeState::Hash() const {
    // spawnPos is left out because Equals accepts small differences in it: two equal records a
    // hair apart could otherwise hash differently.
    return RecordHash()
        .Add(dead)
        .Add(lifeId)
        .Add(spawnYaw)
        .Add(cause)
        .Add(deathTime)
        .Add(respawnTime)
        .Add(wound.Hash())
        .Value();
}

}  // namespace qm
