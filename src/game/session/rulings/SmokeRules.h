#pragma once
// The self-test's decisions that need no scene: what a role runs, how its options read, and the
// checks on a death's timing and its death line.
//
// Sources: SmokeRules.cpp.

#include <cstdint>
#include <string>
#include <string_view>

namespace qm {

enum class SmokeRole : uint8_t { Server, Host, Victim, Returning, Client, Attacker, Fighter };

class SmokeRules {
public:
    static constexpr float k_DefaultTimeout = 240.0f;   // s of real time for a whole run
    static constexpr int32_t k_DefaultExpect = 2;       // connections a server expects
    static constexpr double k_RespawnDelay = 5.0;       // s between a death and its respawn
    static constexpr double k_RespawnTolerance = 0.01;  // s of the scheduled delay
    static constexpr double k_EarliestRespawn = 4.0;    // s after the death was seen
    static constexpr double k_LatestRespawn = 6.5;
    static constexpr double k_EmptyServerPass = 3.0;  // s the room stays empty before a server passes
    static constexpr const char* k_DeathLinePrefix = "Your dead, killed by ";

    // Roles compare case-sensitively; an unknown role attacks.
    static SmokeRole RoleOf(std::string_view role);
    static bool IsVictim(std::string_view role) { return role == "host" || role == "victim"; }
    // "-smoketimeout" in the invariant number format; text that does not parse gives 0.
    static float ParseTimeout(std::string_view text);

    static bool RespawnScheduledRight(double deathTime, double respawnTime);
    static bool RespawnedInTime(double secondsSinceDeathSeen);
    static bool DeathLineRight(std::string_view line);
};

// A server's view of its room: it passes once it has seen its expected connections and the room has
// then stayed empty for more than 3 s in a row.
struct SmokeServerWatch {
    bool sawClients = false;
    double emptySince = -1.0;

    // True when the server passes at `now`.
    bool Step(int32_t connectedClients, int32_t connectionsSeen, int32_t expected, double now);
};

}  // namespace qm
