#pragma once
// Cutting text for a bounded slot: a shown name, a note to the account service. The cut never
// falls inside a UTF-8 character, so what is kept is still valid text. Bytes that are not valid
// UTF-8 count as one character each.

#include <cstddef>
#include <limits>
#include <string>
#include <string_view>

namespace qm {

// The first `maxChars` characters of `text`, shortened further (by whole characters) until it
// takes at most `maxBytes` bytes.
std::string ClipText(std::string_view text, size_t maxChars, size_t maxBytes = std::numeric_limits<size_t>::max());

// The number of bytes of the character that starts with `lead` (1 for a byte that starts none).
size_t Utf8CharBytes(unsigned char lead);

}  // namespace qm
