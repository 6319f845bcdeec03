// A remote call's enumeration argument: one byte on the wire, every byte its type accepts reads back
// as that value, and every other byte (or a missing one) fails the read.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "engine/system/Stream.h"
#include "game/net/records/WireHand.h"
#include "game/net/records/WireSupply.h"

namespace qm {
namespace {

template <class Wire>
void ExpectOnlyAcceptedBytesRead(const std::vector<uint8_t>& accepted) {
    for (int b = 0; b < 256; ++b) {
        const uint8_t byte = static_cast<uint8_t>(b);
        bool isAccepted = false;
        for (uint8_t a : accepted) isAccepted = isAccepted || a == byte;

        // A sentinel that a refused read must leave alone.
        Wire out{static_cast<decltype(Wire{}.value)>(accepted.back())};
        const std::vector<uint8_t> bytes{byte};
        ASSERT_EQ(eng::ReadRecord(bytes, out), isAccepted) << "byte " << b;
        if (isAccepted) {
            EXPECT_EQ(static_cast<uint8_t>(out.value), byte);
            EXPECT_EQ(eng::WriteRecord(out), bytes);
        } else {
            EXPECT_EQ(static_cast<uint8_t>(out.value), accepted.back()) << "byte " << b;
        }
    }
    Wire none{};
    EXPECT_FALSE(eng::ReadRecord(std::vector<uint8_t>{}, none));
    EXPECT_FALSE(eng::ReadRecord(std::vector<uint8_t>{accepted.front(), accepted.front()}, none));
}

TEST(CheckedByte, EachArgumentTypeReadsOnlyItsOwnValues) {
    ExpectOnlyAcceptedBytesRead<WireHand>(
        {static_cast<uint8_t>(Hand::None), static_cast<uint8_t>(Hand::Left), static_cast<uint8_t>(Hand::Right)});
    ExpectOnlyAcceptedBytesRead<WireSupply>({static_cast<uint8_t>(Supply::None), static_cast<uint8_t>(Supply::Bandage),
                                             static_cast<uint8_t>(Supply::Tourniquet)});
}

TEST(CheckedByte, FreshArgumentIsNone) {
    EXPECT_EQ(WireHand{}.value, Hand::None);
    EXPECT_EQ(WireSupply{}.value, Supply::None);
}

}  // namespace
}  // namespace qm
