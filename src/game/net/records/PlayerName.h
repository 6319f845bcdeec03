#pragma once
// A player's shown name as a replicated value: a fixed slot of 32 bytes on the player object, of
// which 29 hold the UTF-8 text. On the wire it is a length byte and that many bytes; a length past
// the capacity fails the read. A name is always cut at a character boundary, never inside one.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

struct PlayerName {
    static constexpr size_t k_SlotBytes = 32;  // what the name occupies in its fixed text slot
    static constexpr size_t k_MaxBytes = 29;   // bytes of text that fit the slot

    uint8_t length = 0;
    std::array<char, k_MaxBytes> bytes{};  // unused bytes are zero, so equal names compare equal

    // The longest prefix of `text` that fits k_MaxBytes and ends on a character boundary.
    static PlayerName From(std::string_view text);
    std::string Text() const;
    bool Empty() const { return length == 0; }

    bool operator==(const PlayerName& o) const = default;

    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        stream(length);
        if (length > k_MaxBytes) {
            if constexpr (Stream::k_Reading) stream.Fail();
            return;
        }
        for (size_t i = 0; i < length; ++i) stream(bytes[i]);
        if constexpr (Stream::k_Reading) {
            for (size_t i = length; i < k_MaxBytes; ++i) bytes[i] = 0;
        }
    }
};

}  // namespace qm
