/*
 * Checks that a player's name is cut to 29 bytes without splitting a character, that it travels as
 * a length byte and its text, and that a hand's byte is refused when it names no hand.
 */
#include "game/net/records/PlayerName.h"

#include <gtest/gtest.h>

#include "engine/system/Stream.h"
#include "game/net/records/WireHand.h"

namespace qm {
namespace {

TEST(PlayerNameTest, CutsAtACharacterBoundaryWithinTheByteLimit) {
    const std::string euro = "\xE2\x82\xAC";  // three bytes
    struct Case {
        std::string text;
        std::string kept;
    };
    // The limit counts bytes, not characters. With 26 letters the three-byte character ends
    // exactly at byte 29 and stays; with 27 it would need 30, so the name ends at 27 although two
    // bytes are free.
    const Case cases[] = {
        {"Guest 17", "Guest 17"},
        {std::string(29, 'a'), std::string(29, 'a')},
        {std::string(30, 'a'), std::string(29, 'a')},
        // 27 bytes, then a three-byte character that would end at byte 30: it goes whole.
        {std::string(27, 'a') + euro, std::string(27, 'a')},
        {std::string(26, 'a') + euro + "b", std::string(26, 'a') + euro},
        // A lead byte without its continuation counts as a character of its own.
        {std::string(28, 'a') + "\xE2" + "b", std::string(28, 'a') + "\xE2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.size());
        const PlayerName name = PlayerName::From(c.text);
        EXPECT_EQ(name.Text(), c.kept);
        EXPECT_LE(name.length, PlayerName::k_MaxBytes);
    }
}

TEST(PlayerNameTest, TravelsAsLengthAndBytesAndRefusesAnOverlongLength) {
    const PlayerName name = PlayerName::From("Ada");
    const std::vector<uint8_t> bytes = eng::WriteRecord(name);
    EXPECT_EQ(bytes, (std::vector<uint8_t>{3, 'A', 'd', 'a'}));
    EXPECT_EQ(eng::ReadRecord<PlayerName>(bytes), name);

    // All 30 promised bytes are present, so only the length limit can make this read fail.
    std::vector<uint8_t> overlong(31, 'x');
    overlong[0] = 30;
    EXPECT_FALSE(eng::ReadRecord<PlayerName>(overlong).has_value());
}

TEST(WireHandTest, AByteThatIsNoHandFailsTheRead) {
    for (uint8_t byte : {0, 1, 2}) EXPECT_EQ(eng::ReadRecord<WireHand>(std::vector<uint8_t>{byte})->value, Hand(byte));
    // 3 is the first value past the last hand.
    for (uint8_t byte : {3, 128, 255}) EXPECT_FALSE(eng::ReadRecord<WireHand>(std::vector<uint8_t>{byte}).has_value());
}

}  // namespace
}  // namespace qm
