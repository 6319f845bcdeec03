#pragma once
// Network settings: rooms and their ports, the protocol, the account service, interpolation and
// history, the plausibility limits of replicated poses, the refusal scoring and the room's rules.
// Seconds, metres, metres per second and radians per second unless a field says otherwise.
//
// The deployment values (the room server's address, the account service's endpoint and the pin
// of its certificate) point at this machine by default and carry no pin: an operator sets them in
// the configuration asset. No key or password is built into the program.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/math/Vector.h"

namespace qm {

// The arena as an axis-aligned box: a centre and half sizes.
struct ArenaBox {
    eng::Vec3 center;
    eng::Vec3 extents;  // m, half the box's size on each axis
};

struct NetConfig {
    // The pin of the deployed account service: the SHA-256 digest of its certificate as 64
    // hexadecimal digits, the same value as the default of backendCertSha256.
    static constexpr std::string_view DeployedCertPin = "";

    uint16_t port = 7777;                                 // UDP game port of the first room
    int shardCount = 4;                                   // rooms, each on the next port
    uint16_t statusPortOffset = 100;                      // a room's status port from its game port
    uint32_t tickRate = 60;                               // network ticks per s
    int maxPlayers = 8;                                   // per room
    std::string protocolVersion = "quillmarch-proto-11";  // peers must share it
    std::string serverAddress = "127.0.0.1";              // IPv4 address or host name of the room server
    std::string joinPassword;                             // sent when joining
    std::string backendUrl = "https://127.0.0.1:8787";    // base URL of the account service
    std::string backendCertSha256{DeployedCertPin};       // 64 hex digits; empty until deployed
    bool requireTickets = true;                           // the server admits only players with a valid join ticket
    float killCreditWindow = 30.0f;  // s after a wound in which its attacker is credited with the kill

    // Interpolation and history.
    float interpolationDelay = 0.1f;      // s, starting delay
    float minInterpolationDelay = 0.07f;  // s, least adaptive delay
    float maxInterpolationDelay = 0.3f;   // s, most adaptive delay
    float maxExtrapolation = 0.08f;       // s past the newest sample
    float historySeconds = 1.5f;          // s kept in snapshot buffers and the combat simulation
    float maxFutureStamp = 0.25f;         // s a sample's time may lie ahead of server time
    float maxPastStamp = 1.0f;            // s it may lie behind

    // Plausibility of a replicated pose.
    eng::Vec3 arenaCenter{0.0f, 2.0f, 0.0f};  // m
    eng::Vec3 arenaSize{33.0f, 8.0f, 33.0f};  // m, full size of the arena box
    float minHeadHeight = 0.15f;              // m above the world's origin
    float maxHeadHeight = 3.4f;               // m
    float maxHeadSpeed = 7.0f;                // m/s
    float maxHandReach = 1.15f;               // m from the head
    float maxHandSpeed = 28.0f;               // m/s
    float maxBodySpread = 2.2f;               // m of a pelvis or foot from the head
    float respawnTolerance = 1.5f;       // m from the spawn point right after a respawn, growing by maxHeadSpeed per s
    float maxSwordSpeed = 30.0f;         // m/s of a held item
    float maxSwordAngularSpeed = 80.0f;  // rad/s
    float maxGripToHandDistance = 0.9f;  // m of a held item from its hand

    // Refusal scoring.
    bool antiCheat = true;
    float cheatWindow = 60.0f;           // s over which refusal scores add up
    float cheatFlagScore = 12.0f;        // score that flags a player
    float cheatKickScore = 30.0f;        // score that disconnects a player
    bool cheatKick = true;               // disconnect at cheatKickScore
    float cheatReflagSeconds = 300.0f;   // s before the same player is flagged again
    float maxSustainedSpeed = 4.5f;      // m/s of the head that may not be held long
    float sustainedSpeedSeconds = 3.0f;  // s it may be held
    int maxMessagesPerSecond = 180;      // from one player
    float reportCooldown = 8.0f;         // s of real time between two reports from one player

    // The room's rules.
    float respawnDelay = 5.0f;       // s from a death to the respawn
    bool autoDummy = true;           // a training dummy stands in a room with fewer than two players
    float dummyHealth = 200.0f;      // health points
    float dummyRespawnDelay = 2.0f;  // s
    float healthSyncRate = 10.0f;    // per s, health publications of a bleeding player (1 at least is used)

    // The arena box grown by the margin (m) on every side.
    ArenaBox ArenaBounds(float margin) const;
    std::string_view Protocol() const;
    int FirstShard() const;
    int ShardCount() const;
    bool AntiCheat() const;

    template <class V>
    void Visit(V& v) {
        v("port", port);
        v("shardCount", shardCount);
        v("statusPortOffset", statusPortOffset);
        v("tickRate", tickRate);
        v("maxPlayers", maxPlayers);
        v("protocolVersion", protocolVersion);
        v("serverAddress", serverAddress);
        v("joinPassword", joinPassword);
        v("backendUrl", backendUrl);
        v("backendCertSha256", backendCertSha256);
        v("requireTickets", requireTickets);
        v("killCreditWindow", killCreditWindow);
        v("interpolationDelay", interpolationDelay);
        v("minInterpolationDelay", minInterpolationDelay);
        v("maxInterpolationDelay", maxInterpolationDelay);
        v("maxExtrapolation", maxExtrapolation);
        v("historySeconds", historySeconds);
        v("maxFutureStamp", maxFutureStamp);
        v("maxPastStamp", maxPastStamp);
        v("arenaCenter", arenaCenter);
        v("arenaSize", arenaSize);
        v("minHeadHeight", minHeadHeight);
        v("maxHeadHeight", maxHeadHeight);
        v("maxHeadSpeed", maxHeadSpeed);
        v("maxHandReach", maxHandReach);
        v("maxHandSpeed", maxHandSpeed);
        v("maxBodySpread", maxBodySpread);
        v("respawnTolerance", respawnTolerance);
        v("maxSwordSpeed", maxSwordSpeed);
        v("maxSwordAngularSpeed", maxSwordAngularSpeed);
        v("maxGripToHandDistance", maxGripToHandDistance);
        v("antiCheat", antiCheat);
        v("cheatWindow", cheatWindow);
        v("cheatFlagScore", cheatFlagScore);
        v("cheatKickScore", cheatKickScore);
        v("cheatKick", cheatKick);
        v("cheatReflagSeconds", cheatReflagSeconds);
        v("maxSustainedSpeed", maxSustainedSpeed);
        v("sustainedSpeedSeconds", sustainedSpeedSeconds);
        v("maxMessagesPerSecond", maxMessagesPerSecond);
        v("reportCooldown", reportCooldown);
        v("respawnDelay", respawnDelay);
        v("autoDummy", autoDummy);
        v("dummyHealth", dummyHealth);
        v("dummyRespawnDelay", dummyRespawnDelay);
        v("healthSyncRate", healthSyncRate);
    }
};

}  // namespace qm
