// Proximity voice over real loopback sessions and the real mixer: a tone fed to the speaker's
// microphone comes out of the mix near the speaker, reaches listeners up to the hearing range and
// no further, survives lost packets, and stays silent for a listener who muted the speaker, for a
// speaker whose microphone is off, and for a decapitated one.

#include <gtest/gtest.h>

#include "VoiceRoomFixture.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/VoiceCodec.h"
#include "game/voice/VoiceSettings.h"
#include "support/UdpRelay.h"

namespace qm::test {
namespace {

constexpr float k_Heard = 0.05f;     // tone strength in the mix that counts as heard (fed at 0.3)
constexpr float k_Silent = 0.0005f;  // mix level that counts as silence
constexpr double k_Listen = 0.4;     // s of mix judged
constexpr double k_Recover = 0.8;    // s after a loss before the tone is judged

class PlayerVoiceTest : public VoiceRoomTest {
protected:
    // A room with the speaker at the origin and one listener 3 m away, each on its own client; the
    // listener reaches the server through `listenerPort` when one is given.
    void Room(uint16_t listenerPort = 0) {
        if (!m_Server) m_Server = &Server();
        m_SpeakerPeer = &Client("speaker", m_Server->Port());
        m_ListenerPeer = &Client("listener", listenerPort ? listenerPort : m_Server->Port());
        m_SpeakerId = Spawn(*m_Server, k_Speaker, m_SpeakerPeer->LocalClientId(), {0, 0, 0}, k_SpeakerName).NetId();
        Spawn(*m_Server, k_Listener, m_ListenerPeer->LocalClientId(), {3, 0, 0}, "Ash");
        m_Heard = &HeardOn(*m_ListenerPeer, m_SpeakerId);
    }

    // Feeds the tone until the listener plays it and then for `seconds` more.
    bool TalkUntilHeard(double seconds = k_Listen) {
        m_Feeding = true;
        if (!PumpUntil([&] { return m_Heard->Playing(); })) return false;
        PumpGameTime(seconds);
        return true;
    }
    void PumpGameTime(double seconds) {
        for (int i = 0; i < int(seconds / k_Step); ++i) Pump();
    }

    // Between the listener and the server. Held by the fixture: the peers still talk through it
    // while they shut down after the test.
    eng::test::UdpRelay& Relay() {
        m_Relay = std::make_unique<eng::test::UdpRelay>(m_Server->Port(), eng::test::RelayFaults{});
        EXPECT_TRUE(m_Relay->Ok());
        m_AlsoPump = [this, frame = m_AlsoPump] {
            frame();
            m_Relay->Pump();
        };
        return *m_Relay;
    }

    std::unique_ptr<eng::test::UdpRelay> m_Relay;
    eng::NetSession* m_Server = nullptr;
    eng::NetSession* m_SpeakerPeer = nullptr;
    eng::NetSession* m_ListenerPeer = nullptr;
    eng::NetObjectId m_SpeakerId = 0;
    PlayerVoice* m_Heard = nullptr;
};

TEST_F(PlayerVoiceTest, AToneIsInTheMixNearbyAndReachesListenersUpToTheHearingRangeOnly) {
    Microphone();
    Room();
    struct Far {
        float x;
        bool relayed;
        eng::NetSession* peer = nullptr;
    };
    std::vector<Far> others{{34.0f, true}, {35.0f, true}, {35.01f, false}, {60.0f, false}};
    for (Far& other : others) {
        other.peer = &Client(fmt::format("at {}", other.x), m_Server->Port());
        Spawn(*m_Server, k_Listener, other.peer->LocalClientId(), {other.x, 0, 0}, fmt::format("p{}", other.x));
        HeardOn(*other.peer, m_SpeakerId);
    }
    PlayerVoice& spoken = *VoiceOn(*m_SpeakerPeer, m_SpeakerId);
    EXPECT_TRUE(spoken.Capturing());
    EXPECT_EQ(spoken.MicRate(), 48000);

    ASSERT_TRUE(TalkUntilHeard());
    EXPECT_GT(ToneInMix(k_Listen), k_Heard);
    EXPECT_TRUE(m_Heard->Talking());
    EXPECT_GT(m_Heard->MouthLevel(), 0.0f);
    EXPECT_TRUE(PlayerVoice::LocalTalking());
    EXPECT_NEAR(PlayerVoice::LocalLevel(), k_ToneAmplitude / std::sqrt(2.0f), 0.02f);
    for (const Far& other : others) {
        const PlayerVoice& copy = *VoiceOn(*other.peer, m_SpeakerId);
        EXPECT_EQ(copy.Talking(), other.relayed) << other.x << " m";
        EXPECT_EQ(copy.Buffered() > 0, other.relayed) << other.x << " m";
    }
}

TEST_F(PlayerVoiceTest, TheToneSurvivesPacketsLostOnTheWay) {
    Microphone();
    m_Server = &Server();
    eng::test::UdpRelay& relay = Relay();
    Room(relay.Port());
    ASSERT_TRUE(TalkUntilHeard());

    // Everything to and from the listener is lost for a few frames.
    relay.SetFaults({1.0, 0, 0, 0});
    PumpGameTime(0.1);
    relay.SetFaults({});
    EXPECT_GT(relay.Dropped(), 0u);
    // The voice plays on through the gap, and the codec is back to full strength soon after.
    bool stopped = false;
    for (int i = 0; i < int(k_Recover / k_Step); ++i) {
        Pump();
        stopped = stopped || !m_Heard->Playing();
    }
    EXPECT_FALSE(stopped);
    EXPECT_GT(ToneInMix(k_Listen / 2), k_Heard);
}

TEST_F(PlayerVoiceTest, GapsAreConcealedAndRepeatsAndOldPacketsDropped) {
    Room();
    m_Rendering = false;  // nothing drains the ring, so its count shows every decoded frame
    eng::VoiceEncoderSettings settings;
    std::unique_ptr<eng::VoiceEncoder> encoder = eng::VoiceEncoder::Create(settings);
    ASSERT_NE(encoder, nullptr);
    const std::vector<float> tone = eng::test::Tone(k_ToneHz, 1.0f, k_ToneAmplitude);
    size_t at = 0;
    auto packet = [&] {
        std::vector<std::vector<uint8_t>> frames;
        for (int f = 0; f < PlayerVoice::FramesPerPacket; ++f) {
            std::vector<int16_t> pcm(PlayerVoice::k_DecodedFrame);
            for (int16_t& sample : pcm) sample = static_cast<int16_t>(tone[at++ % tone.size()] * 32767.0f);
            std::vector<uint8_t> coded(400);
            coded.resize(size_t(encoder->Encode(pcm, coded)));
            frames.push_back(coded);
        }
        return BuildVoicePacket(frames);
    };
    constexpr int k_Frame = PlayerVoice::k_DecodedFrame;
    struct Step {
        uint16_t seq;
        int added;  // samples the ring gains
    };
    const Step steps[] = {
        {100, 2 * k_Frame},  // the first
        {101, 2 * k_Frame},  // the next
        {103, 4 * k_Frame},  // one packet lost: two frames made up, then two decoded
        {103, 0},            // a repeat
        {102, 0},            // late, behind the last
        {110, 6 * k_Frame},  // many lost: four frames made up
    };
    for (const Step& step : steps) {
        const int before = m_Heard->Buffered();
        m_Heard->Receive(step.seq, packet());
        EXPECT_EQ(m_Heard->Buffered() - before, step.added) << "packet " << step.seq;
    }
    EXPECT_TRUE(m_Heard->Talking());
    EXPECT_GT(m_Heard->MouthLevel(), 0.0f);
    // A count above four says nothing of what follows: nothing is decoded.
    std::vector<uint8_t> bad = packet();
    bad[0] = 5;
    const int before = m_Heard->Buffered();
    m_Heard->Receive(111, bad);
    EXPECT_EQ(m_Heard->Buffered(), before);
}

TEST_F(PlayerVoiceTest, TheServerPassesOnNoMoreThanFortyPacketsASecond) {
    Room();
    m_Rendering = false;
    eng::VoiceEncoderSettings settings;
    std::unique_ptr<eng::VoiceEncoder> encoder = eng::VoiceEncoder::Create(settings);
    std::vector<int16_t> pcm(PlayerVoice::k_DecodedFrame, 0);
    std::vector<uint8_t> coded(400);
    coded.resize(size_t(encoder->Encode(pcm, coded)));
    VoicePacketArg one;
    one.present = true;
    one.bytes = BuildVoicePacket(std::vector<std::vector<uint8_t>>{coded});
    PlayerVoice& spoken = *VoiceOn(*m_SpeakerPeer, m_SpeakerId);
    for (uint16_t seq = 0; seq < 45; ++seq) spoken.VoiceUpRpc(PackedU16{seq}, one);
    constexpr int k_Passed = PlayerVoice::k_RateLimit * PlayerVoice::k_DecodedFrame;
    EXPECT_TRUE(PumpUntil([&] { return m_Heard->Buffered() >= k_Passed; }));
    PumpFor(0.2);
    EXPECT_EQ(m_Heard->Buffered(), k_Passed);
}

TEST_F(PlayerVoiceTest, AMutedSpeakerIsNotHeardAndNothingOfItIsDecoded) {
    Microphone();
    Room();
    VoiceSettings::SetMuted(k_SpeakerName, true);
    m_Feeding = true;
    PumpGameTime(1.0);
    EXPECT_TRUE(PlayerVoice::LocalTalking());  // the speaker does talk
    EXPECT_FALSE(m_Heard->Talking());
    EXPECT_EQ(m_Heard->Buffered(), 0);
    EXPECT_FALSE(m_Heard->Playing());
    EXPECT_EQ(m_Heard->MouthLevel(), 0.0f);
    EXPECT_LT(MixLevel(k_Listen), k_Silent);

    VoiceSettings::SetMuted(k_SpeakerName, false);
    ASSERT_TRUE(TalkUntilHeard());
    EXPECT_GT(ToneInMix(k_Listen), k_Heard);
}

TEST_F(PlayerVoiceTest, WithTheMicrophoneOffTheLevelFollowsButNothingIsSent) {
    Microphone();
    Room();
    VoiceSettings::SetMicEnabled(false);
    m_Feeding = true;
    PumpGameTime(1.0);
    EXPECT_NEAR(PlayerVoice::LocalLevel(), k_ToneAmplitude / std::sqrt(2.0f), 0.02f);
    EXPECT_FALSE(PlayerVoice::LocalTalking());
    EXPECT_FALSE(m_Heard->Talking());
    EXPECT_EQ(m_Heard->Buffered(), 0);
}

TEST_F(PlayerVoiceTest, ADecapitatedSpeakerIsSilentWhilePacketsKeepComing) {
    Microphone();
    Room();
    ASSERT_TRUE(TalkUntilHeard());
    NetworkPlayer& speaker = *m_Server->FindObject(m_SpeakerId)->GetComponent<NetworkPlayer>();
    DismemberState cut;
    ASSERT_TRUE(cut.ApplyCut(Bone::Head, 0.5f, eng::Vec3(0, 1, 0), false));
    speaker.Dismember.Set(cut);
    ASSERT_TRUE(PumpUntil([&] { return m_Heard->Source()->mute; }));
    PumpGameTime(k_Listen);
    EXPECT_TRUE(m_Heard->Talking());
    EXPECT_LT(MixLevel(k_Listen), k_Silent);
}

TEST_F(PlayerVoiceTest, AMicrophoneWithoutACodecRateIsNoMicrophone) {
    // It takes only 44.1 kHz, which the codec refuses: the speaker stays silent, also when capture
    // is tried again.
    Microphone({44100, 44100}, 44100);
    Room();
    m_Feeding = true;
    PumpGameTime(1.5);
    EXPECT_FALSE(VoiceOn(*m_SpeakerPeer, m_SpeakerId)->Capturing());
    EXPECT_FALSE(eng::Microphone::IsRecording(k_Mic));
    EXPECT_FALSE(m_Heard->Talking());
}

TEST_F(PlayerVoiceTest, AMicrophoneThatStopsRecordingIsStartedAgain) {
    Microphone();
    Room();
    PlayerVoice& spoken = *VoiceOn(*m_SpeakerPeer, m_SpeakerId);
    ASSERT_TRUE(spoken.Capturing());
    eng::Microphone::End(k_Mic);
    Pump();
    EXPECT_FALSE(spoken.Capturing());
    // Within the next sixty frames capture starts again, and the voice is heard.
    PumpGameTime(PlayerVoice::k_RetryFrames * k_Step);
    EXPECT_TRUE(spoken.Capturing());
    EXPECT_TRUE(eng::Microphone::IsRecording(k_Mic));
    ASSERT_TRUE(TalkUntilHeard());
    EXPECT_GT(ToneInMix(k_Listen), k_Heard);
}

TEST_F(PlayerVoiceTest, AMicrophoneOfLowRatesCapturesAtTheBestOneAndIsHeard) {
    Microphone({8000, 16000}, 16000);
    Room();
    EXPECT_EQ(VoiceOn(*m_SpeakerPeer, m_SpeakerId)->MicRate(), 16000);
    ASSERT_TRUE(TalkUntilHeard());
    EXPECT_GT(ToneInMix(k_Listen), k_Heard);
}

}  // namespace
}  // namespace qm::test
