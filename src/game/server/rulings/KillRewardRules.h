#pragma once
// Whether a death earns its killer coins, decided from the facts of the death alone. The server's
// kill rewards gather the facts, ask, and post the kill to the account service only when the answer
// is yes; the service then decides the amount.
//
// Sources: KillRewardRules.cpp.

#include <cstdint>
#include <limits>
#include <string>

namespace qm {

struct KillContext {
    bool hasKiller = false;
    uint64_t killerObjectId = 0;
    uint64_t victimObjectId = 0;
    bool killerIsBot = false;
    bool victimIsBot = false;
    bool killerVerified = false;
    bool victimVerified = false;
    std::string killerAccount;  // empty for none
    std::string victimAccount;
    float sinceLastWound = std::numeric_limits<float>::max();  // s of game time
    float creditWindow = 0.0f;                                 // s
    bool alreadyRewarded = false;
};

class KillRewardRules {
public:
    static constexpr const char* k_NoKiller = "no killer (died without an opponent's wound)";
    static constexpr const char* k_AlreadyRewarded = "this death was already rewarded";
    static constexpr const char* k_SelfKill = "self-kill";
    static constexpr const char* k_KillerBot = "killed by a training dummy";
    static constexpr const char* k_VictimBot = "training dummies give no coins";
    static constexpr const char* k_NotSignedIn = "both players must be signed in";
    static constexpr const char* k_SameAccount = "same account";
    static constexpr const char* k_TooLongAgo = "last wound too long ago";

    // True when the death is rewarded; otherwise false with the first rule's reason in `reason`
    // (cleared on true).
    static bool Eligible(const KillContext& context, std::string& reason);
};

// Posting a kill: a failed post (no answer, or a 5xx) is tried again after 1, 2, 4, 8 and 16 s.
namespace kill_posts {
inline constexpr int k_MaxRetries = 5;
inline constexpr int k_SessionChars = 12;  // hex digits of the session part of a kill id
// s of real time before retry number attempt + 1.
constexpr double RetryDelay(int attempt) { return static_cast<double>(1 << attempt); }
}  // namespace kill_posts

// "{session}:{victim object id}:{life id}", unique for one death of one server run.
std::string KillId(const std::string& session, uint64_t victimObjectId, uint16_t lifeId);

}  // namespace qm
