// The ring between the main thread, which decodes into it, and the audio thread, which plays from
// it. The threaded case is the one the ThreadSanitizer build runs for.

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "game/voice/VoiceRing.h"

namespace qm {
namespace {

std::vector<int16_t> Ramp(int from, int count) {
    std::vector<int16_t> samples;
    for (int i = 0; i < count; ++i) samples.push_back(static_cast<int16_t>(from + i));
    return samples;
}

TEST(VoiceRingTest, ReadsInOrderWithGainAndPlaysSilenceOnceEmpty) {
    VoiceRing ring;
    ring.Append(Ramp(1, 3), 2.0f);
    EXPECT_EQ(ring.Count(), 3);
    std::vector<float> out(5, 9.0f);
    ring.Read(out);
    EXPECT_EQ(out, (std::vector<float>{2 / 32768.0f, 4 / 32768.0f, 6 / 32768.0f, 0.0f, 0.0f}));
    EXPECT_EQ(ring.Count(), 0);
}

TEST(VoiceRingTest, AFullRingDropsTheOldestFirst) {
    VoiceRing ring;
    ring.Append(Ramp(0, VoiceRing::k_Capacity), 32768.0f);
    ring.Append(Ramp(VoiceRing::k_Capacity, 10), 32768.0f);
    EXPECT_EQ(ring.Count(), VoiceRing::k_Capacity);
    std::vector<float> out(3);
    ring.Read(out);
    // Samples are kept as the 16-bit value they were, so only their low bits show the order.
    EXPECT_EQ(out[0], float(static_cast<int16_t>(10)));
    EXPECT_EQ(out[1], float(static_cast<int16_t>(11)));
    EXPECT_EQ(ring.Count(), VoiceRing::k_Capacity - 3);
}

TEST(VoiceRingThreadsTest, TheAudioThreadReadsWhatTheMainThreadWritesInOrder) {
    VoiceRing ring;
    constexpr int k_Chunk = 960;
    constexpr int k_Total = 200 * k_Chunk;  // samples: four times round the ring
    std::atomic<bool> done{false};
    std::vector<float> heard;
    std::thread audio([&] {
        std::vector<float> out(256);
        while (!done.load() || ring.Count() > 0) {
            ring.Read(out);
            for (float sample : out) {
                if (sample != 0.0f) heard.push_back(sample);
            }
        }
    });
    for (int written = 0; written < k_Total; written += k_Chunk) {
        std::vector<int16_t> chunk;
        // 1..30000, round and round, never 0: silence marks where the reader found the ring empty.
        for (int i = 0; i < k_Chunk; ++i) chunk.push_back(static_cast<int16_t>(1 + (written + i) % 30000));
        // The writer waits for room, so every sample must arrive once and in order.
        while (ring.Count() > VoiceRing::k_Capacity - k_Chunk) std::this_thread::yield();
        ring.Append(chunk, 32768.0f);
    }
    done.store(true);
    audio.join();
    ASSERT_EQ(heard.size(), size_t(k_Total));
    for (size_t i = 0; i < heard.size(); ++i) {
        ASSERT_EQ(heard[i], float(1 + int(i) % 30000)) << "at " << i;
    }
}

}  // namespace
}  // namespace qm
