// The life and health records the game rules write, and the names they give.

#include <fmt/format.h>

#include "game/core/TextClip.h"
#include "game/net/records/PlayerName.h"
#include "game/server/rulings/CombatNames.h"
#include "game/session/rulings/SpawnRules.h"

namespace qm {

FatalWound SpawnRules::NoWound() { return FatalWound::From(DeathCause::None); }

// Life ids start at 1 here, yet 0 is not reserved: NextLife reaches it when the 16-bit id wraps.
// The death and respawn times keep the record's defaults.
PlayerLifeState SpawnRules::FirstLife(eng::Vec3 spawnPos, float spawnYaw) {
    PlayerLifeState life;
    life.dead = false;
    life.lifeId = 1;
    life.spawnPos = spawnPos;
    life.spawnYaw = spawnYaw;
    life.cause = DeathCause::None;
    // A first life carries an all-zero wound; only a respawn writes the empty one.
    life.wound = FatalWound{};
    return life;
}

// Starts from a copy of the living record, so the life id and spawn pose stay those of the life
// that ended; the id moves on only in NextLife. With now 100 and a delay of 5, respawnTime is 105.
PlayerLifeState SpawnRules::DeadLife(const PlayerLifeState& alive, const FatalWound& wound, double now, double delay) {
    PlayerLifeState life = alive;
    life.dead = true;
    life.cause = wound.cause;
    life.deathTime = now;
    life.respawnTime = now + delay;
    life.wound = wound;
    return life;
}

// Takes nothing but the id from the ended life. All else is written afresh, so no cause, time or
// wound of the last death carries over.
PlayerLifeState SpawnRules::NextLife(const PlayerLifeState& ended, eng::Vec3 spawnPos, float spawnYaw) {
    PlayerLifeState life;
    life.dead = false;
    life.lifeId = NextLifeId(ended.lifeId);
    life.spawnPos = spawnPos;
    life.spawnYaw = spawnYaw;
    life.cause = DeathCause::None;
    life.deathTime = 0;
    life.respawnTime = 0;
    life.wound = NoWound();
    return life;
}

HealthState SpawnRules::FirstHealth(float maxHealth) {
    HealthState health;
    health.health = maxHealth;
    health.maxHealth = maxHealth;
    return health;
}

std::string SpawnRules::DisplayName(std::optional<std::string_view> verifiedName, int32_t slot) {
    // A verified name is used even when it is empty; only a missing one gives the guest name. Slot
    // 0 reads "Guest 1", and widening to 64 bits before adding 1 keeps the highest slot from
    // overflowing.
    const std::string name = verifiedName ? std::string(*verifiedName) : fmt::format("Guest {}", int64_t{slot} + 1);
    return ClipText(name, k_NameChars, PlayerName::k_MaxBytes);
}

std::string SpawnRules::ObjectName(bool bot, int32_t slot) {
    // The slot plays no part for a bot, so all bots share one object name.
    return bot ? std::string(k_DummyObjectName) : fmt::format("Player{}", int64_t{slot} + 1);
}

std::string SpawnRules::ItemObjectName(std::string_view player, LoadoutSlot slot, ItemKind kind) {
    return fmt::format("{}_{}_{}", player, SlotName(slot), CombatNames::Of(kind));
}

const char* SpawnRules::SlotName(LoadoutSlot slot) {
    return slot == LoadoutSlot::Primary ? "Primary" : slot == LoadoutSlot::Secondary ? "Secondary" : "Unknown";
}

const char* SpawnRules::CauseName(DeathCause cause) {
    switch (cause) {
        case DeathCause::None:
            return "None";
        case DeathCause::HealthDepleted:
            return "HealthDepleted";
        case DeathCause::BloodLoss:
            return "BloodLoss";
        case DeathCause::InstantKill:
            return "InstantKill";
        case DeathCause::Debug:
            return "Debug";
        case DeathCause::Decapitated:
            return "Decapitated";
        case DeathCause::Bisected:
            return "Bisected";
    }
    // Reached by a value that matches no case above. The switch has no default, which lets a
    // compiler warn when a new cause is left out.
    return "Unknown";
}

const char* SpawnRules::ModeName(uint8_t mode) {
    static constexpr const char* k_Names[] = {"Idle", "Guard", "Attack", "Shield"};
    // The bound is tested before the table is read: 3 gives "Shield", 4 gives "Unknown".
    return mode < std::size(k_Names) ? k_Names[mode] : "Unknown";
}

}  // namespace qm
