#pragma once
// Real loopback sessions with the real mixer: a speaker whose client captures a fed microphone,
// listeners standing where the test puts them, and ears that hear the mix. One process has one
// microphone, so only the speaker's template carries a voice; the listeners are plain players.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../../engine/replication/NetFixture.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/Microphone.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "game/config/GameConfig.h"
#include "game/player/AvatarView.h"
#include "game/player/NetworkPlayer.h"
#include "game/voice/PlayerVoice.h"
#include "support/AccountServiceProcess.h"
#include "support/AudioFixture.h"
#include "support/ScopedEnv.h"

namespace qm::test {

inline constexpr const char* k_Speaker = "voice-test-speaker";
inline constexpr const char* k_Listener = "voice-test-listener";
inline constexpr const char* k_Mic = "test microphone";
inline constexpr const char* k_SpeakerName = "Rook";
inline constexpr float k_ToneHz = 440.0f;
inline constexpr float k_ToneAmplitude = 0.3f;
inline constexpr double k_Step = 0.01;    // s of game time, fed sound and mix per pump
inline constexpr double k_MixKept = 2.0;  // s of the mix the test can look back on

class VoiceRoomTest : public eng::test::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        GameConfig::SetInstance(GameConfig::CreateDefault());
        eng::Templates::Register(k_Speaker, [](eng::GameObject& root) {
            root.AddComponent<eng::NetEntity>();
            NetworkPlayer& player = root.AddComponent<NetworkPlayer>();
            AvatarView& avatar = root.AddComponent<AvatarView>();
            avatar.bones[size_t(Bone::Head)] = &eng::GameObject::Create("Head", &root.GetTransform());
            player.avatar = &avatar;
            root.AddComponent<PlayerVoice>().player = &player;
        });
        eng::Templates::Register(k_Listener, [](eng::GameObject& root) {
            root.AddComponent<eng::NetEntity>();
            root.AddComponent<NetworkPlayer>().avatar = &root.AddComponent<AvatarView>();
        });
        m_Audio = std::make_unique<eng::AudioSystem>(eng::AudioOutput::Manual);
        ASSERT_TRUE(m_Audio->HasMixer());
        // The ears sit a metre in front of the speaker's mouth, well inside full volume.
        eng::GameObject& ears = eng::GameObject::Create("Ears");
        ears.GetTransform().SetPosition(eng::Vec3(0.0f, 0.0f, 1.0f));
        ears.AddComponent<eng::AudioListener>();
        m_AlsoPump = [this] { Frame(); };
    }

    void TearDown() override {
        NetTest::TearDown();
        m_Audio.reset();
    }

    // The microphone the speaker's client finds, fed with a tone at `rate` while `m_Feeding`.
    void Microphone(eng::MicrophoneCaps caps = {}, int rate = 48000) {
        eng::Microphone::AddFedDevice(k_Mic, caps);
        m_FeedRate = rate;
    }

    NetworkPlayer& Spawn(eng::NetSession& server, const char* what, eng::ClientId owner, eng::Vec3 at,
                         const std::string& name) {
        eng::NetEntity* object = server.Instantiate(what, at, eng::Quat::Identity());
        EXPECT_NE(object, nullptr);
        NetworkPlayer& player = *object->GetComponent<NetworkPlayer>();
        PlayerLifeState life;
        life.lifeId = 1;
        life.spawnPos = at;
        player.Life.Set(life);
        player.DisplayName.Set(PlayerName::From(name));
        EXPECT_TRUE(server.Spawn(*object, owner));
        return player;
    }

    static PlayerVoice* VoiceOn(eng::NetSession& session, eng::NetObjectId id) {
        eng::NetEntity* object = session.FindObject(id);
        return object ? object->GetComponent<PlayerVoice>() : nullptr;
    }

    // The speaker's voice as the peer sees it, once it can play there.
    PlayerVoice& HeardOn(eng::NetSession& peer, eng::NetObjectId speaker) {
        EXPECT_TRUE(PumpUntil([&] {
            PlayerVoice* voice = VoiceOn(peer, speaker);
            return voice != nullptr && voice->Source() != nullptr;
        }));
        return *VoiceOn(peer, speaker);
    }

    // The strength of the tone in the left channel of the last `seconds` of the mix.
    float ToneInMix(double seconds) const {
        const size_t frames = std::min(m_Mix.size() / 2, size_t(seconds * eng::AudioSystem::k_MixRate));
        const std::vector<float> left =
            eng::test::LeftChannel(std::span<const float>(m_Mix).subspan(m_Mix.size() - frames * 2));
        return eng::test::Strength(left, k_ToneHz, eng::AudioSystem::k_MixRate);
    }
    float MixLevel(double seconds) const {
        const size_t frames = std::min(m_Mix.size() / 2, size_t(seconds * eng::AudioSystem::k_MixRate));
        return eng::test::Levels(std::span<const float>(m_Mix).subspan(m_Mix.size() - frames * 2)).left;
    }

    bool m_Feeding = false;
    bool m_Rendering = true;   // the mix is rendered each frame, draining the voices' rings
    std::vector<float> m_Mix;  // everything rendered, interleaved stereo

private:
    // One frame: the microphone hears a little more, the scene runs, the mixer renders as much.
    void Frame() {
        if (m_Feeding) {
            std::vector<float> chunk(size_t(k_Step * m_FeedRate));
            for (float& sample : chunk) {
                sample = k_ToneAmplitude * std::sin(2.0f * 3.14159265f * k_ToneHz * float(m_Fed++) / float(m_FeedRate));
            }
            eng::Microphone::Feed(k_Mic, chunk);
        }
        eng::Time::BeginFrame(k_Step);
        eng::Scene::RunPhase(eng::Phase::Frame);
        eng::Scene::RunPhase(eng::Phase::LateFrame);
        m_Audio->Update();
        if (!m_Rendering) return;
        std::vector<float> mix(size_t(k_Step * eng::AudioSystem::k_MixRate) * 2);
        m_Audio->Render(mix);
        m_Mix.insert(m_Mix.end(), mix.begin(), mix.end());
        const size_t kept = size_t(k_MixKept * eng::AudioSystem::k_MixRate) * 2;
        if (m_Mix.size() > 2 * kept) m_Mix.erase(m_Mix.begin(), m_Mix.end() - static_cast<std::ptrdiff_t>(kept));
    }

    eng::test::TemporaryFolder m_Folder;
    eng::test::ScopedEnv m_Config{"XDG_CONFIG_HOME", (m_Folder.Path() / "config").string()};
    std::unique_ptr<eng::AudioSystem> m_Audio;
    int m_FeedRate = 48000;
    int64_t m_Fed = 0;
};

}  // namespace qm::test
