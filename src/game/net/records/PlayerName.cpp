#include "game/net/records/PlayerName.h"

#include <algorithm>

namespace qm {

namespace {

// Bytes of the character that starts at `at`: its lead byte's length when the continuation bytes
// follow in full, else 1 (a stray byte counts as a character of its own and is kept whole).
size_t CharBytesAt(std::string_view text, size_t at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    size_t length = 1;
    if ((lead & 0xE0u) == 0xC0u) {
        length = 2;
    } else if ((lead & 0xF0u) == 0xE0u) {
        length = 3;
    } else if ((lead & 0xF8u) == 0xF0u) {
        length = 4;
    }
    if (at + length > text.size()) return 1;
    for (size_t i = 1; i < length; ++i) {
        if ((static_cast<unsigned char>(text[at + i]) & 0xC0u) != 0x80u) return 1;
    }
    return length;
}

}  // namespace

PlayerName PlayerName::From(std::string_view text) {
    size_t kept = 0;
    while (kept < text.size()) {
        const size_t next = kept + CharBytesAt(text, kept);
        if (next > k_MaxBytes) break;
        kept = next;
    }
    PlayerName name;
    name.length = static_cast<uint8_t>(kept);
    std::copy_n(text.data(), kept, name.bytes.data());
    return name;
}

std::string PlayerName::Text() const { return std::string(bytes.data(), std::min<size_t>(length, k_MaxBytes)); }

}  // namespace qm
