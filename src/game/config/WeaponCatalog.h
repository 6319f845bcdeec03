#pragma once
// The items that exist, with their prices, and the starter loadout. Scene templates are named by
// the name they are registered under.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/config/SwordDefinition.h"
#include "game/core/Enums.h"

namespace qm {

struct CatalogEntry {
    std::string id;
    std::string displayName;
    ItemKind kind = ItemKind::Sword;
    std::string itemTemplate;                   // scene template of the item
    std::optional<SwordDefinition> definition;  // none: the item uses the root's default sword
    std::string displayModel;                   // scene template shown in the shop
    std::string description;
    int listPrice = 0;  // coins

    template <class V>
    void Visit(V& v) {
        v("id", id);
        v("displayName", displayName);
        v("kind", kind);
        v("itemTemplate", itemTemplate);
        v("definition", definition);
        v("displayModel", displayModel);
        v("description", description);
        v("listPrice", listPrice);
    }
};

struct WeaponCatalog {
    std::vector<CatalogEntry> entries;
    std::string starterPrimary = "sword";
    std::string starterSecondary = "shield";
    std::string arrowTemplate;  // scene template of an arrow
    std::string boltTemplate;   // scene template of a crossbow bolt

    // The first entry with this id (exact, case-sensitive); an empty entry and false when none.
    bool TryGet(std::string_view id, CatalogEntry& entry) const;
    // The entry's display name, or the id itself when the catalog lacks it.
    std::string NameOf(std::string_view id) const;
    // A loadout needs a primary that is not a shield, and a secondary, when there is one, that
    // is another item than the primary.
    static bool LoadoutAllowed(std::string_view primaryId, ItemKind primaryKind, std::string_view secondaryId,
                               ItemKind secondaryKind, bool hasSecondary);

    template <class V>
    void Visit(V& v) {
        v("entries", entries);
        v("starterPrimary", starterPrimary);
        v("starterSecondary", starterSecondary);
        v("arrowTemplate", arrowTemplate);
        v("boltTemplate", boltTemplate);
    }
};

}  // namespace qm
