#pragma once
// Digests, message authentication, base64url and random bytes for the account service's tokens,
// signed server posts and join tickets. Every function is pure apart from the random source.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

using Digest256 = std::array<uint8_t, 32>;

// The bytes of a text, as the functions below take them.
inline std::span<const uint8_t> BytesOf(std::string_view text) {
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

Digest256 Sha256(std::span<const uint8_t> data);
inline Digest256 Sha256(std::string_view text) { return Sha256(BytesOf(text)); }

Digest256 HmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> message);
inline Digest256 HmacSha256(std::string_view key, std::string_view message) {
    return HmacSha256(BytesOf(key), BytesOf(message));
}

// Lower-case hexadecimal, two characters per byte.
std::string Hex(std::span<const uint8_t> data);

// Standard base64 without its trailing "=", with "-" for "+" and "_" for "/".
std::string Base64Url(std::span<const uint8_t> data);
inline std::string Base64Url(std::string_view text) { return Base64Url(BytesOf(text)); }

struct Base64Decoded {
    std::vector<uint8_t> bytes;
    std::string error;  // empty on success
    bool Ok() const { return error.empty(); }
};
// Reverses Base64Url. A length that leaves one character over is "bad base64url", as is any
// character outside the alphabet or padding in the middle.
Base64Decoded FromBase64Url(std::string_view text);

// Bytes from the system's cryptographically strong source; none when it fails.
std::optional<std::vector<uint8_t>> RandomBytes(size_t count);

// Equal lengths and equal bytes, visiting every byte whatever the answer, so the time taken does
// not tell how much of a guess was right.
bool FixedTimeEquals(std::span<const uint8_t> a, std::span<const uint8_t> b);
inline bool FixedTimeEquals(std::string_view a, std::string_view b) { return FixedTimeEquals(BytesOf(a), BytesOf(b)); }

}  // namespace eng
