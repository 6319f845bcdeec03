// The room server's and the returning player's stages of the self-test.

#include <fmt/format.h>

#include "engine/replication/NetSession.h"
#include "game/accounts/AccountService.h"
#include "game/server/ServerProgression.h"
#include "game/session/GameNetwork.h"
#include "game/session/SmokeTest.h"

namespace qm {

// Uses no stage numbers: each frame the watch gets the clients connected now, the running total,
// the expected number and the time, and says when the server's part is over.
void SmokeTest::ServerStages() {
    GameNetwork* network = GameNetwork::Instance();
    const eng::NetSession* session = network ? network->Session() : nullptr;
    const int32_t connected = session && session->IsServer() ? session->ConnectedCount() : 0;
    if (!m_Server.Step(connected, m_Connections, m_Expect, Now())) return;
    const ServerProgression* progression = ServerProgression::Instance();
    // The reward counts are reported, not judged; they stay blank without a progression object.
    Finish(true, fmt::format("shard {} served {} connections; rewards granted {}, refused {}",
                             network ? network->ShardId() : 0, m_Connections,
                             progression ? std::to_string(progression->Awarded()) : std::string(),
                             progression ? std::to_string(progression->Refused()) : std::string()));
}

// Polls the account's state instead of stepping through stages. Offline and onboarding fail at
// once, while idle and signing in wait with no limit of their own.
void SmokeTest::ReturningStages() {
    const AccountService* accounts = AccountService::Instance();
    if (!accounts) {
        Finish(false, "no AccountService");
        return;
    }
    switch (accounts->Current()) {
        case AccountService::State::Offline:
            Finish(false, "backend unreachable: " + accounts->Message());
            return;
        case AccountService::State::NeedsOnboarding:
            Finish(false, "a returning player was shown onboarding again");
            return;
        case AccountService::State::Ready:
            break;
        case AccountService::State::Idle:
        case AccountService::State::SigningIn:
            return;
    }
    // Ready alone is not enough: the profile is dereferenced below, and 1.5 s must have passed
    // before the room is judged.
    if (accounts->Busy() || !accounts->Profile() || InStage() < 1.5) return;
    if (!InLobbyRoom()) {
        Finish(false, "returning player not in the lobby room");
        return;
    }
    const ProfileDto& p = *accounts->Profile();
    Finish(true, fmt::format("returning player skipped onboarding: {}, {} coins, {} deaths, loadout {}+{}, in the "
                             "lobby room",
                             p.displayName, p.coins, p.deaths, p.primary, p.secondary));
}

}  // namespace qm
