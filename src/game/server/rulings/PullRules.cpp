// The rules of pulling a weapon out of one's own body, in the order they are tested.

#include "game/server/rulings/PullRules.h"

#include <fmt/format.h>

namespace qm {

std::optional<std::string> PullRules::Allowed(bool hasVictim, bool stuckInVictim, bool victimAlive, bool handUsable,
                                              bool ownWeapon, bool alreadyPulled, bool meleeWeapon, float handDistance,
                                              float reach) {
    if (!hasVictim) return std::string("no such player");
    if (ownWeapon) return std::string("your own weapon (just grab it)");
    if (!meleeWeapon) return std::string("not a blade");
    if (alreadyPulled) return std::string("already being pulled out");
    if (!victimAlive) return std::string("dead");
    if (!stuckInVictim) return std::string("it is not stuck in you");
    if (!handUsable) return std::string("that hand is gone");
    // Written so that a distance that is not a number fails too.
    if (!(handDistance <= reach)) return fmt::format("hand not on the weapon ({:.2f} m)", handDistance);
    return std::nullopt;
}

}  // namespace qm
