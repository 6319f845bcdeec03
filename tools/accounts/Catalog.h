#pragma once
// What the shop sells. Prices are in coins; a kill earns `k_KillReward`, so the axe is two kills
// away and the crossbow eight.

#include <array>
#include <cstdint>
#include <string_view>

namespace qm::accounts {

struct CatalogItem {
    std::string_view id;
    std::string_view name;
    int32_t price = 0;      // coins
    bool starter = false;   // every new account owns it
    std::string_view slot;  // "primary", "secondary" or "either"
    bool shield = false;    // shields go only in the secondary slot
};

constexpr int32_t k_KillReward = 20;  // coins per rewarded kill

inline constexpr std::array<CatalogItem, 7> k_Catalog{{
    {"sword", "Longsword", 0, true, "either", false},
    {"shield", "Round Shield", 0, true, "secondary", true},
    {"axe", "Bearded Axe", 40, false, "either", false},
    {"mace", "Flanged Mace", 60, false, "either", false},
    {"spear", "Spear", 80, false, "either", false},
    {"bow", "Hunting Bow", 120, false, "either", false},
    {"crossbow", "Crossbow", 160, false, "either", false},
}};

inline constexpr std::string_view k_StarterPrimary = "sword";
inline constexpr std::string_view k_StarterSecondary = "shield";

inline const CatalogItem* FindCatalogItem(std::string_view id) {
    for (const CatalogItem& item : k_Catalog) {
        if (item.id == id) return &item;
    }
    return nullptr;
}

}  // namespace qm::accounts
