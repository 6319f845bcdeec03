#pragma once
// What the moderation desk says and posts for a verdict of the refusal scoring, without the scene:
// the note's text, the violation points, the reason a removed player reads, and the spacing of the
// retries of a failed post.
//
// Sources: ModerationRules.cpp.

#include <cstdint>
#include <string>
#include <string_view>

#include "game/server/validation/CheatMonitor.h"

namespace qm {

// The answer to a player's report of another, one byte on the wire.
enum class ReportOutcome : uint8_t { Sent = 0, TooSoon = 1, NotPossible = 2 };

class ModerationRules {
public:
    static constexpr size_t k_ClipChars = 300;   // characters of a detail or note the service is sent
    static constexpr size_t k_ClipBytes = 1000;  // bytes of such a text that the account service keeps
    static constexpr int k_MaxViolationRetries = 3;
    static constexpr int k_MalformedKickPoints = 6;
    static constexpr int k_KickPoints = 4;
    static constexpr int k_FlagPoints = 1;

    static constexpr const char* k_FloodReason = "Removed by the server: your game sent far more data than it should.";
    static constexpr const char* k_MovementReason =
        "Removed by the server: your movement data kept being impossible. If your tracking was failing, fix it and "
        "rejoin.";
    static constexpr const char* k_BannedReason =
        "Removed by the server: this account has been banned from rooms for repeated impossible movement data.";

    // "{kind}: {detail} [score {score:F1}; refused so far: {summary}]".
    static std::string VerdictText(const CheatVerdict& verdict, std::string_view summary);
    // 6 for a Malformed kick, 4 for any other kick, 1 for a flag.
    static int Points(CheatKind kind, bool kick);
    // What a kicked player reads.
    static const char* KickReason(CheatKind kind);
    // s of real time before retry number attempt + 1: 2, 4, 8.
    static double RetryDelay(int attempt) { return static_cast<double>(2 << attempt); }
    // Players a join or leave note counts: the connected clients other than 0, one fewer for a
    // leave (the leaving client is still connected then), never below 0.
    static int32_t NotePlayers(int32_t connectedOthers, bool leaving);
};

}  // namespace qm
