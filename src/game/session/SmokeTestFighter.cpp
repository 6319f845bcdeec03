// The fighter's watch over its part of the self-test: it says when it is in the room, and fails
// when the room goes away while it fights.

#include "engine/replication/NetSession.h"
#include "game/player/NetworkPlayer.h"
#include "game/session/GameNetwork.h"
#include "game/session/SmokeTest.h"

namespace qm {

void SmokeTest::FighterStages() {
    const GameNetwork* network = GameNetwork::Instance();
    const eng::NetSession* session = network ? network->Session() : nullptr;
    const bool connected = session && session->IsConnectedClient();
    switch (m_Stage) {
        case 0:
            if (connected && NetworkPlayer::Local()) Next("in the room, fighting the nearest player");
            return;
        default:
            if (!connected) Finish(false, "the room went away during the fight");
            return;
    }
}

}  // namespace qm
