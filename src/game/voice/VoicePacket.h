#pragma once
// A voice packet on the wire: a count of frames, then each frame as a length byte and one coded
// 20 ms frame. Also the choice of capture rate and how many frames a gap in the packet sequence
// costs. Plain functions, so that they can be checked alone.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "engine/audio/Microphone.h"

namespace qm {

constexpr int k_VoiceMinPacketBytes = 3;    // a count and one frame of one byte
constexpr int k_VoiceMaxPacketBytes = 600;  // bytes
constexpr int k_VoiceMaxFrames = 4;         // frames a packet may carry
constexpr int k_VoiceMaxFrameBytes = 255;   // a frame's length fits its byte

// The packet of these frames (each 1 to 255 bytes).
std::vector<uint8_t> BuildVoicePacket(std::span<const std::vector<uint8_t>> frames);

// The frames of a packet, read from its first length byte on: at most the packet's count, cut at a
// zero length or a frame that would run past the end. The spans point into `packet`.
std::vector<std::span<const uint8_t>> VoicePacketFrames(std::span<const uint8_t> packet);

// The capture rate for a device's rate range (both 0: any rate): the best of the rates the codec
// takes that lies in the range; none when the range holds none of them, so that the device is not
// used as a microphone.
std::optional<int> PickVoiceRate(eng::MicrophoneCaps caps);

// What a packet numbered `seq` means after the one numbered `last`.
struct VoiceSequenceStep {
    bool accept = false;    // false for a repeat or a packet older than the last
    int concealFrames = 0;  // frames lost in between, to be concealed before this packet's
};
// `last` is -1 before the first packet (or after playback stopped).
VoiceSequenceStep StepVoiceSequence(int32_t last, uint16_t seq);

// The packet argument of the upward call: a presence byte, then the bytes when present.
struct VoicePacketArg {
    static constexpr size_t k_MaxWireBytes = 1024;  // over the largest packet, so a long one arrives to be refused

    bool present = false;
    std::vector<uint8_t> bytes;

    template <class Stream>
    void NetworkSerialize(Stream& stream) {
        stream(present);
        if (present) stream.Bytes(bytes, k_MaxWireBytes);
    }
};

}  // namespace qm
