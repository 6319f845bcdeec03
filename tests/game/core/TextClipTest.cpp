// Clipping text for bounded slots: never inside a character, always within the byte limit.

#include "game/core/TextClip.h"

#include <gtest/gtest.h>

namespace qm::test {
namespace {

TEST(TextClipTest, CutsWholeCharactersWithinBothLimits) {
    struct Case {
        const char* text;
        size_t chars;
        size_t bytes;
        const char* kept;
    };
    const Case cases[] = {
        {"fighter", 3, 100, "fig"},
        {"fighter", 30, 100, "fighter"},
        {"fighter", 30, 4, "figh"},
        // "é" takes two bytes: a three-byte limit keeps "aé", a two-byte limit only "a".
        {"a\xC3\xA9z", 10, 3, "a\xC3\xA9"},
        {"a\xC3\xA9z", 10, 2, "a"},
        // Three characters of a script with three-byte characters, cut by count and by bytes.
        {"\xE5\xB1\xB1\xE5\xB7\x9D\xE7\x94\xB0", 2, 100, "\xE5\xB1\xB1\xE5\xB7\x9D"},
        {"\xE5\xB1\xB1\xE5\xB7\x9D\xE7\x94\xB0", 10, 8, "\xE5\xB1\xB1\xE5\xB7\x9D"},
        // A four-byte character never splits.
        {"\xF0\x9F\x97\xA1!", 10, 3, ""},
        // Broken bytes count one character each, and never eat the character after them.
        {"\xE5\xB1"
         "abc",
         3, 100,
         "\xE5\xB1"
         "a"},
        {"\x80\x80xy", 3, 100, "\x80\x80x"},
    };
    for (const Case& c : cases) {
        const std::string kept = ClipText(c.text, c.chars, c.bytes);
        EXPECT_EQ(kept, c.kept) << "text " << c.text << " chars " << c.chars << " bytes " << c.bytes;
        EXPECT_LE(kept.size(), c.bytes);
    }
}

TEST(TextClipTest, LeadBytesGiveTheirCharacterLength) {
    EXPECT_EQ(Utf8CharBytes('a'), 1u);
    EXPECT_EQ(Utf8CharBytes(0xC3), 2u);
    EXPECT_EQ(Utf8CharBytes(0xE5), 3u);
    EXPECT_EQ(Utf8CharBytes(0xF0), 4u);
    EXPECT_EQ(Utf8CharBytes(0x80), 1u) << "a continuation byte starts no character";
    EXPECT_EQ(Utf8CharBytes(0xC0), 1u) << "a lead that only overlong forms use";
    EXPECT_EQ(Utf8CharBytes(0xF8), 1u);
}

}  // namespace
}  // namespace qm::test
