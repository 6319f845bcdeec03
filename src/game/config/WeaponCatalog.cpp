/*
 * Finds items by scanning the entries in order, and checks loadouts without consulting them.
 */
#include "game/config/WeaponCatalog.h"

namespace qm {

bool WeaponCatalog::TryGet(std::string_view id, CatalogEntry& entry) const {
    for (const CatalogEntry& candidate : entries) {
        if (candidate.id == id) {
            entry = candidate;
            return true;
        }
    }
    // A miss also overwrites the caller's entry, so no earlier result lingers.
    entry = CatalogEntry{};
    return false;
}

std::string WeaponCatalog::NameOf(std::string_view id) const {
    for (const CatalogEntry& candidate : entries) {
        if (candidate.id == id) return candidate.displayName;
    }
    return std::string(id);
}

bool WeaponCatalog::LoadoutAllowed(std::string_view primaryId, ItemKind primaryKind, std::string_view secondaryId,
                                   ItemKind /*secondaryKind*/, bool hasSecondary) {
    if (primaryId.empty() || primaryKind == ItemKind::Shield) return false;
    if (!hasSecondary) return true;
    // Ids alone decide here: sword with shield passes, two items of one id fail.
    return secondaryId != primaryId;
}

}  // namespace qm
