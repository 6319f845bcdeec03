/*
 * Makes and checks signed tickets. Sign encodes the payload and appends a MAC of that encoded
 * text; Verify takes the two parts apart again, recomputes the MAC and only then reads the JSON.
 * Nothing is kept between calls, so refusing a ticket used twice is left to the caller.
 */
#include "game/accounts/JoinTicket.h"

#include <chrono>

namespace qm {
namespace {

// The payload stays unset, which is what makes Ok() false.
TicketCheck Refused(std::string error) {
    TicketCheck check;
    check.error = std::move(error);
    return check;
}

}  // namespace

int64_t JoinTicket::UnixNow() {
    const auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::floor<std::chrono::seconds>(sinceEpoch).count();
}

eng::Digest256 JoinTicket::Mac(std::string_view key, std::string_view message) { return eng::HmacSha256(key, message); }

std::string JoinTicket::Sign(const TicketPayload& payload, std::string_view key) {
    // The MAC covers the base64url text rather than the JSON, so checking never depends on writing
    // the JSON identically again.
    const std::string part = eng::Base64Url(RecordToJson(payload));
    return part + "." + Base64Url(Mac(key, part));
}

TicketCheck JoinTicket::Verify(std::string_view ticket, std::string_view key, int64_t nowUnix) {
    if (key.empty()) return Refused("server has no key");
    if (ticket.empty() || ticket.size() > k_MaxLength) return Refused("no ticket");
    const size_t dot = ticket.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot == ticket.size() - 1) return Refused("malformed ticket");

    // A second "." lands in the signature part and fails its decoding.
    const std::string_view payloadPart = ticket.substr(0, dot);
    const eng::Base64Decoded signature = FromBase64Url(ticket.substr(dot + 1));
    if (!signature.Ok()) return Refused("malformed ticket");
    const eng::Base64Decoded payloadBytes = FromBase64Url(payloadPart);
    if (!payloadBytes.Ok()) return Refused("malformed ticket");

    const eng::Digest256 expected = Mac(key, payloadPart);
    // The signature is settled before the JSON is parsed, so the payload fields below come from a
    // holder of the key.
    if (!FixedTimeEquals(signature.bytes, expected)) return Refused("bad signature");

    const std::string_view json(reinterpret_cast<const char*>(payloadBytes.bytes.data()), payloadBytes.bytes.size());
    std::optional<TicketPayload> payload = RecordFromJson<TicketPayload>(json);
    if (!payload || payload->acc.empty()) return Refused("bad payload");
    if (payload->v != k_Version) return Refused("unsupported ticket version");
    // The expiry second itself still counts: with exp 100 a ticket passes at 100 and is refused at
    // 101.
    if (payload->exp < nowUnix) return Refused("ticket expired");

    TicketCheck check;
    check.payload = std::move(payload);
    return check;
}

}  // namespace qm
