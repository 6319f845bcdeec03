#pragma once
// The lobby's shop board: a row for each weapon placed on it, with its price or "owned", a buy
// button and the two equip buttons, and a line with what the fighter carries. Requests go through
// the account service; what they change shows when its profile changes.

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "game/core/Enums.h"

namespace qm {

class AccountService;
struct ProfileDto;
class TouchButton;
struct WeaponCatalog;
class WorldText;

class ShopBoard final : public eng::Component {
public:
    static constexpr float k_RefreshInterval = 0.2f;  // s, unscaled

    struct Row {
        std::string weaponId;
        eng::Ref<WorldText> label;
        eng::Ref<WorldText> price;
        eng::Ref<TouchButton> buy;
        eng::Ref<TouchButton> equipPrimary;
        eng::Ref<TouchButton> equipSecondary;
    };

    std::vector<Row> rows;
    eng::Ref<WorldText> loadout;

    // The catalog's kind of the weapon; a sword when it is not listed.
    static ItemKind KindOf(std::string_view id);
    static void EquipPrimary(const std::string& id);
    static void EquipSecondary(const std::string& id);
    // The same requests for a given service and the profile it holds; the desktop overlay's shop
    // sends its equips through these too, so both shops swap alike.
    static void EquipPrimary(AccountService& accounts, const ProfileDto& profile, const std::string& id);
    static void EquipSecondary(AccountService& accounts, const ProfileDto& profile, const std::string& id);
    static std::string Name(const WeaponCatalog* cat, std::string_view id);
    void Refresh();

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    double m_Next = 0.0;  // s, unscaled
    std::vector<eng::Subscription> m_Wiring;
};

}  // namespace qm
