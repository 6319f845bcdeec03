// Sound in the frame loop: none in batch mode, and without a sound device a silent mix that keeps time.

#include "engine/audio/AudioSystem.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"
#include "support/AudioFixture.h"

namespace eng::test {
namespace {

// Runs the audio system in three set-ups: installed under headless arguments, installed with a
// sound driver that does not exist, and built directly with manual output. Process state is reset
// before and after each test, because the arguments and the installed system outlive a single
// call. The silent case is driven through Application::StepFrame, while the tap test renders by
// hand.
class AudioSystemTest : public ::testing::Test {
protected:
    void SetUp() override { ResetProcessState(); }
    void TearDown() override {
        ResetProcessState();
        // The environment belongs to the whole process, so the false driver name would otherwise
        // reach later tests.
        unsetenv("SDL_AUDIODRIVER");
    }
};

TEST_F(AudioSystemTest, BatchModeOpensNoSound) {
    SetProcessArguments({"quillmarch", "-HEADLESS"});
    EXPECT_EQ(AudioSystem::Install(), nullptr);
    EXPECT_EQ(AudioSystem::Current(), nullptr);
}

TEST_F(AudioSystemTest, WithoutADeviceTheGamePlaysSilentlyAndSoundsStillEnd) {
    SetProcessArguments({"quillmarch"});
    // Must come before Install, which looks for the device. The final 1 overwrites a value already
    // set in the environment.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    LogCapture log;
    AudioSystem* audio = AudioSystem::Install();
    ASSERT_NE(audio, nullptr);
    EXPECT_EQ(AudioSystem::Current(), audio);
    EXPECT_TRUE(audio->HasMixer());
    EXPECT_FALSE(audio->HasSpeakers());
    EXPECT_EQ(log.Count("no sound device"), 1);

    Application::StartUp();
    GameObject& object = GameObject::Create("source");
    auto& source = object.AddComponent<AudioSource>();
    source.clip = ToneClip(400.0f, 0.3f);
    source.Play();
    for (int frame = 0; frame < 10; ++frame) Application::StepFrame(0.02);
    EXPECT_TRUE(source.IsPlaying());  // 0.2 s of 0.3 s
    // Twenty frames add up to 0.4 s, past the end of the 0.3 s clip, though no device consumed any
    // sound.
    for (int frame = 0; frame < 10; ++frame) Application::StepFrame(0.02);
    EXPECT_FALSE(source.IsPlaying());
    Application::ShutDown();
    EXPECT_EQ(log.Count("no sound device"), 1);
}

TEST_F(AudioSystemTest, ATapHearsEveryRenderedFrameOfTheMixUntilRemoved) {
    SetProcessArguments({"quillmarch"});
    Application::StartUp();
    AudioSystem audio(AudioOutput::Manual);
    ASSERT_TRUE(audio.HasMixer());
    GameObject& object = GameObject::Create("source");
    auto& source = object.AddComponent<AudioSource>();
    source.clip = ToneClip(400.0f, 1.0f);
    source.spatialBlend = 0.0f;
    source.Play();
    // No StepFrame runs in this test, so the update is made by hand before rendering.
    audio.Update();

    std::vector<float> heard;
    ASSERT_TRUE(
        audio.SetMixTap([&heard](std::span<const float> mix) { heard.insert(heard.end(), mix.begin(), mix.end()); }));
    // The buffer holds interleaved samples but Render returns frames, hence the factor here and
    // the plain 4800 below.
    std::vector<float> rendered(4800 * AudioSystem::k_MixChannels);
    ASSERT_EQ(audio.Render(rendered), 4800);
    // Exact equality: the tap gets the very samples rendered, in order, with none missing or
    // repeated, however many pieces they arrive in.
    EXPECT_EQ(heard, rendered);
    EXPECT_GT(Levels(heard).left, 0.05f) << "the tone is in what the tap heard";

    audio.SetMixTap(nullptr);
    audio.Render(rendered);
    // With the tap still in place, the second render would have doubled heard.
    EXPECT_EQ(heard.size(), rendered.size()) << "a removed tap hears nothing more";
    Application::ShutDown();
}

}  // namespace
}  // namespace eng::test
