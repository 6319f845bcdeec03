#include <string>

#include "engine/gui/GuiWidgets.h"
#include "game/accounts/AccountService.h"
#include "game/config/GameConfig.h"
#include "game/ui/DesktopHud.h"
#include "game/ui/DesktopHudText.h"
#include "game/ui/ShopBoard.h"

namespace qm {

void DesktopHud::ShopGui(AccountService& acc, const ProfileDto& p) {
    const std::optional<WeaponCatalog>& catalog = GameConfig::Instance().catalog;
    if (!catalog) return;
    eng::gui::Label("Loadout: " + catalog->NameOf(p.primary) + " + " + catalog->NameOf(p.secondary));
    int row = 0;
    for (const CatalogEntry& entry : catalog->entries) {
        const bool owned = acc.Owns(entry.id);
        // The shop's own price: a weapon it does not list shows -1 and cannot be bought.
        const int32_t price = acc.PriceOf(entry.id);
        eng::gui::Label(DesktopHudText::ShopLabel(entry.displayName, owned, price), DesktopHud::k_ShopLabelWidth);
        eng::gui::BeginDisabled(acc.Busy());
        if (owned) {
            eng::gui::SameRow();
            if (entry.kind == ItemKind::Shield) {
                // A shield is never a primary; its row keeps the column free so the buttons line up.
                eng::gui::Gap(DesktopHud::k_PrimaryWidth);
            } else if (eng::gui::Button("Primary", DesktopHud::k_PrimaryWidth, row)) {
                ShopBoard::EquipPrimary(acc, p, entry.id);
            }
            eng::gui::SameRow();
            // The same swap as the shop board: the current primary as secondary trades places
            // with the old secondary.
            if (eng::gui::Button("Secondary", DesktopHud::k_SecondaryWidth, row)) {
                ShopBoard::EquipSecondary(acc, p, entry.id);
            }
        } else {
            eng::gui::SameRow();
            eng::gui::BeginDisabled(acc.Busy() || price < 0 || p.coins < price);
            if (eng::gui::Button("Buy", DesktopHud::k_BuyWidth, row)) acc.Buy(entry.id);
            eng::gui::EndDisabled();
        }
        eng::gui::EndDisabled();
        ++row;
    }
}

}  // namespace qm
