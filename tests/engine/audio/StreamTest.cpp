// A stream clip pulls its samples as the mix needs them, plays until stopped, and starts again after
// running dry.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "support/AudioFixture.h"

namespace eng::test {
namespace {

using StreamTest = AudioTest;

// A reader that gives a steady 300 Hz tone and counts what it gave.
struct ToneReader {
    std::shared_ptr<std::atomic<int64_t>> given = std::make_shared<std::atomic<int64_t>>(0);
    void operator()(std::span<float> out) const {
        for (float& sample : out) {
            sample = 0.4f * std::sin(2.0f * 3.14159265f * 300.0f * float(given->load()) / 48000.0f);
            ++*given;
        }
    }
};

AudioSource& StreamSource(const ToneReader& reader) {
    GameObject& object = GameObject::Create("voice");
    auto& source = object.AddComponent<AudioSource>();
    source.clip = AudioClip::CreateStream("stream", 1, 48000, reader);
    return source;
}

// Renders in device-sized pieces and gives the loudness of each 10 ms of the left channel.
std::vector<float> PieceLevels(AudioSystem& audio, int pieces, int frames) {
    std::vector<float> levels;
    std::vector<float> mix(size_t(frames) * 2);
    for (int i = 0; i < pieces; ++i) {
        audio.Render(mix);
        levels.push_back(Levels(mix).left);
    }
    return levels;
}

TEST_F(StreamTest, PlaysWithoutGapsAtTheRateOfTheMix) {
    ToneReader reader;
    AudioSource& source = StreamSource(reader);
    source.Play();
    Audio().Update();
    const std::vector<float> levels = PieceLevels(Audio(), 100, 480);  // one second
    for (size_t i = 1; i < levels.size(); ++i) ASSERT_GT(levels[i], 0.1f) << "gap at piece " << i;
    EXPECT_TRUE(source.IsPlaying());
    // It has read what was played plus what is queued ahead, never seconds more.
    EXPECT_GE(reader.given->load(), 48000);
    EXPECT_LE(reader.given->load(), 48000 + 3 * 960);
}

TEST_F(StreamTest, StopsPullingWhenStopped) {
    ToneReader reader;
    AudioSource& source = StreamSource(reader);
    source.Play();
    PieceLevels(Audio(), 10, 480);
    source.Stop();
    const int64_t given = reader.given->load();
    const std::vector<float> levels = PieceLevels(Audio(), 10, 480);
    EXPECT_FALSE(source.IsPlaying());
    EXPECT_EQ(reader.given->load(), given);
    // The first piece holds the mixer's short fade-out.
    for (size_t i = 1; i < levels.size(); ++i) EXPECT_LT(levels[i], 1e-5f) << i;
}

TEST_F(StreamTest, StartsAgainAfterRunningDry) {
    ToneReader reader;
    AudioSource& source = StreamSource(reader);
    source.Play();
    // A render longer than all the stream can queue at once: it runs dry part way through.
    std::vector<float> longMix(size_t(48000) * 3 * 2);
    Audio().Render(longMix);
    const std::vector<float> tail(longMix.end() - 48000, longMix.end());
    ASSERT_LT(Levels(tail).left, 1e-5f) << "the long render should have emptied the queue";
    const std::vector<float> levels = PieceLevels(Audio(), 20, 480);
    for (size_t i = 1; i < levels.size(); ++i) EXPECT_GT(levels[i], 0.1f) << "piece " << i;
}

TEST_F(StreamTest, DestroyingTheSourceEndsThePulls) {
    ToneReader reader;
    AudioSource& source = StreamSource(reader);
    source.Play();
    PieceLevels(Audio(), 5, 480);
    Scene::Destroy(source.Object());
    Scene::FlushDestroyed();
    const int64_t given = reader.given->load();
    PieceLevels(Audio(), 5, 480);
    EXPECT_EQ(reader.given->load(), given);
}

}  // namespace
}  // namespace eng::test
