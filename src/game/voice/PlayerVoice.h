#pragma once
// A player's voice, beside the NetworkPlayer on the same replicated object. On the owning peer of
// a human it captures the microphone, takes out the DC offset, opens a gate while the level passes
// the user's sensitivity, codes 20 ms frames and sends them two to a packet to the server. The
// server passes each packet on only to the clients whose players stand within hearing range.
// Every other peer decodes the packets into a ring that the audio thread reads, and plays it from
// a 3D sound at the speaker's head: full volume within `fullVolumeRange`, silent at
// `audibleRange`. The voice also moves the speaker's mouth. A dedicated server only relays; bots
// neither speak nor are heard.
//
// Sources: PlayerVoice.cpp (spawn, frame, despawn, reads), PlayerVoiceCapture.cpp (microphone,
// gate, coding, sending), PlayerVoiceRelay.cpp (the server's pass-on), PlayerVoicePlayback.cpp
// (receiving, decoding, the ring, playing, the mouth).

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/audio/VoiceCodec.h"
#include "engine/replication/NetCall.h"
#include "engine/replication/NetComponent.h"
#include "engine/scene/Ref.h"
#include "game/net/records/PackedU16.h"
#include "game/voice/VoicePacket.h"
#include "game/voice/VoiceRing.h"

namespace eng {
class AudioClip;
class AudioSource;
}  // namespace eng

namespace qm {

class NetworkPlayer;

class PlayerVoice final : public eng::NetComponent {
public:
    static constexpr int OutRate = 48000;  // Hz: decoding and playback
    static constexpr int FrameMs = 20;     // ms of one coded frame
    static constexpr int FramesPerPacket = 2;
    static constexpr int MaxPacketBytes = k_VoiceMaxPacketBytes;
    static constexpr float GateHangover = 0.35f;  // s of unscaled time the gate stays open after a loud frame

    static constexpr int k_MicLoopSeconds = 1;        // s of the looping capture clip
    static constexpr int k_RetryFrames = 60;          // frames between attempts to start the microphone
    static constexpr float k_DcFollow = 0.002f;       // share of each sample the DC estimate moves by
    static constexpr int k_BitRate = 20000;           // bit/s
    static constexpr int k_ComplexityMobile = 3;      // of 10: a headset's processor is shared with the game
    static constexpr int k_ComplexityDesktop = 6;     // of 10
    static constexpr int k_ExpectedLossPercent = 10;  // %
    static constexpr int k_EncodeBytes = 400;         // bytes of the encode buffer
    static constexpr size_t k_PendingReserve = 4096;  // captured samples kept ready for framing
    static constexpr float k_RatePeriod = 1.0f;       // s of unscaled time in one flood window
    static constexpr int k_RateLimit = 40;            // packets a speaker may send in one window
    static constexpr size_t k_TargetsReserve = 16;
    static constexpr int k_DecodeSamples = 2880;         // 60 ms at 48 kHz: the longest frame
    static constexpr int k_DecodedFrame = 960;           // samples of 20 ms at 48 kHz
    static constexpr int k_StartBuffered = 3360;         // samples (70 ms) to buffer before playing
    static constexpr float k_StopAfterSilence = 1.2f;    // s without packets before the source stops
    static constexpr float k_TalkingFor = 0.25f;         // s a packet counts as talking
    static constexpr float k_MouthFade = 0.2f;           // s of the mouth's linear fade to closed
    static constexpr float k_MouthLevelScale = 0.09f;    // RMS (full scale 1) that opens the mouth fully
    static constexpr float k_MouthLevelPower = 0.6f;     // lifts quiet speech
    static constexpr float k_MouthBrightFloor = 500.0f;  // sign changes per second of a dark voice
    static constexpr float k_MouthBrightSpan = 2700.0f;  // more sign changes per second to a bright one
    static constexpr int k_MouthLeastSamples = 9;        // fewer say nothing of the voice
    static constexpr float k_SourceSpread = 30.0f;       // degrees
    static constexpr float k_MouthForward = 0.08f;       // m in front of the head bone
    static constexpr float k_MouthDown = 0.04f;          // m below it

    PlayerVoice();
    ~PlayerVoice() override;

    // Set on the template; found at spawn when not set.
    eng::Ref<NetworkPlayer> player;
    float audibleRange = 35.0f;    // m: the relay distance and where the voice falls silent
    float fullVolumeRange = 2.0f;  // m: within it the voice plays at full volume

    // RMS of the local player's last captured frame, DC removed (the settings panel's meter).
    static float LocalLevel() { return s_LocalLevel; }
    // The local voice gate is open and the microphone is on.
    static bool LocalTalking() { return s_LocalTalking; }

    // A packet from this speaker arrived less than 0.25 s ago (game time).
    bool Talking() const;
    // 0..1 mouth opening, fading linearly to closed over 0.2 s after the last decoded frame.
    float MouthLevel() const;
    // 0..1 brightness of the voice.
    float MouthBright() const { return m_MouthBright; }
    // This peer is capturing this voice's microphone.
    bool Capturing() const { return m_Mic != nullptr; }
    int MicRate() const { return m_MicRate; }
    // Decoded samples waiting for the mix.
    int Buffered() const { return m_Ring ? m_Ring->Count() : 0; }
    bool Playing() const { return m_Playing; }
    eng::AudioSource* Source() const;

    // Takes one received packet in (main thread).
    void Receive(uint16_t seq, std::span<const uint8_t> packet);

    // Remote calls; the handlers are public so that the declarations can name them. The sequence
    // number goes in its packed form: a burst's first numbers take a byte.
    void OnVoiceUp(const PackedU16& seq, const VoicePacketArg& packet);
    void OnVoiceDown(const PackedU16& seq, const VoicePacketArg& packet);

    eng::NetCall<&PlayerVoice::OnVoiceUp> VoiceUpRpc{this, eng::CallTarget::Server, eng::Delivery::Unreliable};
    eng::NetCall<&PlayerVoice::OnVoiceDown> VoiceDownRpc{this, eng::CallTarget::List, eng::Delivery::Unreliable};

protected:
    void OnSpawned() override;
    void OnDespawned() override;
    void OnFrame() override;

private:
    bool SpeaksHere() const;
    bool HumanSpeaker() const;

    // Capture side.
    void StartCapture();
    void StopCapture();
    void Capture();
    void TakeFrame();
    void Send();

    // Relay side.
    bool UnderRateLimit();
    void FindTargets();

    // Playback side.
    void SetupPlayback();
    void DecodeInto(std::span<const uint8_t> frame);
    void UpdatePlayback();
    void Hear(std::span<const int16_t> samples, int rate);

    // Capture side.
    std::string m_Device;
    std::shared_ptr<eng::AudioClip> m_Mic;
    int m_MicRate = 0;
    int m_MicPos = 0;
    int m_FrameSamples = 0;
    std::vector<float> m_MicBuf;
    std::vector<float> m_Pending;
    std::vector<int16_t> m_Frame;
    std::unique_ptr<eng::VoiceEncoder> m_Enc;
    std::vector<uint8_t> m_EncBuf;
    std::vector<std::vector<uint8_t>> m_OutFrames;
    uint16_t m_Seq = 0;
    double m_GateOpenUntil = 0.0;
    float m_Dc = 0.0f;

    static inline float s_LocalLevel = 0.0f;
    static inline bool s_LocalTalking = false;

    // Relay side.
    double m_RateWindowStart = 0.0;
    int m_RatePackets = 0;
    std::vector<eng::ClientId> m_Targets;

    // Playback side.
    std::unique_ptr<eng::VoiceDecoder> m_Dec;
    eng::Ref<eng::AudioSource> m_Source;
    std::vector<int16_t> m_DecBuf;
    // Shared with the stream clip's reader, which the mixer may still call while this goes away.
    std::shared_ptr<VoiceRing> m_Ring;
    bool m_Playing = false;
    int32_t m_LastSeq = -1;
    double m_LastHeard = -10.0;
    float m_MouthLevel = 0.0f;
    float m_MouthBright = 0.0f;
    double m_MouthAt = -10.0;
};

}  // namespace qm
