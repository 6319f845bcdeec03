#pragma once
// Whether a victim may pull a weapon out of their own body. The server's combat authority gathers
// the facts (who asks, where the blade is lodged, where the pulling hand is) and lends the weapon
// when these rules allow it; a refusal names the first rule that failed, for the log.
//
// Sources: PullRules.cpp.

#include <optional>
#include <string>

namespace qm {

struct PullRules {
    // Every flag as the server found it; distances in metres. The distance test is strict: a hand
    // exactly at `reach` passes. Nothing on success; otherwise the refusal's text.
    static std::optional<std::string> Allowed(bool hasVictim, bool stuckInVictim, bool victimAlive, bool handUsable,
                                              bool ownWeapon, bool alreadyPulled, bool meleeWeapon, float handDistance,
                                              float reach);
};

}  // namespace qm
