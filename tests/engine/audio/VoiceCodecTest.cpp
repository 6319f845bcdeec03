// Voice goes through the codec and comes back close to what went in; lost packets are concealed.

#include "engine/audio/VoiceCodec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/system/Log.h"

namespace eng::test {
namespace {

// A vowel-like tone: a 180 Hz fundamental with a few harmonics.
std::vector<int16_t> Speech(int rate, int frames, int frameSamples) {
    std::vector<int16_t> out(size_t(frames) * size_t(frameSamples));
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = double(i) / rate;
        // The three amplitudes add up to 0.53, so the peak stays below 0.53 * 32767, about 17367,
        // and the cast cannot overflow.
        const double v = 0.30 * std::sin(2 * M_PI * 180 * t) + 0.15 * std::sin(2 * M_PI * 360 * t) +
                         0.08 * std::sin(2 * M_PI * 720 * t);
        out[i] = static_cast<int16_t>(std::lround(v * 32767));
    }
    return out;
}

// Root mean square in 16-bit sample units. n must be above zero, as an empty range would divide 0
// by 0 and give NaN.
double Rms(const int16_t* at, size_t n) {
    double sum = 0;
    for (size_t i = 0; i < n; ++i) sum += double(at[i]) * at[i];
    return std::sqrt(sum / double(n));
}

// The best normalised correlation between input and output over the codec's delay.
double BestCorrelation(const std::vector<int16_t>& in, const std::vector<int16_t>& out, int maxDelay) {
    double best = -1;
    // The first quarter is left out so the codec's start-up does not count. Stopping maxDelay
    // short of the end keeps i + delay inside out, provided out is at least as long as in: for
    // 48000 samples and 960, i runs from 12000 to 47039.
    const size_t start = in.size() / 4, end = in.size() - size_t(maxDelay);
    for (int delay = 0; delay < maxDelay; ++delay) {
        double xy = 0, xx = 0, yy = 0;
        for (size_t i = start; i < end; ++i) {
            const double x = in[i], y = out[i + size_t(delay)];
            xy += x * y;
            xx += x * x;
            yy += y * y;
        }
        // Dividing by both energies makes 1 a perfect match in shape at any volume. The small term
        // keeps a silent stretch from dividing by zero.
        best = std::max(best, xy / std::sqrt(xx * yy + 1e-9));
    }
    return best;
}

// The parameter is the capture rate in Hz. The decoder runs at 48000 in every case, so the lower
// rates also test the change of rate.
class RoundTripTest : public ::testing::TestWithParam<int> {};

TEST_P(RoundTripTest, DecodesWhatWasEncoded) {
    const int rate = GetParam();
    // 960, 480 or 320 samples for the three rates, while each decoded frame is 960 samples long.
    const int frameSamples = rate / 50;  // 20 ms
    constexpr int k_Frames = 50;
    VoiceEncoderSettings settings;
    settings.rate = rate;
    auto encoder = VoiceEncoder::Create(settings);
    auto decoder = VoiceDecoder::Create(48000, 1);
    ASSERT_TRUE(encoder && decoder);

    const std::vector<int16_t> in = Speech(rate, k_Frames, frameSamples);
    std::vector<int16_t> out;
    std::vector<uint8_t> packet(400);
    std::vector<int16_t> decoded(960);
    for (int f = 0; f < k_Frames; ++f) {
        const int bytes = encoder->Encode(
            std::span<const int16_t>(in).subspan(size_t(f * frameSamples), size_t(frameSamples)), packet);
        // A failed encode is negative. It has to stop the test here, before the cast to size_t
        // below turns it into a huge length.
        ASSERT_GE(bytes, 1);
        ASSERT_LE(bytes, 255);  // one length byte per frame on the wire
        ASSERT_EQ(decoder->Decode(std::span<const uint8_t>(packet.data(), size_t(bytes)), decoded), 960);
        out.insert(out.end(), decoded.begin(), decoded.end());
    }
    // Compare at 48 kHz: the input is stretched by picking the nearest sample.
    std::vector<int16_t> stretched(out.size());
    // Multiplying before dividing keeps the fraction: at 16000 Hz, outputs 3, 4 and 5 all take
    // input 1. The last output, 47999, takes 15999, the last input.
    for (size_t i = 0; i < stretched.size(); ++i) stretched[i] = in[i * size_t(rate) / 48000];
    EXPECT_GT(BestCorrelation(stretched, out, 960), 0.9);
    // The correlation ignores volume, so loudness is compared separately, within 25% and over the
    // second half only, once the codec has settled.
    const double inLevel = Rms(stretched.data() + stretched.size() / 2, stretched.size() / 2);
    const double outLevel = Rms(out.data() + out.size() / 2, out.size() / 2);
    EXPECT_NEAR(outLevel / inLevel, 1.0, 0.25);
}

INSTANTIATE_TEST_SUITE_P(CaptureRates, RoundTripTest, ::testing::Values(48000, 24000, 16000));

TEST(VoiceCodecTest, ALostPacketIsConcealedAsAFrame) {
    auto encoder = VoiceEncoder::Create({});
    auto decoder = VoiceDecoder::Create(48000, 1);
    const std::vector<int16_t> in = Speech(48000, 5, 960);
    std::vector<uint8_t> packet(400);
    std::vector<int16_t> decoded(960);
    // Five good frames give the decoder a voice to carry on when the next packet is missing.
    for (int f = 0; f < 5; ++f) {
        const int bytes = encoder->Encode(std::span<const int16_t>(in).subspan(size_t(f) * 960, 960), packet);
        decoder->Decode(std::span<const uint8_t>(packet.data(), size_t(bytes)), decoded);
    }
    // An empty packet stands for a lost one and still yields a full 20 ms frame, so playback keeps
    // its timing.
    EXPECT_EQ(decoder->Decode({}, decoded), 960);
    // The concealment carries the voice on rather than dropping to silence.
    EXPECT_GT(Rms(decoded.data(), decoded.size()), 500.0);
    decoder->Reset();
    // After the reset there is no earlier voice to continue, but the frame must still have its
    // full length; its loudness is not checked.
    EXPECT_EQ(decoder->Decode({}, decoded), 960);
}

TEST(VoiceCodecTest, RefusesWhatTheCodecCannotTake) {
    LogCapture log;
    VoiceEncoderSettings settings;
    settings.rate = 44100;
    EXPECT_FALSE(VoiceEncoder::Create(settings));
    EXPECT_FALSE(VoiceDecoder::Create(44100, 1));
    EXPECT_FALSE(VoiceDecoder::Create(48000, 3));
    // Each refused Create logs one line and returns null: a 44100 Hz encoder, a 44100 Hz decoder
    // and a decoder with three channels.
    EXPECT_EQ(log.Count("refused"), 3);

    auto encoder = VoiceEncoder::Create({});
    std::vector<int16_t> oddFrame(1000);  // not 2.5, 5, 10, 20, 40 or 60 ms
    std::vector<uint8_t> packet(400);
    // A bad frame length is found at Encode, not at Create, and comes back as a negative count.
    EXPECT_LT(encoder->Encode(oddFrame, packet), 0);
    auto decoder = VoiceDecoder::Create(48000, 1);
    std::vector<int16_t> out(960);
    const uint8_t garbage[] = {0xFF, 0xFF, 0xFF};
    // Damaged bytes are an error, unlike the empty packet, which is concealed. A caller must check
    // the sign before using the samples.
    EXPECT_LT(decoder->Decode(garbage, out), 0);
}

}  // namespace
}  // namespace eng::test
