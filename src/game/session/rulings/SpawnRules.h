#pragma once
// The game rules' choices that need no scene: which spawn point an index names, which slot a
// joining human gets, the life and health records written at creation, death and respawn, whether
// the training dummy is wanted, and the names given to players and their items.
//
// Sources: SpawnRules.cpp (spawn points, slots, dummy), LifeRecords.cpp (life and health records,
// names).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/math/Vector.h"
#include "game/core/Enums.h"
#include "game/net/records/HealthState.h"
#include "game/net/records/PlayerLifeState.h"

namespace qm {

// What the rules read of one spawn marker.
struct SpawnSpot {
    int32_t index = 0;
    bool dummy = false;
};

class SpawnRules {
public:
    static constexpr size_t k_NameChars = 28;      // characters of a shown name at most
    static constexpr float k_SafestJitter = 0.5f;  // m of random score added per point
    static constexpr const char* k_DummyName = "Training dummy";
    static constexpr const char* k_DummyObjectName = "TrainingDummy";

    // The position in `spots` of the point that `index` names among the points of that kind: the
    // first whose index is index mod n (wrapped to 0..n-1), else the first of the kind; none when the
    // kind has no points.
    static std::optional<size_t> Pick(std::span<const SpawnSpot> spots, int32_t index, bool dummy);
    // The lowest slot from 0 that no human holds.
    static int32_t FreeSlot(std::span<const int32_t> takenByHumans);
    // "-dummy" wins; otherwise not "-noDummy", the setting on, and at most one human.
    static bool DummyWanted(bool force, bool forbid, bool autoDummy, int32_t humans);

    // 16-bit, wrapping from 65535 to 0.
    static uint16_t NextLifeId(uint16_t lifeId) { return static_cast<uint16_t>(lifeId + 1); }
    static PlayerLifeState FirstLife(eng::Vec3 spawnPos, float spawnYaw);
    static PlayerLifeState DeadLife(const PlayerLifeState& alive, const FatalWound& wound, double now, double delay);
    static PlayerLifeState NextLife(const PlayerLifeState& ended, eng::Vec3 spawnPos, float spawnYaw);
    // The wound of a fresh life: cause None, every byte field None, nothing else.
    static FatalWound NoWound();
    static HealthState FirstHealth(float maxHealth);

    // The account's name, or "Guest {slot + 1}" for anyone not verified, cut to 28 characters at a
    // character boundary and to what the replicated name slot holds.
    static std::string DisplayName(std::optional<std::string_view> verifiedName, int32_t slot);
    // "Player{slot + 1}", or the dummy's object name.
    static std::string ObjectName(bool bot, int32_t slot);
    // "{player}_{slot}_{kind}", for instance Player1_Primary_Sword.
    static std::string ItemObjectName(std::string_view player, LoadoutSlot slot, ItemKind kind);

    // Names as the log shows them.
    static const char* SlotName(LoadoutSlot slot);
    static const char* CauseName(DeathCause cause);
    // A scripted source's behaviour: Idle, Guard, Attack, Shield.
    static const char* ModeName(uint8_t mode);
};

}  // namespace qm
