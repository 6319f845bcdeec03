// Messages from a client into a live room: the first scene served as a dedicated room, with its
// training dummy and this link's own player spawned, and the link sending one packet an input
// (the first byte picks the channel, the rest is the packet as the link carries it). Whatever the
// packet holds, the room goes on serving, answers the ping sent behind it, and every player it
// keeps stands somewhere finite.

#include <cstddef>
#include <cstdint>

#include "engine/math/Vector.h"
#include "engine/scene/Transform.h"
#include "game/player/NetworkPlayer.h"
#include "support/FuzzCheck.h"
#include "support/LiveRoom.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace qm::fuzz;
    static LiveRoom& room = LiveRoom::Get();
    static RogueClient rogue(room);
    if (size == 0) return 0;
    QM_FUZZ_CHECK(rogue.Ready());
    const uint8_t channel = (data[0] & 1) != 0 ? eng::k_UnreliableChannel : eng::k_ReliableChannel;
    rogue.Deliver(channel, {data + 1, size - 1});
    QM_FUZZ_CHECK(room.Session().IsServer());
    for (qm::NetworkPlayer* player : qm::NetworkPlayer::All()) {
        QM_FUZZ_CHECK(eng::IsFinite(player->GetTransform().Position()));
    }
    return 0;
}
