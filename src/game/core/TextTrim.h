#pragma once
// White space around typed or received text: addresses, numbers in datagrams, keys read from the
// environment. One definition of "white space" so every reader agrees on what a blank value is.

#include <string_view>

namespace qm {

inline constexpr std::string_view k_WhiteSpace = " \t\r\n\v\f";

// `text` without white space at either end; empty when it holds nothing else.
inline std::string_view TrimSpace(std::string_view text) {
    const size_t first = text.find_first_not_of(k_WhiteSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(k_WhiteSpace) - first + 1);
}

}  // namespace qm
