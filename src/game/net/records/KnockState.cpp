/*
 * Computes when a knock-down ends, and compares and hashes its four fields exactly.
 */
#include "game/net/records/KnockState.h"

#include "game/net/records/RecordHash.h"

namespace qm {

double KnockState::End() const {
    // With start 10 and downFor 2 the end is 10 + 0.45 + 2 + 1 = 13.45.
    return start + static_cast<double>(k_FallTime) + static_cast<double>(downFor) + static_cast<double>(k_RiseTime);
}

bool KnockState::Equals(const KnockState& o) const {
    return start == o.start && downFor == o.downFor && yaw == o.yaw && lifeId == o.lifeId;
}

size_t KnockState::Hash() const { return RecordHash().Add(start).Add(downFor).Add(yaw).Add(lifeId).Value(); }

}  // namespace qm
