/*
 * Derives the arena box and the effective room settings from the configured values; a playtest
 * build overrides the protocol, shards and anti-cheat whatever the asset says.
 */
#include "game/config/NetConfig.h"

#include <algorithm>

#include "game/config/BuildChannel.h"

namespace qm {

ArenaBox NetConfig::ArenaBounds(float margin) const {
    // The margin counts on both sides before halving: size 33 with margin 1 gives 35 * 0.5 = 17.5.
    return ArenaBox{arenaCenter, (arenaSize + eng::Vec3(2.0f * margin)) * 0.5f};
}

std::string_view NetConfig::Protocol() const {
    if (BuildChannel::Playtest) return BuildChannel::PlaytestProtocol;
    return protocolVersion;
}

int NetConfig::FirstShard() const { return BuildChannel::Playtest ? BuildChannel::PlaytestShard : 1; }

int NetConfig::ShardCount() const { return BuildChannel::Playtest ? 1 : std::max(shardCount, 1); }

bool NetConfig::AntiCheat() const { return antiCheat && !BuildChannel::Playtest; }

}  // namespace qm
