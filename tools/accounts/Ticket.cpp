/*
 * Builds a signed join ticket from a profile: the random nonce is drawn first, then the payload is
 * serialized, encoded and signed.
 */
#include "Ticket.h"

#include <nlohmann/json.hpp>

#include "engine/net/Crypto.h"

namespace qm::accounts {

namespace {

constexpr size_t k_NonceBytes = 16;
constexpr int k_TicketVersion = 1;

}  // namespace

std::optional<MintedTicket> MintTicket(const Profile& profile, const std::string& serverKey, int64_t now) {
    const std::optional<std::vector<uint8_t>> nonce = eng::RandomBytes(k_NonceBytes);
    if (!nonce) return std::nullopt;
    MintedTicket minted;
    minted.expiresAt = now + k_TicketLifetime;
    nlohmann::ordered_json payload;
    payload["v"] = k_TicketVersion;
    payload["acc"] = profile.accountId;
    payload["name"] = profile.displayName;
    payload["pri"] = profile.primary;
    payload["sec"] = profile.secondary;
    payload["owned"] = profile.owned;
    payload["body"] = profile.body;
    payload["beta"] = profile.beta;
    // Absolute time in the unit of now: 1000 gives 1120.
    payload["exp"] = minted.expiresAt;
    payload["nonce"] = eng::Hex(*nonce);
    // The replace handler turns invalid UTF-8 into U+FFFD, where the default would throw.
    const std::string part =
        eng::Base64Url(payload.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
    // Signing the encoded text lets a verifier check the bytes it received without serializing the
    // JSON again.
    const eng::Digest256 mac = eng::HmacSha256(serverKey, part);
    minted.ticket = part + "." + eng::Base64Url(mac);
    return minted;
}

}  // namespace qm::accounts
