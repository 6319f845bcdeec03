// The server's judgement of a joining client: protocol, password, room, then the account's
// admission. Every request is decided at once.

#include <fmt/format.h>

#include "engine/net/Crypto.h"
#include "engine/system/Log.h"
#include "game/accounts/JoinTicket.h"
#include "game/accounts/ServerAccounts.h"
#include "game/config/GameConfig.h"
#include "game/session/ConnectionPayload.h"
#include "game/session/GameNetwork.h"

namespace qm {

bool GameNetwork::PasswordMatches(std::string_view received) const {
    // Digests of equal length, compared byte by byte whatever the outcome: neither the time taken
    // nor its length tells a guesser how close the guess came.
    const eng::Digest256 expected = eng::Sha256(m_ServerPassword);
    const eng::Digest256 given = eng::Sha256(received);
    return eng::FixedTimeEquals(expected, given);
}

void GameNetwork::Approve(const eng::ConnectionRequest& request, eng::ConnectionResponse& response) {
    const ConnectionFields fields = ReadConnectionPayload(request.payload);
    const eng::NetSession* session = Session();
    const int count = session ? session->ConnectedCount() : 0;
    const std::string_view protocol = GameConfig::Instance().net.Protocol();
    const bool ownClient = request.clientId == eng::k_ServerClientId;
    response.approved = false;
    response.reason.clear();

    if (fields.protocol != protocol) {
        const std::string_view echoed = std::string_view(fields.protocol).substr(0, k_MaxEchoedProtocolBytes);
        response.reason = fmt::format("Version mismatch (server {}, client {})", protocol, echoed);
        return;
    }
    if (!m_ServerPassword.empty() && !ownClient && !PasswordMatches(fields.password)) {
        response.reason = "Wrong password";
        return;
    }
    if (count >= m_MaxPlayers) {
        response.reason = "Arena full";
        return;
    }
    if (ownClient) {
        response.approved = true;
        return;
    }
    const std::optional<std::string> refusal =
        ServerAccounts::Admit(request.clientId, fields.ticket, JoinTicket::UnixNow());
    if (!refusal) {
        response.approved = true;
        return;
    }
    response.reason = *refusal;
    eng::LogInfo("[Quillmarch] Refused client {}: {}", request.clientId, *refusal);
}

}  // namespace qm
