/*
 * Hashing, keyed hashing and random bytes from OpenSSL, with text encodings for binary data and a
 * comparison for digests. The functions keep no state between calls. Decoding reports failure
 * through the result's error text and random generation through an empty optional, so callers must
 * check before using the bytes.
 */
#include "engine/net/Crypto.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>
#include <openssl/sha.h>

#include <limits>

namespace eng {

namespace {

constexpr char k_HexDigits[] = "0123456789abcdef";
constexpr char k_Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr int k_NotInAlphabet = -1;

// Takes both the URL and the standard spelling of values 62 and 63; '=' is not in the alphabet, so
// padding must be stripped before this is called.
int SextetOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-' || c == '+') return 62;
    if (c == '_' || c == '/') return 63;
    return k_NotInAlphabet;
}

}  // namespace

Digest256 Sha256(std::span<const uint8_t> data) {
    Digest256 digest{};
    SHA256(data.data(), data.size(), digest.data());
    return digest;
}

Digest256 HmacSha256(std::span<const uint8_t> key, std::span<const uint8_t> message) {
    Digest256 digest{};
    unsigned int length = 0;
    // OpenSSL takes a null key pointer for "no key"; an empty key is a valid key of zero bytes.
    static const uint8_t s_NoByte = 0;
    // Only the pointer is replaced; the size passed on stays 0, so the stand-by byte never enters
    // the hash.
    const uint8_t* keyBytes = key.empty() ? &s_NoByte : key.data();
    const uint8_t* messageBytes = message.empty() ? &s_NoByte : message.data();
    HMAC(EVP_sha256(), keyBytes, static_cast<int>(key.size()), messageBytes, message.size(), digest.data(), &length);
    return digest;
}

std::string Hex(std::span<const uint8_t> data) {
    std::string text;
    text.reserve(data.size() * 2);
    for (const uint8_t byte : data) {
        // High half first, so 0x0f becomes "0f" and every byte takes two characters.
        text.push_back(k_HexDigits[byte >> 4]);
        text.push_back(k_HexDigits[byte & 0x0f]);
    }
    return text;
}

std::string Base64Url(std::span<const uint8_t> data) {
    std::string text;
    // Rounds up to whole groups of four, an upper bound, since the last group is written without
    // padding.
    text.reserve((data.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 3 <= data.size(); i += 3) {
        // Three bytes make 24 bits, cut into four sextets from the top: 4D 61 6E gives 19, 22, 5,
        // 46, written "TWFu".
        const uint32_t group = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8) | data[i + 2];
        text.push_back(k_Alphabet[(group >> 18) & 63]);
        text.push_back(k_Alphabet[(group >> 12) & 63]);
        text.push_back(k_Alphabet[(group >> 6) & 63]);
        text.push_back(k_Alphabet[group & 63]);
    }
    const size_t rest = data.size() - i;
    // One leftover byte needs two characters, the second filled up with four zero bits: 4D becomes
    // "TQ". Two leftover bytes need three characters.
    if (rest == 1) {
        const uint32_t group = uint32_t{data[i]} << 16;
        text.push_back(k_Alphabet[(group >> 18) & 63]);
        text.push_back(k_Alphabet[(group >> 12) & 63]);
    } else if (rest == 2) {
        const uint32_t group = (uint32_t{data[i]} << 16) | (uint32_t{data[i + 1]} << 8);
        text.push_back(k_Alphabet[(group >> 18) & 63]);
        text.push_back(k_Alphabet[(group >> 12) & 63]);
        text.push_back(k_Alphabet[(group >> 6) & 63]);
    }
    return text;
}

Base64Decoded FromBase64Url(std::string_view text) {
    Base64Decoded result;
    // The reader restores the padding that the writer dropped and then decodes standard base64,
    // so "+" and "/" and a sender's own correct padding are read as well.
    std::string padded(text);
    switch (padded.size() % 4) {
        // A single character past a whole group carries 6 bits, too few for a byte, so no valid
        // text has this length.
        case 1:
            result.error = "bad base64url";
            return result;
        case 2:
            padded += "==";
            break;
        case 3:
            padded += "=";
            break;
        default:
            break;
    }
    size_t end = padded.size();
    int padding = 0;
    // At most two '=' are removed; a further one stays in the text and is rejected by the alphabet
    // check below.
    while (end > 0 && padded[end - 1] == '=' && padding < 2) {
        --end;
        ++padding;
    }
    result.bytes.reserve(end * 3 / 4);
    uint32_t group = 0;
    int bits = 0;
    for (size_t i = 0; i < end; ++i) {
        const int sextet = SextetOf(padded[i]);
        if (sextet == k_NotInAlphabet) {
            // Drops what was decoded so far, so a failed result never carries partial bytes.
            result.bytes.clear();
            result.error = "bad base64url";
            return result;
        }
        group = (group << 6) | static_cast<uint32_t>(sextet);
        bits += 6;
        // At most 12 bits are pending here; older ones shift out of the group unused. For "TQ" the
        // group is 19 * 64 + 16 = 1232, and 1232 >> 4 is 77, or 4D; the 4 bits left over are
        // dropped.
        if (bits >= 8) {
            bits -= 8;
            result.bytes.push_back(static_cast<uint8_t>((group >> bits) & 0xff));
        }
    }
    return result;
}

std::optional<std::vector<uint8_t>> RandomBytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    // Asking for nothing succeeds with an empty vector, distinct from the nullopt that means
    // failure.
    if (count == 0) return bytes;
    // RAND_bytes takes its count as an int, so a larger one is refused before the cast could
    // change it.
    if (count > static_cast<size_t>(std::numeric_limits<int>::max())) return std::nullopt;
    if (RAND_bytes(bytes.data(), static_cast<int>(count)) != 1) return std::nullopt;
    return bytes;
}

bool FixedTimeEquals(std::span<const uint8_t> a, std::span<const uint8_t> b) {
    if (a.size() != b.size()) return false;
    uint8_t difference = 0;
    // Differences are gathered with OR and there is no early exit, so the time doesn't depend on
    // where the first mismatch lies. Returning inside the loop would lose that; only unequal
    // lengths return early.
    for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<uint8_t>(a[i] ^ b[i]);
    return difference == 0;
}

}  // namespace eng
