#pragma once
// The layer's wire messages and how they share packets. A packet is a run of messages, each a kind
// byte, a 16-bit length and that many bytes; a length that runs past the packet ends the packet,
// a body that does not read whole is dropped on its own.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/replication/NetTypes.h"

namespace eng {

enum class MessageKind : uint8_t {
    Hello = 1,  // client: the connection payload, its first and only message before approval
    Welcome,    // server: the client's id and the server's clock
    Goodbye,    // server: why the link is about to close
    Spawn,      // server: object id, template, pose, owner, every variable
    Despawn,    // server: object id
    Owner,      // server: object id, new owner
    Variables,  // either way: object id, then changed variables as (component, variable, value)
    Call,       // either way: object id, component, call, arguments
    Clock,      // server: its clock, for the client's estimate
};

constexpr size_t k_MessageHeaderBytes = 3;
constexpr size_t k_MaxTemplateNameBytes = 255;  // a spawn names its template in at most this

// Gathers one peer's messages of one delivery into packets no larger than a limit; a message too
// large for the limit travels alone.
class Outbox {
public:
    explicit Outbox(size_t packetLimit) : m_Limit(packetLimit) {}

    // False (nothing added) for a message above k_MaxMessageBytes.
    bool Add(MessageKind kind, std::span<const uint8_t> body);
    bool Empty() const { return m_Packets.empty(); }
    std::vector<std::vector<uint8_t>> Take();

private:
    size_t m_Limit;
    std::vector<std::vector<uint8_t>> m_Packets;
};

struct MessageView {
    MessageKind kind;
    std::span<const uint8_t> body;
};

// Splits a packet. A broken frame ends the split; `intact` tells whether the whole packet framed.
struct SplitPacket {
    std::vector<MessageView> messages;
    bool intact = true;
};
SplitPacket SplitMessages(std::span<const uint8_t> packet);

}  // namespace eng
