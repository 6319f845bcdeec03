#pragma once
// What a session refused or dropped, counted so that tests and the server's log can tell a hostile
// or broken peer from a quiet one.

#include <cstdint>

namespace eng {

struct NetStats {
    uint64_t messagesSent = 0;
    uint64_t messagesReceived = 0;
    uint64_t packetsSent = 0;            // datagrams handed to the link, several messages each
    uint64_t variableUpdatesSent = 0;    // messages carrying variable changes
    uint64_t droppedMalformed = 0;       // ran short, went on past their end, or of an unknown kind
    uint64_t droppedUnknownObject = 0;   // named an object, component or call this peer does not have
    uint64_t droppedNotAllowed = 0;      // a call or write the sender may not make
    uint64_t droppedBeforeApproval = 0;  // anything but the payload from a link not yet approved
    uint64_t refusedConnections = 0;     // refused by approval, or silent until the approval timeout
    uint64_t refusedLocally = 0;         // calls and writes this peer refused to send
    uint64_t droppedOversize = 0;        // messages too large to send
    // What the traffic weighs: the bytes of the records the game sent (a call's arguments, the
    // body of every other message) against the UDP payload that carried them, framing,
    // acknowledgements and keep-alives included, and the UDP payload that arrived. The UDP figures
    // are the present link's.
    uint64_t recordBytesSent = 0;
    uint64_t wireBytesSent = 0;
    uint64_t wireBytesReceived = 0;
};

}  // namespace eng
