#pragma once
// A hand as a peer sends it in a remote call argument: one byte, and a byte that is none of Hand's
// values fails the read. Records that carry hand bytes of their own (a prop's hold) are checked with
// IsHandValue by the handler that takes them.

#include <cstdint>

#include "game/core/Enums.h"
#include "game/net/records/CheckedByte.h"

namespace qm {

constexpr bool IsHandValue(uint8_t byte) {
    return byte == static_cast<uint8_t>(Hand::None) || byte == static_cast<uint8_t>(Hand::Left) ||
           byte == static_cast<uint8_t>(Hand::Right);
}

using WireHand = CheckedByte<Hand, IsHandValue>;

}  // namespace qm
