/*
 * Blends prop motion samples and defines equality and hash for the resting pose and the hold.
 * Hashes take only the exactly compared fields, so records equal within the pose tolerances hash
 * alike.
 */
#include "game/net/records/PropRecords.h"

#include <algorithm>

#include "engine/math/Scalar.h"
#include "game/net/records/RecordCompare.h"
#include "game/net/records/RecordHash.h"

namespace qm {

PropSample PropSample::LerpTo(const PropSample& b, float t) const {
    PropSample out;
    out.time = time + (b.time - time) * static_cast<double>(t);
    out.position = eng::LerpUnclamped(position, b.position, t);
    // At t = 1.5 the position runs half a step past `b` while the turn stops at 1.25; a negative t
    // keeps this sample's rotation.
    out.rotation = eng::SlerpUnclamped(rotation, b.rotation, std::clamp(t, 0.0f, k_MaxRotationT));
    out.velocity = eng::Lerp(velocity, b.velocity, t);
    return out;
}

bool PropRest::Equals(const PropRest& o) const {
    return records::SamePosition(position, o.position) && records::SameRotation(rotation, o.rotation) &&
           resting == o.resting && seq == o.seq;
}

size_t PropRest::Hash() const { return RecordHash().Add(resting).Add(seq).Value(); }

bool PropHold::Equals(const PropHold& o) const {
    return holder == o.holder && hand == o.hand && supportHand == o.supportHand &&
           records::SamePosition(handPos, o.handPos) && records::SamePosition(supportPos, o.supportPos) &&
           records::SameRotation(handRot, o.handRot) && records::SameRotation(supportRot, o.supportRot);
}

// Holds that differ only in their hand poses share a hash; Equals tells them apart.
size_t PropHold::Hash() const { return RecordHash().Add(holder).Add(hand).Add(supportHand).Value(); }

}  // namespace qm
