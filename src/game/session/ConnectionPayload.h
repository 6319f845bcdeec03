#pragma once
// What a joining client tells the room before it is let in: its protocol, the room's password and
// its join ticket, as one text with the three fields joined by bars. A password cannot carry a bar,
// so the bars are taken out of it; with no ticket the text ends in a bar.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qm {

struct ConnectionFields {
    std::string protocol;
    std::string password;
    std::string ticket;
};

// Longest payload the room reads, bytes; a longer one reads as empty and so fails the protocol check.
constexpr size_t k_MaxConnectionPayloadBytes = 8192;

std::vector<uint8_t> BuildConnectionPayload(std::string_view protocol, std::string_view password,
                                            std::string_view ticket);
// A missing field is empty; fields after the third are ignored.
ConnectionFields ReadConnectionPayload(std::span<const uint8_t> payload);

}  // namespace qm
