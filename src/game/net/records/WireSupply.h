#pragma once
// A supply kind as a peer sends it in a remote call argument. Supply travels as its byte; a byte
// that is none of Supply's values fails the read, so the replication layer drops the whole call
// before its handler runs (a take request for kind 7 never reaches the server's rules).

#include <cstdint>

#include "game/core/Enums.h"

namespace qm {

constexpr bool IsSupplyValue(uint8_t byte) {
    return byte == static_cast<uint8_t>(Supply::None) || byte == static_cast<uint8_t>(Supply::Bandage) ||
           byte == static_cast<uint8_t>(Supply::Tourniquet);
}

// One byte on the wire.
struct WireSupply {
    Supply value = Supply::None;

    bool operator==(const WireSupply& o) const = default;

    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        uint8_t byte = static_cast<uint8_t>(value);
        stream(byte);
        if constexpr (Stream::k_Reading) {
            if (!stream.Ok()) return;
            if (!IsSupplyValue(byte)) {
                stream.Fail();
                return;
            }
            value = static_cast<Supply>(byte);
        }
    }
};

}  // namespace qm
