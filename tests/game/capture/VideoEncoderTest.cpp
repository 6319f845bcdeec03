// The video writer on the real encoder program: both streams come out as long as the recording,
// whatever pictures were dropped or sound was missing; a full disk and a missing program are told
// apart; the program is found on a search path only where it can be run.

#include "game/capture/VideoEncoder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "CaptureProbe.h"
#include "support/AccountServiceProcess.h"

namespace qm {
namespace {

constexpr double k_LengthSlack = 0.05;  // s; the encoder rounds to its own packet sizes

eng::Image Picture(int width, int height, uint8_t shade) {
    eng::Image picture;
    picture.width = width;
    picture.height = height;
    picture.channels = 3;
    picture.pixels.assign(size_t(width) * size_t(height) * 3, shade);
    return picture;
}

std::vector<float> Tone(int frames, int channels) {
    std::vector<float> samples(size_t(frames) * size_t(channels));
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            samples[size_t(i * channels + c)] = 0.25f * std::sin(2.0f * 3.14159265f * 440.0f * float(i) / 48000.0f);
    return samples;
}

std::filesystem::path Ffmpeg() {
    auto found = VideoEncoder::FindProgram("ffmpeg", "/usr/local/bin:/usr/bin:/bin");
    return found ? *found : std::filesystem::path();
}

VideoFormat Small() {
    VideoFormat format;
    format.width = 160;
    format.height = 90;
    return format;
}

TEST(VideoEncoderTest, GapsAndMissingSoundArePaddedToTheRecordingsLength) {
    const std::filesystem::path program = Ffmpeg();
    ASSERT_FALSE(program.empty()) << "the encoder program is not installed";
    eng::test::TemporaryFolder folder;
    const std::filesystem::path file = folder.Path() / "clip.mp4";
    VideoEncoder encoder;
    const VideoFormat format = Small();
    ASSERT_TRUE(encoder.Start(program, file, format)) << encoder.Error();
    // One second of sound for a two-second recording; it arrives while the pictures are written.
    const std::vector<float> second = Tone(48000, 2);
    encoder.PushSound(second);
    // Every third slot goes missing, as pictures late for the queue would.
    for (int64_t index = 0; index < 30; ++index) {
        if (index % 3 == 2) continue;
        while (!encoder.PushPicture(Picture(format.width, format.height, uint8_t(index * 8)), index)) {
            // The queue is full only while the writer is behind; a repeated index is refused outright.
            ASSERT_FALSE(encoder.PushPicture(Picture(format.width, format.height, 0), 0));
        }
    }
    EXPECT_FALSE(encoder.PushPicture(Picture(format.width + 2, format.height, 0), 40)) << "a picture of another size";
    encoder.Finish(2.0);
    encoder.Wait();
    ASSERT_EQ(encoder.Outcome(), VideoOutcome::Finished) << encoder.Error();
    EXPECT_EQ(encoder.WrittenPictures(), 60);

    const test::ProbedVideo probed = test::ProbeVideo(file);
    ASSERT_TRUE(probed.video && probed.sound) << "ffprobe found no picture or no sound in " << file;
    EXPECT_NEAR(*probed.video, 2.0, k_LengthSlack);
    EXPECT_NEAR(*probed.sound, 2.0, k_LengthSlack);
}

TEST(VideoEncoderTest, AFullDiskIsToldApartFromOtherFailures) {
    const std::filesystem::path program = Ffmpeg();
    ASSERT_FALSE(program.empty());
    VideoEncoder encoder;
    ASSERT_TRUE(encoder.Start(program, "/dev/full", Small()));
    encoder.Finish(0.5);
    encoder.Wait();
    EXPECT_EQ(encoder.Outcome(), VideoOutcome::DiskFull) << encoder.Error();

    eng::test::TemporaryFolder folder;
    VideoEncoder lost;
    ASSERT_TRUE(lost.Start(program, folder.Path() / "no such folder" / "clip.mp4", Small()));
    lost.Finish(0.5);
    lost.Wait();
    EXPECT_EQ(lost.Outcome(), VideoOutcome::Failed);
    EXPECT_FALSE(lost.Error().empty());
}

TEST(VideoEncoderTest, FindsOnlyRunnableProgramsOnTheSearchPath) {
    eng::test::TemporaryFolder folder;
    const std::filesystem::path plain = folder.Path() / "plain";
    const std::filesystem::path runnable = folder.Path() / "runnable";
    std::filesystem::create_directories(plain);
    std::filesystem::create_directories(runnable);
    std::ofstream(plain / "ffmpeg") << "#!/bin/sh\n";
    std::ofstream(runnable / "ffmpeg") << "#!/bin/sh\n";
    ::chmod((runnable / "ffmpeg").c_str(), 0755);
    std::string both = plain.string();
    both.append(":").append(runnable.string());
    std::string padded(":");
    padded.append(plain.string()).append(":");

    EXPECT_EQ(VideoEncoder::FindProgram("ffmpeg", both), runnable / "ffmpeg");
    EXPECT_EQ(VideoEncoder::FindProgram("ffmpeg", plain.string()), std::nullopt);
    EXPECT_EQ(VideoEncoder::FindProgram("ffmpeg", ""), std::nullopt) << "an empty path names no folder";
    EXPECT_EQ(VideoEncoder::FindProgram("ffmpeg", padded), std::nullopt);
    EXPECT_EQ(VideoEncoder::FindProgram((runnable / "ffmpeg").string(), ""), runnable / "ffmpeg");

    VideoEncoder encoder;
    EXPECT_FALSE(encoder.Start(folder.Path() / "missing" / "ffmpeg", folder.Path() / "clip.mp4", Small()));
    EXPECT_EQ(encoder.Outcome(), VideoOutcome::NoProgram);
}

}  // namespace
}  // namespace qm
