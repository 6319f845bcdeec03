// The kill post: signed, tried again while the service cannot answer, and the killer told of coins.

#include <fmt/format.h>

#include "engine/system/Log.h"
#include "game/accounts/BackendEndpoint.h"
#include "game/config/GameConfig.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/ServerProgression.h"

namespace qm {

const ServerBackend& ServerProgression::Backend() {
    // Built once and kept, so the reference held by a waiting Report stays valid while this
    // component lives.
    if (!m_Backend) m_Backend = MakeServerBackend(GameConfig::Instance().net);
    return *m_Backend;
}

// The killer travels as a Ref because the object may be destroyed while the post or a retry delay
// is pending. The request is passed on unchanged with each retry, so the kill id stays the same
// and identifies one death across repeated posts.
eng::Routine ServerProgression::Report(KillRequest request, eng::Ref<NetworkPlayer> killer, std::string woundText,
                                       int attempt) {
    const ServerBackend& backend = Backend();
    if (!backend.key) {
        // The kill id is already marked as rewarded, so this kill isn't tried again later; the
        // result text is the visible sign of the missing key.
        m_LastResult = k_NoKeyResult;
        eng::LogWarning("[Quillmarch] " + m_LastResult);
        co_return;
    }
    BackendResponse response;
    co_await backend.client.Send("POST", k_KillPath, RecordToJson(request), BackendClient::Into(response),
                                 *backend.key);

    if (response.ServiceFailed()) {
        // The first call has attempt 0, so the last retry runs with attempt equal to k_MaxRetries
        // and then gives up. If the limit were 2, attempts 0, 1 and 2 would post, three times in
        // all.
        if (attempt < kill_posts::k_MaxRetries) {
            co_await eng::RealSeconds(kill_posts::RetryDelay(attempt));
            co_await Report(std::move(request), killer, std::move(woundText), attempt + 1);
            co_return;
        }
        eng::LogWarning("[Quillmarch] kill " + request.killId + " could not be reported: " + response.ErrorText());
        // Giving up changes neither counter nor the last result: the service made no decision, so
        // this is not a refusal.
        co_return;
    }
    const std::optional<KillResponse> answer =
        response.Ok() ? BackendClient::Parse<KillResponse>(response.body) : std::nullopt;
    if (!answer) {
        ++m_Refused;
        m_LastResult = "backend refused kill " + request.killId + ": " + response.UnusableText();
        eng::LogWarning("[Quillmarch] " + m_LastResult);
        co_return;
    }
    // A valid answer that grants nothing counts as refused, but is logged as information rather
    // than as a warning.
    if (!answer->granted) {
        ++m_Refused;
        m_LastResult = "backend granted nothing for " + request.killId + ": " + answer->reason;
        eng::LogInfo("[Quillmarch] " + m_LastResult);
        co_return;
    }
    ++m_Awarded;
    m_LastResult = fmt::format("+{0} coins to {1} (balance {2})", answer->amount, request.killer, answer->coins);
    eng::LogInfo("[Quillmarch] REWARD " + m_LastResult + " for " + woundText);
    // The coins are already granted by the service, so a killer who has left or despawned only
    // misses the message, and the award still counts.
    NetworkPlayer* player = killer.Get();
    if (player && player->IsSpawned()) player->CoinsAwardedRpc(answer->amount, answer->coins);
}

}  // namespace qm
