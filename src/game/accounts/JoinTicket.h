#pragma once
// Join tickets: what a client hands a room's server to prove who it is. A ticket is the payload
// as JSON in base64url, a ".", and base64url of the HMAC-SHA256 of that first part, keyed with the
// server key that the rooms share with the account service. The service mints them; a room only
// checks them. The same MAC and hexadecimal form sign the rooms' own posts to the service.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/net/Crypto.h"
#include "game/accounts/AccountRecords.h"

namespace qm {

struct TicketCheck {
    std::optional<TicketPayload> payload;  // set when the ticket holds
    std::string error;                     // why it does not; empty when it holds
    bool Ok() const { return payload.has_value(); }
};

class JoinTicket {
public:
    static constexpr size_t k_MaxLength = 4096;  // characters of a ticket text
    static constexpr int32_t k_Version = 1;      // the only payload layout understood

    // Now, in whole seconds since 1970-01-01 UTC.
    static int64_t UnixNow();
    // HMAC-SHA256 of the message's bytes under the key's bytes.
    static eng::Digest256 Mac(std::string_view key, std::string_view message);
    static std::string Hex(std::span<const uint8_t> bytes) { return eng::Hex(bytes); }

    static std::string Base64Url(std::span<const uint8_t> data) { return eng::Base64Url(data); }
    // Fails with "bad base64url" for a length that leaves one character over or a character
    // outside the alphabet.
    static eng::Base64Decoded FromBase64Url(std::string_view text) { return eng::FromBase64Url(text); }
    // Equal lengths and equal bytes, every byte visited whatever the answer.
    static bool FixedTimeEquals(std::span<const uint8_t> a, std::span<const uint8_t> b) {
        return eng::FixedTimeEquals(a, b);
    }

    // A ticket of this payload under the key, as the account service makes them.
    static std::string Sign(const TicketPayload& payload, std::string_view key);
    // Whether the ticket was made with the key, is readable, of the known version and not yet
    // expired at `nowUnix`; the first check that fails names the error.
    static TicketCheck Verify(std::string_view ticket, std::string_view key, int64_t nowUnix);
};

}  // namespace qm
