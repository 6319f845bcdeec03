/*
 * Wraps an Opus encoder and decoder, each owned by one object that its Create makes and its
 * destructor frees. Both factories check the rate and channel count first, so coding can divide by
 * m_Channels without testing for zero. Callers pass interleaved totals while Opus counts samples
 * per channel, and Encode and Decode convert between the two. Coding failures come back as
 * negative Opus codes, which VoiceCodecError turns into text.
 */
#include "engine/audio/VoiceCodec.h"

#include <opus/opus.h>

#include <algorithm>

#include "engine/system/Log.h"

namespace eng {
namespace {

bool RateOk(int rate) { return rate == 8000 || rate == 12000 || rate == 16000 || rate == 24000 || rate == 48000; }

}  // namespace

std::string VoiceCodecError(int code) { return opus_strerror(code); }

std::unique_ptr<VoiceEncoder> VoiceEncoder::Create(const VoiceEncoderSettings& settings) {
    if (!RateOk(settings.rate) || settings.channels < 1 || settings.channels > 2) {
        LogWarning("Voice encoder refused: {} Hz, {} channels", settings.rate, settings.channels);
        return nullptr;
    }
    int error = OPUS_OK;
    OpusEncoder* encoder = opus_encoder_create(settings.rate, settings.channels, OPUS_APPLICATION_VOIP, &error);
    if (!encoder || error != OPUS_OK) {
        LogWarning("Voice encoder refused: {}", VoiceCodecError(error));
        return nullptr;
    }
    // The wrapper takes the encoder before any setting is applied, so the early return below frees
    // it through the destructor.
    std::unique_ptr<VoiceEncoder> made(new VoiceEncoder());
    made->m_Encoder = encoder;
    made->m_Rate = settings.rate;
    made->m_Channels = settings.channels;
    // Complexity and expected loss are clamped to the ranges Opus takes, a complexity of 12
    // becoming 10; the bit rate goes through as given, and Opus may refuse it.
    const int results[] = {
        opus_encoder_ctl(encoder, OPUS_SET_BITRATE(settings.bitRate)),
        opus_encoder_ctl(encoder, OPUS_SET_COMPLEXITY(std::clamp(settings.complexity, 0, 10))),
        opus_encoder_ctl(encoder, OPUS_SET_VBR(settings.variableBitRate ? 1 : 0)),
        opus_encoder_ctl(encoder, OPUS_SET_INBAND_FEC(settings.inBandFec ? 1 : 0)),
        opus_encoder_ctl(encoder, OPUS_SET_PACKET_LOSS_PERC(std::clamp(settings.expectedLossPercent, 0, 100))),
        opus_encoder_ctl(encoder, OPUS_SET_SIGNAL(OPUS_SIGNAL_VOICE)),
    };
    for (const int result : results) {
        if (result != OPUS_OK) {
            LogWarning("Voice encoder refused a setting: {}", VoiceCodecError(result));
            return nullptr;
        }
    }
    return made;
}

VoiceEncoder::~VoiceEncoder() {
    if (m_Encoder) opus_encoder_destroy(m_Encoder);
}

int VoiceEncoder::Encode(std::span<const int16_t> frame, std::span<uint8_t> packet) {
    // Only whole interleaved frames pass: 1920 stereo samples are 960 per channel, 20 ms at 48
    // kHz, while 1921 give OPUS_BAD_ARG.
    if (frame.empty() || frame.size() % size_t(m_Channels) != 0) return OPUS_BAD_ARG;
    const int perChannel = static_cast<int>(frame.size()) / m_Channels;
    return opus_encode(m_Encoder, frame.data(), perChannel, packet.data(),
                       static_cast<opus_int32>(std::min<size_t>(packet.size(), 0x7FFFFFFF)));
}

std::unique_ptr<VoiceDecoder> VoiceDecoder::Create(int rate, int channels) {
    if (!RateOk(rate) || channels < 1 || channels > 2) {
        LogWarning("Voice decoder refused: {} Hz, {} channels", rate, channels);
        return nullptr;
    }
    int error = OPUS_OK;
    OpusDecoder* decoder = opus_decoder_create(rate, channels, &error);
    if (!decoder || error != OPUS_OK) {
        LogWarning("Voice decoder refused: {}", VoiceCodecError(error));
        return nullptr;
    }
    std::unique_ptr<VoiceDecoder> made(new VoiceDecoder());
    made->m_Decoder = decoder;
    made->m_Rate = rate;
    made->m_Channels = channels;
    return made;
}

VoiceDecoder::~VoiceDecoder() {
    if (m_Decoder) opus_decoder_destroy(m_Decoder);
}

int VoiceDecoder::Decode(std::span<const uint8_t> packet, std::span<int16_t> out) {
    if (out.empty() || out.size() % size_t(m_Channels) != 0) return OPUS_BAD_ARG;
    const int perChannel = static_cast<int>(out.size()) / m_Channels;
    // A null packet asks Opus to conceal a loss, and perChannel then sets how much sound it makes
    // up; with a real packet it is the room available. The final 0 decodes the packet itself, not
    // the error correction copy it carries.
    return opus_decode(m_Decoder, packet.empty() ? nullptr : packet.data(), static_cast<opus_int32>(packet.size()),
                       out.data(), perChannel, 0);
}

void VoiceDecoder::Reset() { opus_decoder_ctl(m_Decoder, OPUS_RESET_STATE); }

}  // namespace eng
