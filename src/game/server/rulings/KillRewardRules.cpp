/*
 * Tests the facts of a death against a fixed chain of refusals and builds the key that identifies
 * the kill.
 */
#include "game/server/rulings/KillRewardRules.h"

#include <fmt/format.h>

namespace qm {

// The first match wins, so the order decides which reason is given: a bot that kills itself reads
// as a self-kill.
bool KillRewardRules::Eligible(const KillContext& context, std::string& reason) {
    const char* refusal = nullptr;
    if (!context.hasKiller) {
        refusal = k_NoKiller;
    } else if (context.alreadyRewarded) {
        refusal = k_AlreadyRewarded;
    } else if (context.killerObjectId == context.victimObjectId) {
        refusal = k_SelfKill;
    } else if (context.killerIsBot) {
        refusal = k_KillerBot;
    } else if (context.victimIsBot) {
        refusal = k_VictimBot;
    } else if (!context.killerVerified || !context.victimVerified) {
        refusal = k_NotSignedIn;
    } else if (context.killerAccount.empty() || context.killerAccount == context.victimAccount) {
        refusal = k_SameAccount;
    } else if (context.sinceLastWound > context.creditWindow) {
        // A wound exactly as old as the window still counts; the default age, the largest float,
        // fails any smaller window.
        refusal = k_TooLongAgo;
    }
    if (refusal == nullptr) {
        reason.clear();
        return true;
    }
    reason = refusal;
    return false;
}

std::string KillId(const std::string& session, uint64_t victimObjectId, uint16_t lifeId) {
    return fmt::format("{0}:{1}:{2}", session, victimObjectId, lifeId);
}

}  // namespace qm
