#pragma once
// Short English phrases naming what killed a player ("a punctured heart", "blood loss"). The death
// screen, the server's kill log, the kill reports and the smoke test all read the same phrase.

#include <string>
#include <string_view>

#include "game/core/Enums.h"
#include "game/net/records/PlayerLifeState.h"

namespace qm {

class WoundText {
public:
    // The spelling is what players have always seen, and the smoke test looks for it.
    static constexpr std::string_view DeathPrefix = "Your dead, killed by ";

    static std::string Describe(const FatalWound& wound);
    static std::string DeathLine(const FatalWound& wound);

private:
    static std::string_view Part(int region);
    static std::string Projectile(const FatalWound& wound, int region, int organ);
    static std::string_view Organ(int organ, int region, bool flat);
    static std::string General(const FatalWound& wound, int region, bool flat, bool thrust);
};

}  // namespace qm
