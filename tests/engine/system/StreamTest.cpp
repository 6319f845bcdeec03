/*
 * Sends records through the binary streams and checks that one serialising routine serves both
 * directions. Reading must take exactly the bytes of a record: too few or too many, a boolean
 * other than 0 or 1, or text over its limit makes it fail.
 */
#include "engine/system/Stream.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

struct Sample {
    double time = 0;
    uint8_t flags = 0;
    Vec3 position;
    Quat rotation;
    uint16_t extra = 0;  // present only when flags & 1

    // The same body writes or reads depending on the stream, so the order of the fields here is
    // the layout of the bytes.
    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        stream(time, flags, position, rotation);
        // When reading, flags has just been filled in by the line above, so it must come before
        // the field it decides on.
        if (flags & 1) stream(extra);
    }
};

TEST(Stream, OneRoutineWritesAndReadsTheSameBytes) {
    Sample sample{1.5, 1, Vec3(1, 2, 3), Quat(0, 0, 0, 1), 77};
    const std::vector<uint8_t> bytes = WriteRecord(sample);
    // Time, flags, three floats, four floats and the optional extra: 39 bytes, with no padding.
    ASSERT_EQ(bytes.size(), 8u + 1 + 12 + 16 + 2);
    const auto back = ReadRecord<Sample>(bytes);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(back->time, 1.5);
    EXPECT_EQ(back->position, Vec3(1, 2, 3));
    EXPECT_EQ(back->rotation.w, 1.0f);
    EXPECT_EQ(back->extra, 77);
}

TEST(Stream, ShortOrOverlongMessagesAreRefused) {
    Sample sample{1.5, 0, Vec3(1, 2, 3), Quat(0, 0, 0, 1), 0};
    std::vector<uint8_t> bytes = WriteRecord(sample);
    Sample untouched{9, 9, Vec3(9, 9, 9), Quat(9, 9, 9, 9), 9};
    // Without extra the record has 37 bytes, and each shorter length from 0 to 36 must fail and
    // leave the target as it was.
    for (size_t size = 0; size < bytes.size(); ++size) {
        Sample out = untouched;
        EXPECT_FALSE(ReadRecord(std::span(bytes).first(size), out)) << size;
        EXPECT_EQ(out.time, 9);
    }
    bytes.push_back(0);
    EXPECT_FALSE(ReadRecord<Sample>(bytes).has_value());
}

TEST(Stream, BooleansAreZeroOrOne) {
    const uint8_t bad[] = {2};
    ReadStream stream(bad);
    bool value = false;
    stream(value);
    EXPECT_FALSE(stream.Ok());
}

TEST(Stream, TextLongerThanAllowedFails) {
    WriteStream writer;
    std::string text = "hello";
    writer.Text(text, 100);
    ReadStream reader(writer.Data());
    std::string out;
    // The limit is inclusive: five characters fail against 4 and pass against 5.
    reader.Text(out, 4);
    EXPECT_FALSE(reader.Ok());
    ReadStream again(writer.Data());
    again.Text(out, 5);
    EXPECT_TRUE(again.Ok());
    EXPECT_EQ(out, "hello");
}

}  // namespace
}  // namespace eng
