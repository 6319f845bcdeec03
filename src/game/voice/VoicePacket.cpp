#include "game/voice/VoicePacket.h"

#include <algorithm>
#include <array>

namespace qm {
namespace {

constexpr int k_AnyRate = 48000;  // Hz, for a device that takes any rate
// The rates the codec takes, best first.
constexpr std::array<int, 5> k_CodecRates{48000, 24000, 16000, 12000, 8000};
// A packet this many sequence numbers ahead of the last is taken for an old one that wrapped.
constexpr int k_MaxSequenceJump = 1001;
constexpr int k_FramesPerPacket = 2;
constexpr int k_MostLostPackets = 3;  // a longer gap is concealed as this one

}  // namespace

std::vector<uint8_t> BuildVoicePacket(std::span<const std::vector<uint8_t>> frames) {
    std::vector<uint8_t> packet;
    packet.push_back(static_cast<uint8_t>(frames.size()));
    for (const std::vector<uint8_t>& frame : frames) {
        packet.push_back(static_cast<uint8_t>(frame.size()));
        packet.insert(packet.end(), frame.begin(), frame.end());
    }
    return packet;
}

std::vector<std::span<const uint8_t>> VoicePacketFrames(std::span<const uint8_t> packet) {
    std::vector<std::span<const uint8_t>> frames;
    if (packet.empty()) return frames;
    const int count = packet[0];
    size_t at = 1;
    for (int i = 0; i < count && at < packet.size(); ++i) {
        const size_t length = packet[at];
        if (length == 0 || at + 1 + length > packet.size()) break;
        frames.push_back(packet.subspan(at + 1, length));
        at += 1 + length;
    }
    return frames;
}

std::optional<int> PickVoiceRate(eng::MicrophoneCaps caps) {
    if (caps.minRate == 0 && caps.maxRate == 0) return k_AnyRate;
    for (const int rate : k_CodecRates) {
        if (rate >= caps.minRate && rate <= caps.maxRate) return rate;
    }
    return std::nullopt;
}

VoiceSequenceStep StepVoiceSequence(int32_t last, uint16_t seq) {
    if (last < 0) return {true, 0};
    if (seq == static_cast<uint16_t>(last)) return {};
    const int gap = static_cast<uint16_t>(seq - static_cast<uint16_t>(last));
    if (gap > k_MaxSequenceJump) return {};
    return {true, std::min(gap, k_MostLostPackets) * k_FramesPerPacket - k_FramesPerPacket};
}

}  // namespace qm
