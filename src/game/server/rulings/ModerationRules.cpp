/*
 * Maps a verdict to its note text, points and kick reason, and works out the player count for join
 * and leave notes, all without state.
 */
#include "game/server/rulings/ModerationRules.h"

#include <algorithm>

#include <fmt/format.h>

namespace qm {

std::string ModerationRules::VerdictText(const CheatVerdict& verdict, std::string_view summary) {
    return fmt::format("{0}: {1} [score {2:.1f}; refused so far: {3}]", CheatMonitor::KindName(verdict.kind),
                       verdict.detail, verdict.score, summary);
}

int ModerationRules::Points(CheatKind kind, bool kick) {
    if (!kick) return k_FlagPoints;
    return kind == CheatKind::Malformed ? k_MalformedKickPoints : k_KickPoints;
}

// Every kind other than Flood, Malformed included, gets the movement text.
const char* ModerationRules::KickReason(CheatKind kind) {
    return kind == CheatKind::Flood ? k_FloodReason : k_MovementReason;
}

int32_t ModerationRules::NotePlayers(int32_t connectedOthers, bool leaving) {
    // A leave with 0 others would give -1, hence the floor.
    return std::max<int32_t>(0, leaving ? connectedOthers - 1 : connectedOthers);
}

}  // namespace qm
