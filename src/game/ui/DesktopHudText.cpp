/*
 * Builds the overlay's text from values its callers pass in, and keeps no state between calls. A
 * line is put together by working out its optional parts first, such as dead or alive, and then
 * formatting them. StrikeText joins several lines and passes the report's raw bytes through
 * ImpactName, RegionName and BoneName, which check the range before casting to an enum and asking
 * CombatNames.
 */
#include "game/ui/DesktopHudText.h"

#include <fmt/format.h>

#include <cmath>

#include "game/accounts/AccountStateName.h"
#include "game/server/rulings/CombatNames.h"

namespace qm {
namespace {

// Impact bytes 0 to 2 get a name; 3 and above print as digits. An impact type added to the enum
// needs this raised too, or its strikes show as a number.
constexpr int k_ImpactCount = 3;
constexpr double k_MsPerSecond = 1000.0;

}  // namespace

std::string DesktopHudText::AccountLine(AccountService::State state, const ProfileDto* profile) {
    const std::string details =
        profile ? fmt::format("  {0}  {1} coins  {2} kills", profile->displayName, profile->coins, profile->kills) : "";
    return fmt::format("Account: {0}{1}", AccountStateName(state), details);
}

std::string DesktopHudText::CreateCaption(std::string_view name) {
    return fmt::format("Create account as \"{}\"", name);
}

std::string DesktopHudText::RoomLabel(const ShardMatchmaker::ShardInfo& room) {
    // The counts and the ping are shown only for a room that answered, as in "Room 2: 3/8, 42 ms".
    if (!room.responded) return fmt::format("Room {0}: offline", room.shard);
    return fmt::format("Room {0}: {1}/{2}, {3:.0f} ms", room.shard, room.players, room.max, room.pingMs);
}

std::string DesktopHudText::PlayerLine(std::string_view name, bool you, bool dead, float health, float maxHealth,
                                       std::string_view fatal, float bleedRate, uint16_t lifeId) {
    const std::string state =
        dead ? fmt::format("DEAD ({})", fatal) : fmt::format("{0:.1f}/{1:.0f}", health, maxHealth);
    // Judged apart from life and death, so a dead player's line can carry a bleed too. The limit
    // itself adds nothing; a rate of 0.02 adds "bleed 0.02 HP/s".
    const std::string bleed = bleedRate > k_ShownBleed ? fmt::format("  bleed {0:.2f} HP/s", bleedRate) : "";
    return fmt::format("{0}{1}: {2}{3}  life #{4}", name, you ? " (you)" : "", state, bleed, lifeId);
}

std::string DesktopHudText::DebugCaption(bool on) { return fmt::format("Debug: {} (F1)", on ? "ON" : "OFF"); }

std::string DesktopHudText::RespawnText(int secondsLeft) { return fmt::format("  respawn in {}", secondsLeft); }

std::string DesktopHudText::ClientTiming(double roundTripSeconds, float interpolationDelaySeconds) {
    // Rounded to whole milliseconds, so 0.0426 s reads 43 ms.
    const auto roundTripMs = static_cast<long long>(std::llround(roundTripSeconds * k_MsPerSecond));
    return fmt::format("RTT {0} ms   remote view delay {1:.0f} ms", roundTripMs,
                       static_cast<double>(interpolationDelaySeconds) * k_MsPerSecond);
}

std::string DesktopHudText::ServerTiming(float combatDelaySeconds, int32_t poses, int32_t blades, int32_t throws) {
    return fmt::format("Combat delay {0:.0f} ms   rejected poses {1} blades {2} throws {3}",
                       static_cast<double>(combatDelaySeconds) * k_MsPerSecond, poses, blades, throws);
}

std::string DesktopHudText::StrikeText(const HitReport& r, int hitCount) {
    std::string text = fmt::format("Last confirmed strike #{0}: {1}{2} -> {3}", hitCount,
                                   r.projectile ? "projectile " : "", ImpactName(r.impactType), RegionName(r.region));
    // The code is the bone's index plus one, which leaves 0 free to mean that nothing was severed:
    // code 5 names bone 4.
    if (r.severedBoneCode != 0) text += fmt::format("  SEVERED {0}", BoneName(static_cast<int>(r.severedBoneCode) - 1));
    text += "\n";
    text +=
        fmt::format("speed {0:.1f} m/s, energy {1:.1f} J, alignment {2:.2f}\n", r.contactSpeed, r.energy, r.alignment);
    text += fmt::format("penetration {0:.1f} cm (path {1:.1f}, energy {2:.1f})\n", r.depthCm, r.pathDepthCm,
                        r.energyDepthCm);
    // A blocked strike shows neither damage, bleed nor kill, whatever the report holds in those
    // fields.
    if (r.blocked) {
        text += "BLOCKED";
    } else {
        text += fmt::format("damage {0:.1f}, bleed {1:.2f}/s{2}", r.damage, r.bleedRate, r.killed ? ", KILL" : "");
    }
    return text;
}

std::string DesktopHudText::ShopLabel(std::string_view displayName, bool owned, int32_t price) {
    return fmt::format("{} {}", displayName, owned ? std::string("(owned)") : fmt::format("{0} coins", price));
}

std::string DesktopHudText::ImpactName(uint8_t value) {
    if (value >= k_ImpactCount) return std::to_string(value);
    return std::string(CombatNames::Of(static_cast<ImpactType>(value)));
}

std::string DesktopHudText::RegionName(uint8_t value) {
    // Count is one past the last region, so it falls back to its number as well.
    if (value >= static_cast<uint8_t>(RegionType::Count)) return std::to_string(value);
    return std::string(CombatNames::Of(static_cast<RegionType>(value)));
}

std::string DesktopHudText::BoneName(int value) {
    // The value is signed, so the lower end needs its own check before the cast.
    if (value < 0 || value >= k_BoneCount) return std::to_string(value);
    return std::string(CombatNames::Of(static_cast<Bone>(value)));
}

}  // namespace qm
