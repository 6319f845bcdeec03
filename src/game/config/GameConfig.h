#pragma once
// The root of all tuning. Every setting has its default in code; the configuration asset holds
// only what differs, and the program runs with the defaults when the asset is missing. Readers
// take the root at the moment they need a value, and nothing changes it at run time.

#include <optional>
#include <string_view>

#include "game/config/AnatomyConfig.h"
#include "game/config/AvatarConfig.h"
#include "game/config/CombatConfig.h"
#include "game/config/GoreConfig.h"
#include "game/config/NetConfig.h"
#include "game/config/ShieldDefinition.h"
#include "game/config/SwordDefinition.h"
#include "game/config/SwordHandlingConfig.h"
#include "game/config/WeaponCatalog.h"

namespace qm {

struct GameConfig {
    static constexpr std::string_view ResourcePath = "QuillmarchConfig";
    static constexpr std::string_view ResourceFile = "QuillmarchConfig.json";  // in the assets folder
    static constexpr int CurrentVersion = 17;                                  // layout of the configuration

    int configVersion = 0;  // layout the asset was written with; nothing compares it at run time
    CombatConfig combat;
    AnatomyConfig anatomy;
    AvatarConfig avatar;
    SwordDefinition sword;  // the item definition used where an item has none of its own
    ShieldDefinition shield;
    SwordHandlingConfig handling;
    NetConfig net;
    GoreConfig gore;
    std::optional<WeaponCatalog> catalog;  // none unless the asset lists the items
    int physicsRate = 90;                  // physics steps per s
    bool debugViewOnStart = false;         // the combat debug view starts switched on
    bool logHitsToConsole = true;          // the server logs every hit, clash, parry, grapple, treatment,
                                           // pull-out and projectile event

    // The loaded root. The first call loads the asset; without one it warns once and keeps the
    // defaults. A broken asset is logged and ends the process with exit code 1, since this is
    // first called during start-up.
    static const GameConfig& Instance();
    // The root built in memory from the code defaults, its anatomy sized from its avatar.
    static GameConfig CreateDefault();
    // Replaces the root. The game never calls it; tests do.
    static void SetInstance(GameConfig config);

    template <class V>
    void Visit(V& v) {
        v("configVersion", configVersion);
        v("combat", combat);
        v("anatomy", anatomy);
        v("avatar", avatar);
        v("sword", sword);
        v("shield", shield);
        v("handling", handling);
        v("net", net);
        v("gore", gore);
        v("catalog", catalog);
        v("physicsRate", physicsRate);
        v("debugViewOnStart", debugViewOnStart);
        v("logHitsToConsole", logHitsToConsole);
    }
};

}  // namespace qm
