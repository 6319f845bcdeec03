/*
 * Checks that a connection payload, three fields joined by bars, is built and read back in the
 * same order: protocol, password, ticket.
 */
#include "game/session/ConnectionPayload.h"

#include <gtest/gtest.h>

#include <string>

namespace qm {
namespace {

std::string Text(const std::vector<uint8_t>& bytes) { return {bytes.begin(), bytes.end()}; }

std::vector<uint8_t> Bytes(std::string_view text) { return {text.begin(), text.end()}; }

TEST(ConnectionPayloadTest, ThePasswordLosesItsBarsAndAMissingTicketLeavesATrailingBar) {
    // A bar left in the password would shift the ticket to a later field on reading, so bars are
    // dropped while building. Both separators are written even when a field is empty.
    EXPECT_EQ(Text(BuildConnectionPayload("proto-1", "se|cr|et", "")), "proto-1|secret|");
    EXPECT_EQ(Text(BuildConnectionPayload("proto-1", "", "tkt.sig")), "proto-1||tkt.sig");
    const ConnectionFields read = ReadConnectionPayload(BuildConnectionPayload("proto-1", "a|b", "tkt"));
    EXPECT_EQ(read.protocol, "proto-1");
    EXPECT_EQ(read.password, "ab");
    EXPECT_EQ(read.ticket, "tkt");
}

TEST(ConnectionPayloadTest, FieldsAreReadByPositionAndAnOversizedPayloadReadsEmpty) {
    struct Case {
        std::string payload;
        ConnectionFields expected;
    };
    // Missing fields read as empty and anything after the third is ignored. The size limit is
    // inclusive: one byte more and nothing is read, not even the protocol.
    const Case cases[] = {
        {"", {"", "", ""}},
        {"p", {"p", "", ""}},
        {"p|", {"p", "", ""}},
        {"p|w", {"p", "w", ""}},
        {"p|w|t|extra|more", {"p", "w", "t"}},
        {"||t", {"", "", "t"}},
        {std::string(k_MaxConnectionPayloadBytes, 'x'), {std::string(k_MaxConnectionPayloadBytes, 'x'), "", ""}},
        {std::string(k_MaxConnectionPayloadBytes + 1, 'x'), {"", "", ""}},
    };
    for (const Case& c : cases) {
        const ConnectionFields read = ReadConnectionPayload(Bytes(c.payload));
        // Cut to 20 characters, as the longest payloads would flood a failure message.
        EXPECT_EQ(read.protocol, c.expected.protocol) << c.payload.substr(0, 20);
        EXPECT_EQ(read.password, c.expected.password) << c.payload.substr(0, 20);
        EXPECT_EQ(read.ticket, c.expected.ticket) << c.payload.substr(0, 20);
    }
}

}  // namespace
}  // namespace qm
