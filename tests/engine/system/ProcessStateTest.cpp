// The process-wide streams: a reset seeds every one of them again, whatever was drawn before, and
// streams made later neither move nor disturb the earlier ones.

#include <gtest/gtest.h>

#include <array>

#include "engine/math/Random.h"
#include "engine/system/ProcessState.h"

namespace eng {
namespace {

std::array<uint32_t, 4> Draw(Random& stream) {
    std::array<uint32_t, 4> values{};
    for (uint32_t& v : values) v = stream.NextU32();
    return values;
}

TEST(ProcessRandomTest, AResetSeedsEveryStreamAgain) {
    Random& first = ProcessRandom(0x1234ull);
    Random& second = ProcessRandom(0x1234ull);
    const std::array<uint32_t, 4> fresh = Draw(first);
    Draw(second);
    Draw(second);
    for (int i = 0; i < 64; ++i) ProcessRandom(static_cast<uint64_t>(i));  // more streams, made later
    ResetProcessState();
    EXPECT_EQ(Draw(first), fresh);
    EXPECT_EQ(Draw(second), fresh);
    EXPECT_NE(Draw(first), fresh);  // and it runs on from there
}

}  // namespace
}  // namespace eng
