#pragma once
// The words every part of the replication layer shares: who a peer is, what an object is called on
// the wire, who may write a variable, where a remote call goes and how it travels.

#include <cstddef>
#include <cstdint>

namespace eng {

// A peer of the session as the server numbers it. The server (or the host's own client) is 0; the
// server hands every other client the next number, and a number is never given out twice.
using ClientId = uint64_t;
constexpr ClientId k_ServerClientId = 0;

// A spawned object's id, the same on every peer. 0 names no object.
using NetObjectId = uint64_t;
constexpr NetObjectId k_FirstObjectId = 1;
constexpr NetObjectId k_ObjectIdLimit = NetObjectId{1} << 30;  // ids stay below this, so a low 32-bit id is safe

// Who may change a network variable. Everyone may read every variable.
enum class NetWrite : uint8_t {
    Server,  // the server alone
    Owner,   // the owning peer alone (the server when the server owns the object)
};

// Where a remote call goes.
enum class CallTarget : uint8_t {
    Server,            // to the server, from the owner only (judged when the call arrives)
    ServerFromAnyone,  // to the server, from any client
    Owner,             // from the server to the owning client
    Everyone,          // from the server to every client, the host's own client included
    NotOwner,          // from the server to every client but the owner
    List,              // from the server to the clients named with the call
};

// True for the targets that only the server may call.
constexpr bool IsClientTarget(CallTarget target) {
    return target != CallTarget::Server && target != CallTarget::ServerFromAnyone;
}

// How a message travels. Reliable messages arrive once and in order with spawns, despawns,
// ownership and variable changes; unreliable ones may be lost, but a stale one never overtakes a
// newer one.
enum class Delivery : uint8_t { Reliable, Unreliable };

// The life of a session. Each start moves it out of Offline; Shutdown passes through ShuttingDown
// while the goodbyes leave, then back to Offline, from where it can start again.
enum class NetState : uint8_t {
    Offline,
    Listening,     // a server or host accepting clients
    Connecting,    // a client waiting for the server's answer
    Connected,     // a client approved by the server
    ShuttingDown,  // goodbyes are leaving; nothing new is accepted
};

// Bounds that hold at both ends of every link; a peer that sends more is refused, never trusted.
constexpr size_t k_MaxPayloadBytes = 8192;          // bytes of connection payload that approval reads
constexpr size_t k_MaxMessageBytes = 60 * 1024;     // bytes of one message (its length is 16-bit)
constexpr size_t k_MaxPacketBytes = 64 * 1024;      // bytes of one packet, several messages together
constexpr size_t k_MaxWaitingBytes = 1024 * 1024;   // bytes a peer may hold in unfinished packets
constexpr size_t k_UnreliableDatagramBytes = 1200;  // unreliable messages are packed up to this, under the MTU
constexpr size_t k_MaxTextBytes = 4096;             // bytes of one text argument or variable

}  // namespace eng
