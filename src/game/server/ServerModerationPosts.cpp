// The desk's posts to the account service: violations (retried while the service cannot answer),
// player reports and join and leave notes (once each).

#include <fmt/format.h>

#include "engine/replication/NetSession.h"
#include "engine/system/Log.h"
#include "game/accounts/ServerAccounts.h"
#include "game/core/TextClip.h"
#include "game/server/ServerModeration.h"

namespace qm {

// The strings are taken by value because the routine outlives the call that started it. A failed
// post is repeated by awaiting a new Violation with attempt + 1. Starting from attempt 0, that
// allows at most k_MaxViolationRetries + 1 posts.
eng::Routine ServerModeration::Violation(std::string account, std::string kind, std::string detail, int points,
                                         bool kicked, int attempt) {
    const ServerBackend& backend = Backend();
    // Without a key nothing is posted, and so no ban answer can arrive; a kick decided in Act
    // still goes ahead.
    if (!backend.key) co_return;
    ViolationRequest request;
    request.account = account;
    request.shard = Shard();
    request.kind = kind;
    request.detail = ClipText(detail, ModerationRules::k_ClipChars, ModerationRules::k_ClipBytes);
    request.points = points;
    request.kicked = kicked;
    BackendResponse response;
    co_await backend.client.Send("POST", k_ViolationPath, RecordToJson(request), BackendClient::Into(response),
                                 *backend.key);

    if (response.ServiceFailed() && attempt < ModerationRules::k_MaxViolationRetries) {
        co_await eng::RealSeconds(ModerationRules::RetryDelay(attempt));
        // The strings may be moved because this routine returns straight afterwards and doesn't
        // read them again.
        co_await Violation(std::move(account), std::move(kind), std::move(detail), points, kicked, attempt + 1);
        co_return;
    }
    // An unparsable body and a response that isn't Ok both end up as no answer, so one warning
    // covers them and the case where the retries ran out.
    const std::optional<ViolationResponse> answer =
        response.Ok() ? BackendClient::Parse<ViolationResponse>(response.body) : std::nullopt;
    if (!answer) {
        eng::LogWarning("[Quillmarch] violation for " + account + " not recorded: " + response.UnusableText());
        co_return;
    }
    if (!answer->banned) co_return;
    eng::LogWarning("[Quillmarch] ANTICHEAT account {0} is now banned by the account server ({1} points in 24 h)",
                    account, answer->points24h);
    // The session is looked up again because time passed during the post: the server may have
    // stopped since the verdict.
    const eng::NetSession* session = eng::NetSession::Current();
    if (!session || !session->IsServer()) co_return;
    // The search goes by account rather than by the original client id, so it finds the player
    // under whichever client now holds the account, and nothing happens if they have left. A
    // client already marked as kicked isn't counted again.
    const std::optional<uint64_t> banned = ServerAccounts::TryFindClient(account);
    if (!banned || m_Kicked.count(*banned) != 0) co_return;
    m_Kicked.insert(*banned);
    ++m_Kicks;
    Remove(*banned, ModerationRules::k_BannedReason);
}

// By now PlayerReport has counted the report and started the cooldown, so a failure here is only
// logged and undoes neither.
eng::Routine ServerModeration::SendReport(ReportRequest request) {
    const ServerBackend& backend = Backend();
    if (!backend.key) co_return;
    BackendResponse response;
    co_await backend.client.Send("POST", k_ReportPath, RecordToJson(request), BackendClient::Into(response),
                                 *backend.key);
    if (!response.Ok()) {
        eng::LogWarning("[Quillmarch] report " + request.reporter + " -> " + request.target +
                        " not recorded: " + response.ErrorText());
    }
}

// The response isn't examined: a lost note leaves no trace and changes no state.
eng::Routine ServerModeration::SendNote(ServerEventRequest request) {
    const ServerBackend& backend = Backend();
    if (!backend.key) co_return;
    BackendResponse response;
    co_await backend.client.Send("POST", k_EventPath, RecordToJson(request), BackendClient::Into(response),
                                 *backend.key);
}

}  // namespace qm
