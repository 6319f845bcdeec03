#pragma once
// The names the server's combat log lines and the account service use for the body's and the
// weapons' enumerations: the enumerators' own spellings, "Unknown" for a byte that is none of them.
//
// Sources: CombatNames.cpp.

#include <string_view>

#include "game/core/Enums.h"

namespace qm {

struct CombatNames {
    static std::string_view Of(Bone bone);
    static std::string_view Of(RegionType region);
    static std::string_view Of(ImpactType type);
    static std::string_view Of(OrganType organ);
    static std::string_view Of(ItemKind kind);
};

}  // namespace qm
