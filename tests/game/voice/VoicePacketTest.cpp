// The voice packet's frames, the capture rate a device gets, and what a sequence number means
// after the last one.

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "game/voice/VoicePacket.h"

namespace qm {
namespace {

TEST(VoicePacketTest, FramesAreReadUpToTheCountAndCutAtTheFirstBadOne) {
    struct Case {
        const char* what;
        std::vector<uint8_t> packet;
        std::vector<std::vector<uint8_t>> frames;
    };
    const Case cases[] = {
        {"two whole frames", {2, 1, 7, 2, 8, 9}, {{7}, {8, 9}}},
        {"the count stops early", {1, 1, 7, 2, 8, 9}, {{7}}},
        {"a zero length ends it", {3, 1, 7, 0, 2, 8, 9}, {{7}}},
        {"a frame past the end is dropped", {2, 1, 7, 3, 8, 9}, {{7}}},
        {"a count past the frames", {4, 1, 7}, {{7}}},
        {"no frames", {0, 1, 7}, {}},
        {"empty", {}, {}},
    };
    for (const Case& c : cases) {
        std::vector<std::vector<uint8_t>> read;
        for (std::span<const uint8_t> frame : VoicePacketFrames(c.packet))
            read.emplace_back(frame.begin(), frame.end());
        EXPECT_EQ(read, c.frames) << c.what;
    }
}

TEST(VoicePacketTest, ABuiltPacketReadsBackFrameForFrame) {
    const std::vector<std::vector<uint8_t>> frames{std::vector<uint8_t>(255, 3), {1, 2, 3}};
    const std::vector<uint8_t> packet = BuildVoicePacket(frames);
    ASSERT_EQ(packet.size(), 1u + 1 + 255 + 1 + 3);
    EXPECT_EQ(packet[0], 2);
    std::vector<std::vector<uint8_t>> read;
    for (std::span<const uint8_t> frame : VoicePacketFrames(packet)) read.emplace_back(frame.begin(), frame.end());
    EXPECT_EQ(read, frames);
}

TEST(VoicePacketTest, TheCaptureRateIsOneTheCodecTakesOrNone) {
    struct Case {
        eng::MicrophoneCaps caps;
        std::optional<int> rate;
    };
    const Case cases[] = {
        {{0, 0}, 48000},
        {{8000, 96000}, 48000},
        {{8000, 44100}, 24000},
        {{16000, 16000}, 16000},
        {{11025, 12000}, 12000},
        {{8000, 11025}, 8000},
        // None of the codec's rates: such a device must not be used at all, since the encoder would
        // refuse every frame it gives.
        {{44100, 44100}, std::nullopt},
        {{96000, 192000}, std::nullopt},
        {{4000, 6000}, std::nullopt},
        {{32000, 44100}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PickVoiceRate(c.caps), c.rate) << c.caps.minRate << ".." << c.caps.maxRate;
    }
}

TEST(VoicePacketTest, ASequenceStepConcealsWhatWasLostAndDropsRepeatsAndOldPackets) {
    struct Case {
        int32_t last;
        uint16_t seq;
        bool accept;
        int conceal;
    };
    const Case cases[] = {
        {-1, 500, true, 0},    // the first of a burst
        {10, 11, true, 0},     // the next
        {65535, 0, true, 0},   // the next, across the wrap
        {10, 12, true, 2},     // one packet lost
        {10, 13, true, 4},     // two lost
        {10, 200, true, 4},    // many lost: no more than two packets' worth
        {65534, 1, true, 4},   // two lost across the wrap
        {10, 10, false, 0},    // a repeat
        {10, 8, false, 0},     // two behind: old
        {10, 1011, true, 4},   // as far ahead as a gap may be
        {10, 1012, false, 0},  // further ahead reads as old and wrapped
    };
    for (const Case& c : cases) {
        const VoiceSequenceStep step = StepVoiceSequence(c.last, c.seq);
        EXPECT_EQ(step.accept, c.accept) << c.last << " then " << c.seq;
        EXPECT_EQ(step.concealFrames, c.conceal) << c.last << " then " << c.seq;
    }
}

}  // namespace
}  // namespace qm
