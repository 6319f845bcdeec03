/*
 * Turns microphone input into outgoing voice packets. Capture copies the newly recorded samples
 * from the looping clip into m_Pending, TakeFrame cuts them into frames of fixed length, gates
 * them by loudness and encodes them, and Send ships the coded frames once a packet is full.
 * StartCapture has to succeed first, because the clip, the encoder and the frame length come from
 * it. StopCapture lets go of the clip, and m_Mic being set is what marks a running capture.
 */
#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Microphone.h"
#include "engine/math/Scalar.h"
#include "engine/system/Time.h"
#include "game/voice/PlayerVoice.h"
#include "game/voice/VoiceSettings.h"

namespace qm {
namespace {

constexpr float k_SampleScale = 32767.0f;  // a float sample of 1 is this 16-bit value

int Complexity() {
#if defined(__ANDROID__)
    return PlayerVoice::k_ComplexityMobile;
#else
    return PlayerVoice::k_ComplexityDesktop;
#endif
}

}  // namespace

void PlayerVoice::StartCapture() {
    const std::vector<std::string> devices = eng::Microphone::Devices();
    if (devices.empty()) return;
    const std::string& device = devices.front();
    // A device that takes none of the codec's rates would only give frames the encoder refuses,
    // so it counts as no microphone at all.
    const std::optional<int> rate = PickVoiceRate(eng::Microphone::Caps(device));
    if (!rate) return;
    std::shared_ptr<eng::AudioClip> clip = eng::Microphone::Start(device, k_MicLoopSeconds, *rate);
    if (!clip) return;

    eng::VoiceEncoderSettings settings;
    settings.rate = *rate;
    settings.channels = 1;
    settings.bitRate = k_BitRate;
    settings.complexity = Complexity();
    settings.variableBitRate = true;
    settings.inBandFec = true;
    settings.expectedLossPercent = k_ExpectedLossPercent;
    m_Enc = eng::VoiceEncoder::Create(settings);
    if (!m_Enc) {
        // The device is already recording by now, so a failed encoder has to end it. m_Mic is not
        // set yet, so capture still counts as stopped.
        eng::Microphone::End(device);
        return;
    }
    m_Device = device;
    m_Mic = std::move(clip);
    m_MicRate = *rate;
    m_MicPos = 0;
    // Samples in one frame: 20 ms at 48000 Hz gives 960, at 8000 Hz 160.
    m_FrameSamples = m_MicRate * FrameMs / 1000;
    m_Frame.assign(size_t(m_FrameSamples), 0);
    m_MicBuf.assign(size_t(m_MicRate), 0.0f);
    m_Pending.clear();
    m_Pending.reserve(k_PendingReserve);
    m_EncBuf.assign(size_t(k_EncodeBytes), 0);
    m_OutFrames.clear();
}

void PlayerVoice::StopCapture() {
    if (!m_Mic) return;
    if (eng::Microphone::IsRecording(m_Device)) eng::Microphone::End(m_Device);
    m_Mic.reset();
}

void PlayerVoice::Capture() {
    const int position = eng::Microphone::Position(m_Device);
    if (position < 0) {
        // The device stopped recording under us: let go of it, so that the retries find it again.
        StopCapture();
        return;
    }
    if (position == m_MicPos) return;
    const int loop = m_Mic->Frames();
    int fresh = position - m_MicPos;
    // The recording went round the loop. With a loop of 96000 frames, going from 95000 to 500
    // gives -94500 + 96000 = 1500 new frames.
    if (position < m_MicPos) fresh += loop;
    // A distance that does not fit the loop cannot be read, so capture skips to the current
    // position and carries on from there.
    if (fresh <= 0 || fresh > loop) {
        m_MicPos = position;
        return;
    }
    if (m_MicBuf.size() < size_t(fresh)) m_MicBuf.resize(size_t(fresh));
    const std::span<float> read(m_MicBuf.data(), size_t(fresh));
    m_Mic->GetData(read, m_MicPos);  // wraps round the loop's end by itself
    m_Pending.insert(m_Pending.end(), read.begin(), read.end());
    m_MicPos = position;
    while (m_Pending.size() >= size_t(m_FrameSamples)) TakeFrame();
}

void PlayerVoice::TakeFrame() {
    double sum = 0.0;
    for (int i = 0; i < m_FrameSamples; ++i) {
        const float x = m_Pending[size_t(i)];
        // A running mean follows the microphone's constant offset and is taken away, so that the
        // offset does not count as loudness. m_Dc carries over from frame to frame.
        m_Dc += (x - m_Dc) * k_DcFollow;
        const float clean = x - m_Dc;
        // Rounded in 64 bits and then clamped, so a loud sample flattens instead of changing sign:
        // 1.2 becomes 39320 and is stored as 32767.
        const int64_t sample = eng::RoundHalfEven(double(clean) * k_SampleScale);
        m_Frame[size_t(i)] = static_cast<int16_t>(std::clamp<int64_t>(sample, INT16_MIN, INT16_MAX));
        sum += double(clean) * clean;
    }
    // Taken off the queue before the gate decides, so quiet frames are used up too. Capture's loop
    // relies on the queue shrinking with each call.
    m_Pending.erase(m_Pending.begin(), m_Pending.begin() + m_FrameSamples);

    const auto level = static_cast<float>(std::sqrt(sum / m_FrameSamples));
    s_LocalLevel = level;
    const double now = eng::Time::UnscaledNow();
    // One loud frame holds the gate open for GateHangover, so the soft end of a word still goes
    // out. Switching the microphone off closes it at once, while the level is still measured.
    if (level >= VoiceSettings::Sensitivity()) m_GateOpenUntil = now + GateHangover;
    const bool talking = VoiceSettings::MicEnabled() && now < m_GateOpenUntil;
    s_LocalTalking = talking;
    if (!talking) {
        // A lone frame left when the gate closes is dropped, not sent late with the next burst.
        m_OutFrames.clear();
        return;
    }
    Hear(m_Frame, m_MicRate);
    const int bytes = m_Enc->Encode(m_Frame, m_EncBuf);
    // The packet stores a frame's length in one byte. A result outside 1 to 255 adds no frame.
    if (bytes >= 1 && bytes <= k_VoiceMaxFrameBytes)
        m_OutFrames.emplace_back(m_EncBuf.begin(), m_EncBuf.begin() + bytes);
    if (m_OutFrames.size() >= size_t(FramesPerPacket)) Send();
}

void PlayerVoice::Send() {
    VoicePacketArg packet;
    packet.present = true;
    packet.bytes = BuildVoicePacket(m_OutFrames);
    m_OutFrames.clear();
    // Numbers count packets sent, not time passed, so a silence leaves no gap that the receiver
    // would take for loss.
    VoiceUpRpc(PackedU16{m_Seq}, packet);
    ++m_Seq;
}

}  // namespace qm
