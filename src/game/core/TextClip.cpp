#include "game/core/TextClip.h"

namespace qm {

namespace {

bool IsContinuation(unsigned char byte) { return (byte & 0xC0u) == 0x80u; }

// Bytes of the character at `at`: its lead's length when every continuation byte is there, else 1,
// so a broken sequence never swallows the bytes after it.
size_t CharBytesAt(std::string_view text, size_t at) {
    const size_t n = Utf8CharBytes(static_cast<unsigned char>(text[at]));
    if (n == 1 || at + n > text.size()) return 1;
    for (size_t k = 1; k < n; ++k) {
        if (!IsContinuation(static_cast<unsigned char>(text[at + k]))) return 1;
    }
    return n;
}

}  // namespace

size_t Utf8CharBytes(unsigned char lead) {
    if (lead < 0x80u) return 1;
    if (lead >= 0xC2u && lead <= 0xDFu) return 2;
    if (lead >= 0xE0u && lead <= 0xEFu) return 3;
    if (lead >= 0xF0u && lead <= 0xF4u) return 4;
    return 1;  // a stray continuation byte or a lead no character starts with
}

std::string ClipText(std::string_view text, size_t maxChars, size_t maxBytes) {
    size_t bytes = 0;
    size_t chars = 0;
    while (bytes < text.size() && chars < maxChars) {
        const size_t n = CharBytesAt(text, bytes);
        if (bytes + n > maxBytes) break;
        bytes += n;
        ++chars;
    }
    return std::string(text.substr(0, bytes));
}

}  // namespace qm
