// Clips from samples, from wave files and from a whole resource folder.

#include "engine/audio/AudioClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "engine/audio/AudioSource.h"
#include "engine/audio/WavFile.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/Log.h"
#include "engine/system/Resources.h"
#include "support/AudioFixture.h"

namespace eng::test {
namespace {

// Exercises clips from creation to playback: which samples AudioClip accepts, what survives a wave
// file round trip, which wave images ParseWav reads or refuses, and what LoadFolder picks up.
// Tests that touch the disk work inside a TempFolder, which deletes its directory when it goes out
// of scope. WaveBytes builds wave images in memory, so unusual formats and broken headers reach
// ParseWav without a file. The playback tests attach a clip to an AudioSource and move time on by
// calling Mix with a number of seconds.
class TempFolder {
public:
    TempFolder() {
        // current_test_info() is null when no test is running, so a TempFolder may only be made
        // during one. The test's name keeps the folders of differently named tests apart.
        m_Path = std::filesystem::temp_directory_path() /
                 ("qm-audio-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A run that was killed leaves its folder behind, and stale files would be counted by the
        // tests. Removing a path that does not exist is not an error.
        std::filesystem::remove_all(m_Path);
        std::filesystem::create_directories(m_Path);
    }
    ~TempFolder() { std::filesystem::remove_all(m_Path); }
    const std::filesystem::path& Path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
};

TEST(AudioClipTest, RefusesSamplesThatCannotBePlayed) {
    LogCapture log;
    // Five samples cannot be split into stereo frames, as 5 / 2 leaves one over. The next lines
    // try a NaN sample, a rate of 10 Hz, three channels, and a stream with no reader.
    EXPECT_FALSE(AudioClip::Create("odd", std::vector<float>(5, 0.0f), 2, 48000));
    EXPECT_FALSE(AudioClip::Create("nan", {0.0f, std::nanf(""), 0.0f}, 1, 48000));
    EXPECT_FALSE(AudioClip::Create("slow", {0.0f}, 1, 10));
    EXPECT_FALSE(AudioClip::Create("wide", std::vector<float>(6, 0.0f), 3, 48000));
    EXPECT_FALSE(AudioClip::CreateStream("mute", 1, 48000, nullptr));
    EXPECT_EQ(log.Count("refused"), 5);
    const auto clip = AudioClip::Create("ok", {0.1f, 0.2f, 0.3f, 0.4f}, 2, 22050);
    ASSERT_TRUE(clip);
    // Four interleaved samples on two channels make two frames, and the length counts frames, not
    // samples.
    EXPECT_EQ(clip->Frames(), 2);
    EXPECT_DOUBLE_EQ(clip->Length(), 2.0 / 22050);
}

TEST(WavFileTest, WritesAndReadsBack) {
    TempFolder folder;
    // The last pair lies outside -1..1 on purpose: it must come back as 1 and -1, clamped rather
    // than wrapped round.
    const std::vector<float> samples = {0.0f, 0.5f, -0.5f, 1.0f, -1.0f, 0.25f, 3.0f, -3.0f};
    ASSERT_TRUE(WriteWav(folder.Path() / "a.wav", samples, 2, 44100));
    const WavReadResult read = ReadWav(folder.Path() / "a.wav");
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.data.channels, 2);
    EXPECT_EQ(read.data.rate, 44100);
    ASSERT_EQ(read.data.samples.size(), samples.size());
    // The tolerance of 1/32000 is slightly more than one step of a 16-bit sample, 1/32768.
    for (size_t i = 0; i < samples.size(); ++i)
        EXPECT_NEAR(read.data.samples[i], std::clamp(samples[i], -1.0f, 1.0f), 1.0f / 32000) << i;
    // Eight samples do not fill whole frames of three channels (8 % 3 = 2).
    EXPECT_FALSE(WriteWav(folder.Path() / "b.wav", samples, 3, 44100));
}

// A wave file of 24-bit samples, and one of floats, made byte by byte.
std::vector<unsigned char> WaveBytes(uint16_t format, uint16_t bits, std::vector<unsigned char> data) {
    std::vector<unsigned char> out;
    // Wave files store numbers lowest byte first: 8000 is 0x1F40 and goes out as 40 1F 00 00.
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(static_cast<unsigned char>(v));
        out.push_back(static_cast<unsigned char>(v >> 8));
    };
    auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
    tag("RIFF");
    // The RIFF size counts everything after itself: "WAVE", the LIST and fmt chunks with their
    // 8-byte headers, then the data header and the data. Six data bytes give 4 + 8 + 16 + 8 + 6 +
    // 8 + 6 = 56. A change to any chunk below must be matched here.
    u32(uint32_t(4 + 8 + 16 + 8 + 6 + 8 + data.size()));
    tag("WAVE");
    tag("LIST");  // a chunk to skip
    // The body is the four letters plus one u16. Its even size means no padding byte is due before
    // the next chunk.
    u32(6);
    tag("abcd");
    u16(0);
    tag("fmt ");
    u32(16);
    u16(format);
    // One channel, so a block is a single sample: 24 bits give blocks of 3 bytes and 24000 bytes
    // per second.
    u16(1);
    u32(8000);
    u32(8000u * bits / 8);
    u16(uint16_t(bits / 8));
    u16(bits);
    tag("data");
    u32(uint32_t(data.size()));
    out.insert(out.end(), data.begin(), data.end());
    return out;
}

TEST(WavFileTest, ReadsOtherSampleFormatsAndRefusesBrokenFiles) {
    // 24-bit: +half scale, -full scale.
    const WavReadResult wide = ParseWav(WaveBytes(1, 24, {0x00, 0x00, 0x40, 0x00, 0x00, 0x80}));
    ASSERT_TRUE(wide.ok) << wide.error;
    ASSERT_EQ(wide.data.samples.size(), 2u);
    // Bytes 00 00 40 read as 0x400000, and 4194304 / 8388608 = 0.5. The second sample, 0x800000,
    // has its sign bit set and is the most negative value.
    EXPECT_FLOAT_EQ(wide.data.samples[0], 0.5f);
    EXPECT_FLOAT_EQ(wide.data.samples[1], -1.0f);
    // 32-bit float 0.25 (0x3E800000).
    const WavReadResult floats = ParseWav(WaveBytes(3, 32, {0x00, 0x00, 0x80, 0x3E}));
    ASSERT_TRUE(floats.ok) << floats.error;
    EXPECT_FLOAT_EQ(floats.data.samples[0], 0.25f);

    std::vector<unsigned char> truncated = WaveBytes(1, 16, {1, 2, 3, 4});
    // The data header still promises 4 bytes while only 1 is left.
    truncated.resize(truncated.size() - 3);
    EXPECT_EQ(ParseWav(truncated).error, "a chunk runs past the end of the file");
    EXPECT_EQ(ParseWav(WaveBytes(2, 4, {1, 2})).error, "the samples are compressed");
    const unsigned char junk[] = {'n', 'o', 'p', 'e'};
    EXPECT_EQ(ParseWav(junk).error, "not a RIFF wave file");
}

// Five files go in and three clips come out: the text file is passed over without becoming a clip,
// and the broken wave costs one log line but does not stop the rest from loading. The upper-case
// extension and the subfolder both count.
TEST(AudioClipTest, LoadsEveryWaveOfAFolderInPathOrder) {
    TempFolder root;
    const auto folder = root.Path() / "Sounds" / "clash";
    std::filesystem::create_directories(folder / "more");
    const std::vector<float> tone = Tone(500.0f, 0.01f, 0.5f, 22050);
    ASSERT_TRUE(WriteWav(folder / "b.wav", tone, 1, 22050));
    ASSERT_TRUE(WriteWav(folder / "A.WAV", tone, 1, 22050));
    ASSERT_TRUE(WriteWav(folder / "more" / "c.wav", tone, 1, 22050));
    std::ofstream(folder / "broken.wav") << "not a sound";
    std::ofstream(folder / "notes.txt") << "ignored";
    SetAssetRoot(root.Path());
    LogCapture log;
    const auto clips = AudioClip::LoadFolder("Sounds/clash");
    // Put back before the first ASSERT after loading, because a failed ASSERT leaves the function
    // at once and would keep the root on a deleted folder for later tests.
    SetAssetRoot({});
    ASSERT_EQ(clips.size(), 3u);
    EXPECT_EQ(clips[0]->Name(), "A");
    EXPECT_EQ(clips[1]->Name(), "b");
    EXPECT_EQ(clips[2]->Name(), "c");
    EXPECT_EQ(clips[0]->Rate(), 22050);
    EXPECT_EQ(log.Count("broken.wav refused: not a RIFF wave file"), 1);
    EXPECT_TRUE(AudioClip::LoadFolder("Sounds/none").empty());
}

using ClipPlaybackTest = AudioTest;

TEST_F(ClipPlaybackTest, AClipEndsUnlessItLoops) {
    GameObject& object = GameObject::Create("source");
    auto& source = object.AddComponent<AudioSource>();
    source.clip = ToneClip(400.0f, 0.1f);
    source.Play();
    EXPECT_TRUE(source.IsPlaying());
    Mix(0.15f);
    EXPECT_FALSE(source.IsPlaying());
    source.loop = true;
    source.Play();
    // Three and a half passes of the 0.1 s clip. The tone makes 40 whole cycles per pass, so the
    // seam falls between cycles.
    Mix(0.35f);
    EXPECT_TRUE(source.IsPlaying());
    EXPECT_GT(Levels(Mix(0.05f)).left, 0.1f);
}

TEST_F(ClipPlaybackTest, ASourceCanStartOnItsOwnBeforeItsFirstFrame) {
    GameObject& object = GameObject::Create("source");
    auto& source = object.AddComponent<AudioSource>();
    source.clip = ToneClip(400.0f, 0.5f);
    source.playOnStart = true;
    EXPECT_FALSE(source.IsPlaying());
    // The flag is set after AddComponent and still counts, since it is acted on when pending
    // objects start.
    Scene::StartPending();
    EXPECT_TRUE(source.IsPlaying());
}

TEST_F(ClipPlaybackTest, OneShotsOverlapInTheHead) {
    GameObject& object = GameObject::Create("source");
    auto& source = object.AddComponent<AudioSource>();  // 2D
    source.PlayOneShot(ToneClip(300.0f, 0.5f), 1.0f);
    source.PlayOneShot(ToneClip(1100.0f, 0.5f), 0.5f);
    const std::vector<float> mix = Mix(0.2f);
    // Two different pitches let each one-shot be measured inside the same mix. Had the second
    // replaced the first, low would be near zero; the ratio of 0.5 is the volume given to the
    // second.
    const std::vector<float> left = LeftChannel(mix);
    const float low = Strength(left, 300.0f, AudioSystem::k_MixRate);
    const float high = Strength(left, 1100.0f, AudioSystem::k_MixRate);
    EXPECT_GT(low, 0.05f);
    EXPECT_NEAR(high / low, 0.5f, 0.05f);
    const ChannelLevels levels = Levels(mix);
    EXPECT_NEAR(levels.left, levels.right, 0.02f * levels.left);
    EXPECT_FALSE(source.IsPlaying());  // one-shots are not the main clip
}

}  // namespace
}  // namespace eng::test
