/*
 * Turns the self-test's option text into a role and a timeout, and judges death timings, the death
 * line and an emptying server room. The SmokeRules methods depend on their arguments alone.
 * SmokeServerWatch keeps state between calls, so one watch must see a run's steps in order of
 * time.
 */
#include "game/session/rulings/SmokeRules.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace qm {

SmokeRole SmokeRules::RoleOf(std::string_view role) {
    if (role == "server") return SmokeRole::Server;
    if (role == "host") return SmokeRole::Host;
    if (role == "victim") return SmokeRole::Victim;
    if (role == "returning") return SmokeRole::Returning;
    if (role == "client") return SmokeRole::Client;
    if (role == "fighter") return SmokeRole::Fighter;
    return SmokeRole::Attacker;
}

float SmokeRules::ParseTimeout(std::string_view text) {
    // Invariant format: an optional sign, digits with a dot as the decimal mark, an optional
    // exponent. No locale, no hex, no infinities: anything else reads as 0.
    size_t i = 0;
    // Moves i past a run of digits and returns its length, so 0 means that none stood there.
    const auto digits = [&] {
        const size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - from;
    };
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    const size_t begin = i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        // Digits on both sides of the dot count together: "5." and ".5" parse, a lone "." gives 0.
        mantissa += digits();
    }
    if (mantissa == 0) return 0.0f;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
        // An exponent mark without digits rejects the whole text, so "1e" gives 0 and not 1.
        if (digits() == 0) return 0.0f;
    }
    const size_t end = i;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    if (i != text.size()) return 0.0f;
    // strtod needs a terminated string, which a string_view does not promise, hence the copy.
    const std::string number(text.substr(begin, end - begin));
    const double value = std::strtod(number.c_str(), nullptr);
    return std::isfinite(value) ? static_cast<float>(value) : 0.0f;
}

bool SmokeRules::RespawnScheduledRight(double deathTime, double respawnTime) {
    return std::abs(respawnTime - deathTime - k_RespawnDelay) <= k_RespawnTolerance;
}

bool SmokeRules::RespawnedInTime(double secondsSinceDeathSeen) {
    return secondsSinceDeathSeen >= k_EarliestRespawn && secondsSinceDeathSeen <= k_LatestRespawn;
}

bool SmokeRules::DeathLineRight(std::string_view line) {
    // substr stops at the line's end, so a line shorter than the prefix compares unequal.
    return line.substr(0, std::string_view(k_DeathLinePrefix).size()) == k_DeathLinePrefix;
}

bool SmokeServerWatch::Step(int32_t connectedClients, int32_t connectionsSeen, int32_t expected, double now) {
    if (connectedClients > 0) {
        sawClients = true;
        emptySince = -1.0;
        return false;
    }
    // Emptiness before the expected connections were seen must not start the clock.
    if (!sawClients || connectionsSeen < expected) return false;
    if (emptySince < 0.0) {
        emptySince = now;
        return false;
    }
    // Strictly more: a room empty since 10.0 fails at 13.0 and passes just after. A client seen at
    // 12 clears the clock.
    return now - emptySince > SmokeRules::k_EmptyServerPass;
}

}  // namespace qm
