#include "game/session/rulings/SpawnRules.h"

#include <algorithm>

namespace qm {

std::optional<size_t> SpawnRules::Pick(std::span<const SpawnSpot> spots, int32_t index, bool dummy) {
    int64_t n = 0;
    for (const SpawnSpot& spot : spots) {
        if (spot.dummy == dummy) ++n;
    }
    if (n == 0) return std::nullopt;
    // A non-negative remainder, so a negative index wraps from the end too; 64 bits keep the
    // lowest index from overflowing.
    const int64_t target = ((int64_t{index} % n) + n) % n;
    std::optional<size_t> first;
    for (size_t i = 0; i < spots.size(); ++i) {
        if (spots[i].dummy != dummy) continue;
        if (spots[i].index == target) return i;
        if (!first) first = i;
    }
    return first;
}

int32_t SpawnRules::FreeSlot(std::span<const int32_t> takenByHumans) {
    int32_t slot = 0;
    while (std::find(takenByHumans.begin(), takenByHumans.end(), slot) != takenByHumans.end()) ++slot;
    return slot;
}

bool SpawnRules::DummyWanted(bool force, bool forbid, bool autoDummy, int32_t humans) {
    return force || (!forbid && autoDummy && humans <= 1);
}

}  // namespace qm
