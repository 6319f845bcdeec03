/*
 * Packs messages into shared packets and splits received packets back into views, with the same
 * three-byte header both ways.
 */
#include "engine/replication/NetMessages.h"

#include <cstring>
#include <utility>

namespace eng {

bool Outbox::Add(MessageKind kind, std::span<const uint8_t> body) {
    if (body.size() > k_MaxMessageBytes) return false;
    const size_t size = k_MessageHeaderBytes + body.size();
    // A message that exactly fills the packet still fits: at a limit of 100, a 60-byte packet
    // takes a 37-byte body plus its header.
    if (m_Packets.empty() || m_Packets.back().size() + size > m_Limit) m_Packets.emplace_back();
    std::vector<uint8_t>& packet = m_Packets.back();
    const auto length = static_cast<uint16_t>(body.size());
    packet.push_back(static_cast<uint8_t>(kind));
    // Low byte first: a length of 300 goes out as 0x2C, 0x01.
    packet.push_back(static_cast<uint8_t>(length & 0xFF));
    packet.push_back(static_cast<uint8_t>(length >> 8));
    packet.insert(packet.end(), body.begin(), body.end());
    return true;
}

std::vector<std::vector<uint8_t>> Outbox::Take() { return std::exchange(m_Packets, {}); }

SplitPacket SplitMessages(std::span<const uint8_t> packet) {
    SplitPacket split;
    size_t at = 0;
    while (at < packet.size()) {
        if (packet.size() - at < k_MessageHeaderBytes) {
            split.intact = false;
            break;
        }
        const auto kind = static_cast<MessageKind>(packet[at]);
        const size_t length = static_cast<size_t>(packet[at + 1]) | (static_cast<size_t>(packet[at + 2]) << 8);
        at += k_MessageHeaderBytes;
        if (length > packet.size() - at) {
            split.intact = false;
            break;
        }
        // The view points into the caller's packet, which must outlive it; views framed before a
        // break stay in the result.
        split.messages.push_back({kind, packet.subspan(at, length)});
        at += length;
    }
    return split;
}

}  // namespace eng
