#pragma once
// A supply kind as a peer sends it in a remote call argument: one byte, and a byte that is none of
// Supply's values fails the read (a take request for kind 7 never reaches the server's rules).

#include <cstdint>

#include "game/core/Enums.h"
#include "game/net/records/CheckedByte.h"

namespace qm {

constexpr bool IsSupplyValue(uint8_t byte) {
    return byte == static_cast<uint8_t>(Supply::None) || byte == static_cast<uint8_t>(Supply::Bandage) ||
           byte == static_cast<uint8_t>(Supply::Tourniquet);
}

using WireSupply = CheckedByte<Supply, IsSupplyValue>;

}  // namespace qm
