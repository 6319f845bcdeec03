#pragma once
// An enumeration as a peer sends it in a remote call argument. The value travels as its byte; a byte
// that the type's own range check refuses fails the read, so the replication layer drops the whole
// call before its handler runs. Each argument type names its enumeration and its check once and
// shares the reading here.

#include <cstdint>

namespace qm {

template <class Enum, bool (*IsValue)(uint8_t)>
struct CheckedByte {
    Enum value{};

    bool operator==(const CheckedByte& o) const = default;

    // One byte on the wire.
    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        uint8_t byte = static_cast<uint8_t>(value);
        stream(byte);
        if constexpr (Stream::k_Reading) {
            if (!stream.Ok()) return;
            if (!IsValue(byte)) {
                stream.Fail();
                return;
            }
            value = static_cast<Enum>(byte);
        }
    }
};

}  // namespace qm
