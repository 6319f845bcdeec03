// Checking join tickets: each way a ticket can be wrong gives its own error, and only a ticket
// made with the key, readable, of version 1 and not yet expired holds.

#include "game/accounts/JoinTicket.h"

#include <gtest/gtest.h>

#include <array>

namespace qm {
namespace {

constexpr std::string_view k_Key = "room-key";
constexpr int64_t k_Now = 1'700'000'000;  // Unix s

TicketPayload Payload() {
    TicketPayload payload;
    payload.acc = "acct-1";
    payload.name = "Ada";
    payload.pri = "sword";
    payload.sec = "shield";
    payload.owned = {"sword", "shield"};
    payload.exp = k_Now + 60;
    payload.nonce = "nonce-1";
    return payload;
}

// A ticket around any payload text, signed as the service would.
std::string SignedText(std::string_view json, std::string_view key = k_Key) {
    const std::string part = JoinTicket::Base64Url(eng::BytesOf(json));
    return part + "." + JoinTicket::Base64Url(JoinTicket::Mac(key, part));
}

std::string VerifyError(std::string_view ticket, int64_t now = k_Now, std::string_view key = k_Key) {
    const TicketCheck check = JoinTicket::Verify(ticket, key, now);
    EXPECT_EQ(check.Ok(), check.error.empty());
    return check.Ok() ? std::string("ok") : check.error;
}

TEST(JoinTicketTest, ASignedTicketHoldsUntilItsExpiryAndGivesItsPayloadBack) {
    const TicketPayload payload = Payload();
    const std::string ticket = JoinTicket::Sign(payload, k_Key);
    const TicketCheck check = JoinTicket::Verify(ticket, k_Key, payload.exp);
    ASSERT_TRUE(check.Ok()) << check.error;
    EXPECT_EQ(check.payload->acc, "acct-1");
    EXPECT_EQ(check.payload->owned, payload.owned);
    EXPECT_EQ(check.payload->nonce, "nonce-1");
    EXPECT_EQ(VerifyError(ticket, payload.exp + 1), "ticket expired");
}

TEST(JoinTicketTest, EachFaultHasItsOwnError) {
    const std::string good = JoinTicket::Sign(Payload(), k_Key);
    const size_t dot = good.find('.');
    const std::string payloadPart = good.substr(0, dot);
    const std::string signaturePart = good.substr(dot + 1);

    // One payload character swapped for another of the alphabet: still base64url, maybe still
    // JSON, but no longer what was signed.
    std::string tampered = good;
    tampered[5] = tampered[5] == 'A' ? 'B' : 'A';

    std::string versionTwo = RecordToJson(Payload());
    versionTwo.replace(versionTwo.find("\"v\":1"), 5, "\"v\":2");

    struct Case {
        std::string ticket;
        std::string_view key;
        std::string error;
    };
    const Case cases[] = {
        {good, "", "server has no key"},
        {"", k_Key, "no ticket"},
        {std::string(JoinTicket::k_MaxLength + 1, 'A'), k_Key, "no ticket"},
        {"." + signaturePart, k_Key, "malformed ticket"},
        {payloadPart + ".", k_Key, "malformed ticket"},
        {payloadPart, k_Key, "malformed ticket"},
        {payloadPart + "." + signaturePart + ".x", k_Key, "malformed ticket"},
        {"abcde." + signaturePart, k_Key, "malformed ticket"},
        {payloadPart + ".ab$d", k_Key, "malformed ticket"},
        {tampered, k_Key, "bad signature"},
        {good, "other-key", "bad signature"},
        {SignedText("not json"), k_Key, "bad payload"},
        {SignedText(R"({"acc":""})"), k_Key, "bad payload"},
        {SignedText(R"({"acc":"a","exp":"soon"})"), k_Key, "bad payload"},
        {SignedText(versionTwo), k_Key, "unsupported ticket version"},
        {SignedText(R"({"acc":"a"})"), k_Key, "ticket expired"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VerifyError(c.ticket, k_Now, c.key), c.error) << c.ticket.substr(0, 80);
    }
}

TEST(JoinTicketTest, ALongestTicketIsStillRead) {
    TicketPayload payload = Payload();
    const std::string bare = JoinTicket::Sign(payload, k_Key);
    // Pad the name until the ticket is exactly as long as allowed; base64 grows in steps of 4.
    while (JoinTicket::Sign(payload, k_Key).size() + 4 <= JoinTicket::k_MaxLength) payload.name += "xxx";
    const std::string longest = JoinTicket::Sign(payload, k_Key);
    ASSERT_LE(longest.size(), JoinTicket::k_MaxLength);
    ASSERT_GT(longest.size(), bare.size());
    EXPECT_EQ(VerifyError(longest), "ok");
}

TEST(JoinTicketTest, SharedFunctionsMatchKnownValues) {
    // RFC 4231, test case 2.
    EXPECT_EQ(JoinTicket::Hex(JoinTicket::Mac("Jefe", "what do ya want for nothing?")),
              "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
    const std::array<uint8_t, 4> bytes{0xfb, 0xff, 0x00, 0x7e};
    EXPECT_EQ(JoinTicket::Base64Url(bytes), "-_8Afg");
    EXPECT_EQ(JoinTicket::FromBase64Url("-_8Afg").bytes, std::vector<uint8_t>(bytes.begin(), bytes.end()));
    EXPECT_EQ(JoinTicket::FromBase64Url("abcde").error, "bad base64url");
    const int64_t now = JoinTicket::UnixNow();
    EXPECT_GT(now, k_Now) << "the clock reads seconds since 1970, not some other epoch";
}

}  // namespace
}  // namespace qm
