#pragma once
// A hand as a peer sends it in a remote call argument. Hand travels as its byte; a byte that is
// none of Hand's values fails the read, so the replication layer drops the whole call before its
// handler runs. Records that carry hand bytes of their own (a prop's hold) are checked with
// IsHandValue by the handler that takes them.

#include <cstdint>

#include "game/core/Enums.h"

namespace qm {

constexpr bool IsHandValue(uint8_t byte) {
    return byte == static_cast<uint8_t>(Hand::None) || byte == static_cast<uint8_t>(Hand::Left) ||
           byte == static_cast<uint8_t>(Hand::Right);
}

// One byte on the wire.
struct WireHand {
    Hand value = Hand::None;

    bool operator==(const WireHand& o) const = default;

    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        uint8_t byte = static_cast<uint8_t>(value);
        stream(byte);
        if constexpr (Stream::k_Reading) {
            if (!stream.Ok()) return;
            if (!IsHandValue(byte)) {
                stream.Fail();
                return;
            }
            value = static_cast<Hand>(byte);
        }
    }
};

}  // namespace qm
