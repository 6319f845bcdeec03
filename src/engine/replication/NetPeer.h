#pragma once
// What a session keeps about one link: its serial, the client it became once approved, and the
// messages waiting for the end of the frame.

#include <cstdint>

#include "engine/replication/NetMessages.h"
#include "engine/replication/NetTypes.h"

namespace eng {

struct PeerRecord {
    uint32_t link = 0;
    ClientId client = k_ServerClientId;  // meaningful once approved
    bool approved = false;
    bool closing = false;  // refused, kicked or leaving: nothing more is read from it
    double linkedAt = 0;   // s on the real clock
    Outbox reliable{k_MaxPacketBytes};
    Outbox unreliable{k_UnreliableDatagramBytes};
};

}  // namespace eng
