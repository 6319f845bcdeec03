/*
 * Checks hashing, message signing, base64url, comparison and random bytes against known answers or
 * by a round trip. Digests are compared as hex text, so a failure prints something readable.
 * Decoding reports failure through its result, so the tests ask Ok before they use the bytes.
 */
#include "engine/net/Crypto.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace eng {
namespace {

// Parentheses choose the constructor that takes a count and a value. Braces would mean a list of
// two elements.
std::vector<uint8_t> Repeat(uint8_t byte, size_t count) { return std::vector<uint8_t>(count, byte); }

TEST(CryptoTest, Sha256MatchesPublishedVectors) {
    EXPECT_EQ(Hex(Sha256("")), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(Hex(Sha256("abc")), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    // This message is 56 bytes long. The padding needs at least 9 more, which does not fit in a
    // 64-byte block, so a second block is hashed.
    EXPECT_EQ(Hex(Sha256("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq")),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
}

TEST(CryptoTest, HmacSha256MatchesPublishedVectors) {
    struct Case {
        std::vector<uint8_t> key;
        std::string message;
        const char* mac;
    };
    // The string supplies the range for a key of exactly four bytes, without the terminating zero
    // of a literal.
    const std::string jefe = "Jefe";
    const Case cases[] = {
        {Repeat(0x0b, 20), "Hi There", "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {std::vector<uint8_t>(jefe.begin(), jefe.end()), "what do ya want for nothing?",
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        // A key longer than the block is hashed first.
        {Repeat(0xaa, 131), "Test Using Larger Than Block-Size Key - Hash Key First",
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        // An empty key is a key, and an empty message a message: a signed empty body is "ts.".
        {{}, "", "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad"},
    };
    for (const Case& c : cases) EXPECT_EQ(Hex(HmacSha256(c.key, BytesOf(c.message))), c.mac) << c.message;
}

TEST(CryptoTest, Base64UrlMatchesTheStandardVectorsWithoutPadding) {
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},           {"f", "Zg"},          {"fo", "Zm8"},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}};
    // The inputs grow one byte at a time through every tail: one byte left over gives two
    // characters, as in "Zg", and two give three, as in "Zm8".
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(Base64Url(plain), encoded);
        const Base64Decoded decoded = FromBase64Url(encoded);
        ASSERT_TRUE(decoded.Ok()) << encoded;
        EXPECT_EQ(std::string(decoded.bytes.begin(), decoded.bytes.end()), plain);
    }
    // The two characters that differ from standard base64.
    const std::vector<uint8_t> high = {0xfb, 0xff};
    // The bits 11111011 11111111 split into 62, 63 and 60 once two zero bits are added, which are
    // written "-", "_" and "8".
    EXPECT_EQ(Base64Url(high), "-_8");
}

TEST(CryptoTest, Base64UrlRoundTripsEveryByteAtEveryTailLength) {
    std::vector<uint8_t> all(256);
    // Values run down from 255, so bytes with the high bit set come first and are present at every
    // length tried.
    for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<uint8_t>(255 - i);
    // 250 is 3 * 83 + 1, so the lengths go through tails of one, two and no bytes, and the last
    // takes in all 256 values.
    for (size_t length = 250; length <= all.size(); ++length) {
        const std::span<const uint8_t> data(all.data(), length);
        const Base64Decoded decoded = FromBase64Url(Base64Url(data));
        ASSERT_TRUE(decoded.Ok());
        EXPECT_EQ(decoded.bytes, std::vector<uint8_t>(data.begin(), data.end())) << length;
    }
}

TEST(CryptoTest, Base64UrlReaderRefusesWhatCannotBeBase64) {
    // The plain text is compared only where ok is true. A refusal is checked by its error and by
    // its empty bytes, so no partly decoded data may come back.
    struct Case {
        const char* text;
        bool ok;
        const char* plain;
    };
    // One character over a group carries 6 bits, too few for a byte, which is why "Zm9vY" is
    // refused rather than cut short.
    const Case cases[] = {
        {"Zm9vY", false, ""},        // one character over a whole group
        {"Zm9*", false, ""},         // outside the alphabet
        {"Zm 9v", false, ""},        // spaces are not skipped
        {"Q===", false, ""},         // more padding than a group can have
        {"Z=m9", false, ""},         // padding in the middle
        {"QQ==", true, "A"},         // a sender's own padding
        {"QQ=", true, "A"},          // restored to "QQ=="
        {"+/8=", true, "\xfb\xff"},  // standard base64 reads the same
    };
    for (const Case& c : cases) {
        const Base64Decoded decoded = FromBase64Url(c.text);
        EXPECT_EQ(decoded.Ok(), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(std::string(decoded.bytes.begin(), decoded.bytes.end()), c.plain) << c.text;
        } else {
            EXPECT_EQ(decoded.error, "bad base64url") << c.text;
            EXPECT_TRUE(decoded.bytes.empty()) << c.text;
        }
    }
}

TEST(CryptoTest, FixedTimeEqualsComparesLengthAndEveryByte) {
    struct Case {
        std::string a, b;
        bool equal;
    };
    // The differences sit at the last byte, at the first, in the length either way round, and
    // behind a zero byte. That last pair needs explicit lengths, or both strings would end at the
    // zero and be equal.
    const Case cases[] = {{"", "", true},
                          {"abc", "abc", true},
                          {"abc", "abd", false},
                          {"xbc", "abc", false},
                          {"abc", "ab", false},
                          {"ab", "abc", false},
                          {std::string("a\0b", 3), std::string("a\0c", 3), false}};
    for (const Case& c : cases) EXPECT_EQ(FixedTimeEquals(c.a, c.b), c.equal) << c.a << " / " << c.b;
}

TEST(CryptoTest, RandomBytesHaveTheLengthAskedAndDifferEachTime) {
    const std::optional<std::vector<uint8_t>> first = RandomBytes(32);
    const std::optional<std::vector<uint8_t>> second = RandomBytes(32);
    // The result is empty when no random bytes could be had, so both are checked before they are
    // read.
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->size(), 32u);
    // Two honest draws of 32 bytes match with a chance of 1 in 2^256, so this does not fail by
    // luck.
    EXPECT_NE(*first, *second);
    // Asking for no bytes succeeds with an empty vector, which is different from an empty
    // optional.
    EXPECT_TRUE(RandomBytes(0)->empty());
}

TEST(CryptoTest, HexWritesTwoLowerCaseDigitsPerByte) {
    // 0x00 and 0x0f would lose a digit if leading zeros were dropped, and 0xab and 0xff show the
    // case of the letters.
    const std::vector<uint8_t> bytes = {0x00, 0x0f, 0xab, 0xff};
    EXPECT_EQ(Hex(bytes), "000fabff");
}

}  // namespace
}  // namespace eng
