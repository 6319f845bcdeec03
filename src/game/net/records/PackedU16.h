#pragma once
// An unsigned 16-bit number written in seven-bit groups, low group first, the top bit of each byte
// saying another follows: a shot counter below 128 takes one byte, any value at most three. A reader
// fails on a fourth group, a value past 16 bits or a longer form than needed, so a peer cannot make
// two wire forms of one number.

#include <cstdint>

namespace qm {

struct PackedU16 {
    static constexpr int k_MaxBytes = 3;

    uint16_t value = 0;

    bool operator==(const PackedU16& o) const = default;

    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        if constexpr (Stream::k_Reading) {
            uint32_t result = 0;
            for (int i = 0; i < k_MaxBytes; ++i) {
                uint8_t byte = 0;
                stream(byte);
                if (!stream.Ok()) return;
                result |= static_cast<uint32_t>(byte & 0x7Fu) << (7 * i);
                const bool more = (byte & 0x80u) != 0;
                if (!more) {
                    // A zero top group after the first byte is a longer form than needed.
                    if ((i > 0 && (byte & 0x7Fu) == 0) || result > 0xFFFFu) {
                        stream.Fail();
                        return;
                    }
                    value = static_cast<uint16_t>(result);
                    return;
                }
            }
            stream.Fail();
        } else {
            uint32_t rest = value;
            do {
                uint8_t byte = static_cast<uint8_t>(rest & 0x7Fu);
                rest >>= 7;
                if (rest != 0) byte |= 0x80u;
                stream(byte);
            } while (rest != 0);
        }
    }
};

}  // namespace qm
