#include "game/net/clock/NetClockComponent.h"

#include <optional>

#include "engine/replication/NetSession.h"
#include "game/net/NetClock.h"

namespace qm {

void NetClockComponent::OnFrame() {
    const eng::NetSession* session = eng::NetSession::Current();
    std::optional<double> serverTime;
    // A client has a reading of the server's clock only once the server has let it in.
    if (session && (session->IsServer() || session->IsConnectedClient())) serverTime = session->ServerTime();
    NetClock::Sync(serverTime);
}

}  // namespace qm
