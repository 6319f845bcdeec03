/*
 * Sells and equips weapons through the account service and redraws the board from what that
 * service reports. A press only sends a request; no row is changed by the handler, and the next
 * timed Refresh shows the outcome. The equip rules live in the static methods that take a service
 * and a profile, and the shorter overloads find both and pass them on. The catalog supplies names,
 * kinds and fallback prices, and the board still works while it is absent.
 */
#include "game/ui/ShopBoard.h"

#include <fmt/format.h>

#include "engine/scene/GameObject.h"
#include "engine/system/Time.h"
#include "game/accounts/AccountService.h"
#include "game/config/GameConfig.h"
#include "game/ui/TouchButton.h"
#include "game/ui/UiColors.h"
#include "game/ui/WorldText.h"

namespace qm {
namespace {

// Points into the config's own optional, so callers fetch it anew for each use and don't keep it.
const WeaponCatalog* Catalog() {
    const std::optional<WeaponCatalog>& catalog = GameConfig::Instance().catalog;
    return catalog ? &*catalog : nullptr;
}

// Compares first, so the periodic refresh doesn't set an unchanged state again.
void Show(TouchButton* button, bool on) {
    if (button && button->Object().ActiveSelf() != on) button->Object().SetActive(on);
}

}  // namespace

// The sword fallback matters to the equip rules: an unlisted weapon is not taken for a shield, so
// it may go in the first hand.
ItemKind ShopBoard::KindOf(std::string_view id) {
    CatalogEntry entry;
    const WeaponCatalog* catalog = Catalog();
    return catalog && catalog->TryGet(id, entry) ? entry.kind : ItemKind::Sword;
}

void ShopBoard::EquipPrimary(const std::string& id) {
    AccountService* accounts = AccountService::Instance();
    if (!accounts || !accounts->Profile()) return;
    // A copy: the request may replace the profile it was read from.
    const ProfileDto profile = *accounts->Profile();
    EquipPrimary(*accounts, profile, id);
}

void ShopBoard::EquipSecondary(const std::string& id) {
    AccountService* accounts = AccountService::Instance();
    if (!accounts || !accounts->Profile()) return;
    const ProfileDto profile = *accounts->Profile();
    EquipSecondary(*accounts, profile, id);
}

// Both hands are sent together. Carrying A and B, equipping B sends (B, A), while equipping C
// sends (C, B). A shield is refused before any request.
void ShopBoard::EquipPrimary(AccountService& accounts, const ProfileDto& profile, const std::string& id) {
    if (KindOf(id) == ItemKind::Shield) return;
    // Equipping the secondary as primary swaps the two hands.
    const std::string other = profile.secondary == id ? profile.primary : profile.secondary;
    accounts.Equip(id, other);
}

// Carrying A and B, equipping A here sends (B, A), and equipping C sends (A, C).
void ShopBoard::EquipSecondary(AccountService& accounts, const ProfileDto& profile, const std::string& id) {
    if (id == profile.primary) {
        // The old secondary moves to the first hand, which neither nothing nor a shield can take.
        const std::string moved = profile.secondary;
        if (moved.empty() || KindOf(moved) == ItemKind::Shield) return;
        accounts.Equip(moved, id);
        return;
    }
    accounts.Equip(profile.primary, id);
}

// The empty id is tested first, so an empty hand reads "nothing" with or without a catalog.
std::string ShopBoard::Name(const WeaponCatalog* cat, std::string_view id) {
    if (id.empty()) return "nothing";
    if (cat) return cat->NameOf(id);
    return std::string(id);
}

// Rows have to be filled in before this runs, as later ones get no handlers. The handlers capture
// a copy of the id, so they don't depend on the row staying where it is.
void ShopBoard::OnCreate() {
    for (const Row& row : rows) {
        const std::string id = row.weaponId;
        if (TouchButton* b = row.buy.Get()) {
            m_Wiring.push_back(b->Pressed.Subscribe([id] {
                if (AccountService* accounts = AccountService::Instance()) accounts->Buy(id);
            }));
        }
        if (TouchButton* b = row.equipPrimary.Get())
            m_Wiring.push_back(b->Pressed.Subscribe([id] { EquipPrimary(id); }));
        if (TouchButton* b = row.equipSecondary.Get()) {
            m_Wiring.push_back(b->Pressed.Subscribe([id] { EquipSecondary(id); }));
        }
    }
}

void ShopBoard::OnFrame() {
    const double now = eng::Time::UnscaledNow();
    if (now < m_Next) return;
    m_Next = now + k_RefreshInterval;
    Refresh();
}

void ShopBoard::Refresh() {
    const AccountService* accounts = AccountService::Instance();
    const ProfileDto* profile = accounts && accounts->Profile() ? &*accounts->Profile() : nullptr;
    // Blocks all three buttons while there is no ready account or a request is still running.
    const bool locked = !accounts || accounts->Current() != AccountService::State::Ready || accounts->Busy();
    const WeaponCatalog* catalog = Catalog();
    for (const Row& row : rows) {
        CatalogEntry entry;
        const bool listed = catalog && catalog->TryGet(row.weaponId, entry);
        const bool owned = accounts && accounts->Owns(row.weaponId);
        // A negative price means unknown. The account's price comes first and the catalog's list
        // price fills in.
        int32_t price = accounts ? accounts->PriceOf(row.weaponId) : -1;
        if (price < 0 && listed) price = entry.listPrice;
        const bool affordable = profile && profile->coins >= price;
        if (WorldText* line = row.label.Get()) {
            line->SetText(listed ? entry.displayName : row.weaponId, owned ? UiColors::Ink : UiColors::InkSoft);
        }
        if (WorldText* line = row.price.Get()) {
            if (owned) {
                line->SetText("owned", UiColors::InkFaint);
            } else {
                line->SetText(fmt::format("{} coins", price), affordable ? UiColors::Ink : UiColors::Rubric);
            }
        }
        if (TouchButton* b = row.buy.Get()) {
            Show(b, !owned);
            // The price is tested by itself because an unknown -1 would pass the coin comparison
            // for any balance of zero or more.
            b->SetInteractable(!locked && profile && price >= 0 && affordable);
            b->SetLabel("Buy");
        }
        const bool primary = profile && profile->primary == row.weaponId;
        const bool secondary = profile && profile->secondary == row.weaponId;
        if (TouchButton* b = row.equipPrimary.Get()) {
            // The entry is filled only for a listed weapon, so its kind is read after that check.
            // An unlisted weapon keeps the button, in line with KindOf.
            Show(b, owned && !(listed && entry.kind == ItemKind::Shield));
            // A weapon carried in the other hand stays pressable here, which is how the hands are
            // swapped.
            b->SetInteractable(!locked && !primary);
            b->SetSelected(primary);
            b->SetLabel("Primary");
        }
        if (TouchButton* b = row.equipSecondary.Get()) {
            Show(b, owned);
            b->SetInteractable(!locked && !secondary);
            b->SetSelected(secondary);
            b->SetLabel("Secondary");
        }
    }
    if (WorldText* line = loadout.Get()) {
        if (profile) {
            line->SetText("Carrying   " + Name(catalog, profile->primary) + "  ·  " + Name(catalog, profile->secondary),
                          UiColors::Ink);
        } else {
            line->SetText("Sign in to see what you carry.", UiColors::InkSoft);
        }
    }
}

}  // namespace qm
