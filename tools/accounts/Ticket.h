#pragma once
// Join tickets: the payload as JSON in base64url, a ".", and base64url of the payload part's
// HMAC-SHA256 under the server key that the rooms share with this service.

#include <cstdint>
#include <optional>
#include <string>

#include "AccountStore.h"

namespace qm::accounts {

constexpr int64_t k_TicketLifetime = 120;  // s; long enough to query the rooms and connect

struct MintedTicket {
    std::string ticket;
    int64_t expiresAt = 0;
};

// None when no random nonce could be had.
std::optional<MintedTicket> MintTicket(const Profile& profile, const std::string& serverKey, int64_t now);

}  // namespace qm::accounts
