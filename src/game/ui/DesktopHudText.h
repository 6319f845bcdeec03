#pragma once
// The lines of the desktop overlay, as text. Names looked up from a byte that came over the network
// fall back to the byte's number when it is none of the names, so a bad report still reads.
//
// Sources: DesktopHudText.cpp.

#include <cstdint>
#include <string>
#include <string_view>

#include "game/accounts/AccountRecords.h"
#include "game/accounts/AccountService.h"
#include "game/net/records/Reports.h"
#include "game/session/ShardMatchmaker.h"

namespace qm {

struct DesktopHudText {
    static constexpr std::string_view k_Title = "<b>Quillmarch</b>  (F2 hide)";
    static constexpr std::string_view k_FallbackNamePrefix = "Desk Fighter ";
    static constexpr int32_t k_FallbackNumberMin = 10;  // the fallback name's number, inclusive
    static constexpr int32_t k_FallbackNumberEnd = 99;  // exclusive
    static constexpr std::string_view k_FallbackTurnStyle = "snap45";
    static constexpr std::string_view k_OnboardingBody = "male";
    static constexpr float k_ShownBleed = 0.01f;  // HP/s; a slower bleed is not worth a mention
    static constexpr std::string_view k_Help =
        "VR: grip = grab, A/X = recall weapons, Menu = boards / room menu,\n"
        "hold B/Y or click L-stick = debug view, L-stick = move, R-stick = snap turn.\n"
        "Bow: reach over your shoulder + grip for an arrow, nock on the string, pull, let go.\n"
        "Crossbow: pull the string back to the latch, take a bolt, lay it on the rail, trigger.\n"
        "Throw the axe by letting go mid-swing.";

    // "Account: " with the state and, with a profile, its name, coins and kills.
    static std::string AccountLine(AccountService::State state, const ProfileDto* profile);
    static std::string CreateCaption(std::string_view name);
    static std::string RoomLabel(const ShardMatchmaker::ShardInfo& room);
    // One replicated player: `fatal` is the fatal wound's description, read only when dead.
    static std::string PlayerLine(std::string_view name, bool you, bool dead, float health, float maxHealth,
                                  std::string_view fatal, float bleedRate, uint16_t lifeId);
    static std::string RespawnText(int secondsLeft);
    // The debug view's button, which names its key.
    static std::string DebugCaption(bool on);
    static std::string ClientTiming(double roundTripSeconds, float interpolationDelaySeconds);
    static std::string ServerTiming(float combatDelaySeconds, int32_t poses, int32_t blades, int32_t throws);
    static std::string StrikeText(const HitReport& r, int hitCount);
    // The shop row's label: the display name with "(owned)" or the price (-1 when the shop lacks it).
    static std::string ShopLabel(std::string_view displayName, bool owned, int32_t price);

    // The enumerators' names for a byte, or the byte's number when it names none of them.
    static std::string ImpactName(uint8_t value);
    static std::string RegionName(uint8_t value);
    static std::string BoneName(int value);
};

}  // namespace qm
