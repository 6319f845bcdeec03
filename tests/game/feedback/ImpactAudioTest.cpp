// The impact sound player: voices in turn, recordings before made clips, never the same recording
// twice running, and nothing at all on a dedicated server.

#include "game/feedback/ImpactAudio.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/WavFile.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Resources.h"
#include "game/support/AllocationCounter.h"
#include "support/AccountServiceProcess.h"
#include "support/AudioFixture.h"

namespace qm::test {
namespace {

using eng::Application;
using eng::AudioSystem;

// Drives the impact player through its static Play call, then reads back which voices started,
// with which clip, loudness, pitch and place. Each test gets a reset process state, an asset
// folder of its own and an audio system with manual output, where samples are mixed on request.
// Tests that need recordings write them before StartUp and Play, and the player is fetched after a
// Play call because it may not exist before one. Most checks read voice settings; the last mixes
// real samples and compares the two channels.
class ImpactAudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        eng::SetProcessArguments({"quillmarch"});
        // A folder of this run's own: two copies of the program at once must not share recordings.
        m_Folder.emplace();
        m_Assets = m_Folder->Path();
        eng::SetAssetRoot(m_Assets);
        m_Audio = std::make_unique<AudioSystem>(eng::AudioOutput::Manual);
    }
    // The asset root is cleared before the folder is released, so it never names a folder whose
    // owner is gone.
    void TearDown() override {
        eng::ResetProcessState();
        m_Audio.reset();
        eng::SetAssetRoot({});
        m_Folder.reset();
    }

    // The folder name decides which kind of sound the recording serves, and the file's stem is the
    // clip name that tests compare. A failed ASSERT returns from this helper alone, not from the
    // calling test.
    void Record(const std::string& folder, const std::string& name) {
        const auto path = m_Assets / "QuillmarchAudio" / folder;
        std::filesystem::create_directories(path);
        ASSERT_TRUE(eng::WriteWav(path / (name + ".wav"), eng::test::Tone(300, 0.05f, 0.5f, 22050), 1, 22050));
    }

    std::vector<float> Mix(float seconds) {
        m_Audio->Update();
        // Two floats per frame, left and right. The cast cuts to whole frames before doubling, so
        // the length is always even.
        std::vector<float> mix(size_t(seconds * AudioSystem::k_MixRate) * 2);
        m_Audio->Render(mix);
        return mix;
    }

private:
    std::optional<eng::test::TemporaryFolder> m_Folder;
    std::filesystem::path m_Assets;
    std::unique_ptr<AudioSystem> m_Audio;
};

TEST_F(ImpactAudioTest, NothingIsMadeOnADedicatedServerOrBeforeTheGameRuns) {
    // A call before StartUp is dropped without creating the player.
    ImpactAudio::Play(ImpactSound::Clash, {0, 0, 0}, 1.0f);
    EXPECT_EQ(ImpactAudio::Instance(), nullptr);
    eng::SetProcessArguments({"quillmarch", "-server"});
    Application::StartUp();
    ImpactAudio::Play(ImpactSound::Clash, {0, 0, 0}, 1.0f);
    EXPECT_EQ(ImpactAudio::Instance(), nullptr);
    // A count of zero rules out stray voice objects as well as the player itself.
    EXPECT_EQ(eng::Scene::ObjectCount(), 0);
}

TEST_F(ImpactAudioTest, QuietHitsUseNoVoiceAndLoudnessFollowsIntensity) {
    Application::StartUp();
    ImpactAudio::Play(ImpactSound::Flesh, {0, 0, 0}, 0.02f);
    // NaN compares false with every number, so a bare "less than the minimum" test would let it
    // through as loud enough.
    ImpactAudio::Play(ImpactSound::Flesh, {0, 0, 0}, std::nanf(""));
    ImpactAudio* player = ImpactAudio::Instance();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->Object().Name(), "ImpactAudio");
    // Quiet hits still create the player but must not use up a turn, or they would cut off voices
    // that are sounding.
    EXPECT_EQ(player->NextVoice(), 0);
    for (int i = 0; i < ImpactAudio::k_Voices; ++i) EXPECT_FALSE(player->Voice(i)->IsPlaying());

    ImpactAudio::Play(ImpactSound::Flesh, {1, 2, 3}, 0.03f);
    eng::AudioSource* voice = player->Voice(0);
    EXPECT_EQ(player->NextVoice(), 1);
    EXPECT_TRUE(voice->IsPlaying());
    // Both volumes in this test fit 0.15 + 0.85 × intensity: 0.15 + 0.0255 = 0.1755 here, and 1.0
    // at full intensity.
    EXPECT_NEAR(voice->volume, 0.1755f, 1e-5f);
    EXPECT_EQ(voice->clip, player->Clip(ImpactSound::Flesh));
    EXPECT_NEAR(voice->pitch, 0.9075f, 0.04f + 1e-5f);  // made clips: 0.9 + 0.25 × intensity, ± 0.04
    EXPECT_EQ(voice->GetTransform().Position(), eng::Vec3(1, 2, 3));

    ImpactAudio::Play(ImpactSound::Flesh, {0, 0, 0}, 7.0f);  // clamped to 1
    EXPECT_FLOAT_EQ(player->Voice(1)->volume, 1.0f);
    EXPECT_NEAR(player->Voice(1)->pitch, 1.15f, 0.04f + 1e-5f);
}

TEST_F(ImpactAudioTest, TheVoicesAreSetUpAndTheThirteenthSoundReusesTheFirst) {
    Application::StartUp();
    // Each sound carries its number as x, so a voice's position tells which play used it last.
    // Play 12 wraps round to voice 0, while voice 1 still holds play 1.
    for (int i = 0; i < 13; ++i) ImpactAudio::Play(ImpactSound::Clash, {float(i), 0, 0}, 0.5f);
    ImpactAudio* player = ImpactAudio::Instance();
    EXPECT_EQ(player->NextVoice(), 1);
    EXPECT_EQ(player->Voice(0)->GetTransform().Position().x, 12.0f);
    EXPECT_EQ(player->Voice(1)->GetTransform().Position().x, 1.0f);
    const eng::AudioSource* voice = player->Voice(11);
    EXPECT_EQ(voice->Object().Name(), "Voice11");
    EXPECT_EQ(voice->spatialBlend, 1.0f);
    EXPECT_EQ(voice->minDistance, 0.5f);
    EXPECT_EQ(voice->maxDistance, 25.0f);
    EXPECT_EQ(voice->rollOff, eng::RollOff::Logarithmic);
    EXPECT_FALSE(voice->loop);
}

TEST_F(ImpactAudioTest, RecordingsComeFirstAndNeverRepeatInARowWhenThereAreSeveral) {
    Record("clash", "a");
    Record("clash", "b");
    Record("clash", "c");
    Record("block", "only");
    Application::StartUp();
    ImpactAudio::Play(ImpactSound::Clash, {0, 0, 0}, 0.5f);
    ImpactAudio* player = ImpactAudio::Instance();
    ASSERT_EQ(player->Recorded(ImpactSound::Clash).size(), 3u);
    std::string last = player->Voice(0)->clip->Name();
    std::set<std::string> heard = {last};
    for (int i = 1; i < 60; ++i) {
        ImpactAudio::Play(ImpactSound::Clash, {0, 0, 0}, 0.5f);
        // Play 0 came before the loop, so play i lands on voice i % k_Voices. The clip is read at
        // once, before a later play takes that voice again.
        const eng::AudioSource* voice = player->Voice(i % ImpactAudio::k_Voices);
        EXPECT_NE(voice->clip->Name(), last) << "play " << i;
        EXPECT_NEAR(voice->pitch, 1.0f, 0.03f + 1e-5f);  // recordings: 1.04 - 0.08 × intensity, ± 0.03
        last = voice->clip->Name();
        heard.insert(last);
    }
    // Swinging between two recordings would pass the no-repeat check; this one demands that the
    // third is heard too.
    EXPECT_EQ(heard.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        ImpactAudio::Play(ImpactSound::Block, {0, 0, 0}, 0.5f);
        // Sixty sounds came before, five full rounds of twelve, so these use voices 0, 1 and 2.
        // With a single recording there is no other to switch to, and it has to repeat.
        EXPECT_EQ(player->Voice((60 + i) % ImpactAudio::k_Voices)->clip->Name(), "only");
    }
}

TEST_F(ImpactAudioTest, KindsWithoutRecordingsBorrowOrPlayTheirOwnMadeClip) {
    Record("flesh", "wet");
    Application::StartUp();
    ImpactAudio::Play(ImpactSound::Stab, {0, 0, 0}, 0.5f);  // borrows the flesh recording
    ImpactAudio::Play(ImpactSound::Gush, {0, 0, 0}, 0.5f);  // no squelch recordings: its own clip
    ImpactAudio::Play(ImpactSound::Bone, {0, 0, 0}, 0.5f);  // nothing to borrow: its own clip
    ImpactAudio* player = ImpactAudio::Instance();
    EXPECT_EQ(player->Voice(0)->clip->Name(), "wet");
    EXPECT_EQ(player->Voice(1)->clip, player->Clip(ImpactSound::Gush));
    EXPECT_EQ(player->Voice(2)->clip, player->Clip(ImpactSound::Bone));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(player->Voice(i)->IsPlaying());
}

TEST_F(ImpactAudioTest, ASecondPlayerRemovesItself) {
    Application::StartUp();
    ImpactAudio::Play(ImpactSound::Wood, {0, 0, 0}, 0.5f);
    ImpactAudio* first = ImpactAudio::Instance();
    eng::GameObject& other = eng::GameObject::Create("Another");
    other.AddComponent<ImpactAudio>();
    // Removal is deferred, so the object count is right only after this flush.
    eng::Scene::FlushDestroyed();
    EXPECT_EQ(ImpactAudio::Instance(), first);
    // The first player's object and its voices are all that remain: "Another" went as a whole, not
    // just its component.
    EXPECT_EQ(eng::Scene::ObjectCount(), 1 + ImpactAudio::k_Voices);
}

TEST_F(ImpactAudioTest, ASoundAllocatesNothingOnceTheVoicesHavePlayed) {
    Record("clash", "a");
    Record("clash", "b");
    Application::StartUp();
    // Every voice plays once before counting starts. Only Flesh is used, so the first Clash and
    // the first Bone below must also allocate nothing.
    for (int i = 0; i < ImpactAudio::k_Voices; ++i) ImpactAudio::Play(ImpactSound::Flesh, {0, 0, 1}, 0.5f);
    AllocationScope scope;
    // Three rounds over the voices, switching between a recorded kind and a made one to cover both
    // ways of choosing a clip.
    for (int i = 0; i < 36; ++i) {
        ImpactAudio::Play(i % 2 ? ImpactSound::Clash : ImpactSound::Bone, {float(i), 0, 1}, 0.7f);
    }
    EXPECT_EQ(scope.Count(), 0u);
    EXPECT_TRUE(ImpactAudio::Instance()->Voice(0)->IsPlaying());
}

TEST_F(ImpactAudioTest, AClashOnTheRightIsHeardOnTheRight) {
    Application::StartUp();
    eng::GameObject::Create("ears").AddComponent<eng::AudioListener>();
    ImpactAudio::Play(ImpactSound::Clash, {2, 0, 0}, 1.0f);
    const eng::test::ChannelLevels levels = eng::test::Levels(Mix(0.2f));
    // The floor keeps a nearly silent mix from passing on the ratio alone.
    EXPECT_GT(levels.right, 0.02f);
    EXPECT_GT(levels.right, 3 * levels.left);
}

}  // namespace
}  // namespace qm::test
