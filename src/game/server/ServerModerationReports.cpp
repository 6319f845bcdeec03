// One player's report of another, with a cooldown per reporting client.

#include "engine/system/Log.h"
#include "engine/system/Time.h"
#include "game/accounts/ServerAccounts.h"
#include "game/config/GameConfig.h"
#include "game/core/TextClip.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/ServerCombat.h"
#include "game/server/ServerModeration.h"

namespace qm {

// The cooldown is tested before the target, so a client inside it gets TooSoon even for a target
// that can't be reported. Both players need verified accounts, and bots and oneself are refused as
// targets.
ReportOutcome ServerModeration::PlayerReport(NetworkPlayer* reporter, uint64_t targetObjectId) {
    if (!reporter) return ReportOutcome::NotPossible;
    const eng::ClientId client = reporter->OwnerClientId();
    const double now = eng::Time::UnscaledNow();
    const auto last = m_LastReport.find(client);
    // With a cooldown of 30 s and a last report at 100, a try at 120 gives 20 < 30 and is refused,
    // while one at 130 gives 30 < 30, which is false, and passes. A client with no entry passes at
    // once.
    if (last != m_LastReport.end() && now - last->second < GameConfig::Instance().net.reportCooldown) {
        return ReportOutcome::TooSoon;
    }

    NetworkPlayer* target = nullptr;
    for (NetworkPlayer* player : NetworkPlayer::All()) {
        if (player->IsSpawned() && player->NetId() == targetObjectId) {
            target = player;
            break;
        }
    }
    if (!target || target == reporter || target->IsBot.Value()) return ReportOutcome::NotPossible;
    const std::optional<PlayerAccount> reporterAccount = ServerAccounts::TryGet(client);
    const std::optional<PlayerAccount> targetAccount = ServerAccounts::TryGet(target->OwnerClientId());
    if (!reporterAccount || !reporterAccount->verified || !targetAccount || !targetAccount->verified) {
        return ReportOutcome::NotPossible;
    }

    // The cooldown starts only after the checks have passed, so a mistaken target costs the
    // reporter nothing. It starts before the post, so a report the service fails to record still
    // uses it up.
    m_LastReport[client] = now;
    ++m_Reports;
    // The monitor's summary gives the account service this shard's own view of the target; without
    // a combat instance or a monitor the detail says "unknown".
    const CheatMonitor* monitor = ServerCombat::Instance() ? ServerCombat::Instance()->MonitorOf(target) : nullptr;
    const std::string detail = "name \"" + target->Name() +
                               "\"; refused by this shard: " + (monitor ? monitor->Summary() : std::string("unknown"));
    m_LastAction = reporter->Name() + " reported " + target->Name();
    eng::LogInfo("[Quillmarch] REPORT " + reporter->Name() + " (" + reporterAccount->accountId + ") -> " +
                 target->Name() + " (" + targetAccount->accountId + "): " + detail);

    ReportRequest request;
    request.reporter = reporterAccount->accountId;
    request.target = targetAccount->accountId;
    request.shard = Shard();
    request.reason = "player report";
    request.detail = ClipText(detail, ModerationRules::k_ClipChars, ModerationRules::k_ClipBytes);
    StartRoutine(SendReport(std::move(request)));
    // Sent means that the routine was started, not that the service has recorded the report.
    return ReportOutcome::Sent;
}

}  // namespace qm
