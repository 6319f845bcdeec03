#pragma once
// Speech coding for voice chat (Opus): 16-bit mono or stereo frames of 2.5 to 60 ms at 8, 12, 16,
// 24 or 48 kHz in, small packets out, and back. A packet that was lost decodes as a concealed frame.

#include <cstdint>
#include <memory>
#include <span>
#include <string>

struct OpusEncoder;
struct OpusDecoder;

namespace eng {

struct VoiceEncoderSettings {
    int rate = 48000;  // Hz: 8000, 12000, 16000, 24000 or 48000
    int channels = 1;
    int bitRate = 20000;  // bit/s
    int complexity = 6;   // 0 (cheapest) to 10
    bool variableBitRate = true;
    bool inBandFec = true;  // each packet also carries a coarse copy of the one before
    int expectedLossPercent = 10;
};

class VoiceEncoder {
public:
    // nullptr with a warning when the settings are refused.
    static std::unique_ptr<VoiceEncoder> Create(const VoiceEncoderSettings& settings);
    ~VoiceEncoder();
    VoiceEncoder(const VoiceEncoder&) = delete;
    VoiceEncoder& operator=(const VoiceEncoder&) = delete;

    // Encodes one frame (samples per channel × channels, interleaved) into `packet`. Returns the
    // packet's length in bytes, or a negative codec error (a frame of a length the codec does not
    // take, a packet buffer too small).
    int Encode(std::span<const int16_t> frame, std::span<uint8_t> packet);
    int Rate() const { return m_Rate; }
    int Channels() const { return m_Channels; }

private:
    VoiceEncoder() = default;
    OpusEncoder* m_Encoder = nullptr;
    int m_Rate = 0;
    int m_Channels = 0;
};

class VoiceDecoder {
public:
    static std::unique_ptr<VoiceDecoder> Create(int rate, int channels);
    ~VoiceDecoder();
    VoiceDecoder(const VoiceDecoder&) = delete;
    VoiceDecoder& operator=(const VoiceDecoder&) = delete;

    // Decodes one packet into `out` (room for the samples per channel of one frame × channels);
    // an empty packet conceals a lost one of `out`'s length. Returns the samples per channel
    // decoded, or a negative codec error.
    int Decode(std::span<const uint8_t> packet, std::span<int16_t> out);
    // Forgets the history, as for a new speaker.
    void Reset();
    int Rate() const { return m_Rate; }
    int Channels() const { return m_Channels; }

private:
    VoiceDecoder() = default;
    OpusDecoder* m_Decoder = nullptr;
    int m_Rate = 0;
    int m_Channels = 0;
};

// The codec's words for an error code.
std::string VoiceCodecError(int code);

}  // namespace eng
