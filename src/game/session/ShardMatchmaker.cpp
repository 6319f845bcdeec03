/*
 * Finds rooms by sending numbered status queries over UDP and matching the answers back to the
 * room each was sent to. Join and Browse cancel what runs and start one routine. SendQueries and
 * Accept meet in m_Pending, where an entry holds the room's index, the send time and the endpoint.
 * Poll feeds received datagrams to Accept, which fills m_Shards, and Rank orders a filtered copy
 * of such a list. Closing the socket also empties m_Pending, so answers to earlier queries no
 * longer match.
 */
#include "game/session/ShardMatchmaker.h"

#include <algorithm>
#include <array>
#include <limits>

#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/config/GameConfig.h"
#include "game/session/ShardStatus.h"

namespace qm {
namespace {

// A scene forgotten without its callbacks (as tests do) must not leave the singleton behind.
const bool k_InstanceResetRegistered = [] {
    eng::RegisterProcessReset([] { ShardMatchmaker::ForgetInstance(); });
    return true;
}();

}  // namespace

void ShardMatchmaker::OnCreate() {
    s_Instance = this;
    m_ClockStart = eng::Time::RealNow();
}

void ShardMatchmaker::OnDestroy() {
    CloseSocket();
    if (s_Instance.Get() == this) s_Instance = nullptr;
}

double ShardMatchmaker::ElapsedMs() const { return (eng::Time::RealNow() - m_ClockStart) * 1000.0; }

void ShardMatchmaker::Join(std::string_view address, int32_t preferredShard) {
    Cancel();
    Start(std::string(address), preferredShard, true);
}

void ShardMatchmaker::Browse(std::string_view address) {
    // Cancel would stop a join under way, so browsing gives way to one.
    if (m_Current == Phase::Connecting || m_Current == Phase::Connected) return;
    Cancel();
    Start(std::string(address), 0, false);
}

void ShardMatchmaker::Start(std::string address, int32_t preferredShard, bool connect) {
    StartRoutine(Run(std::move(address), preferredShard, connect));
}

void ShardMatchmaker::Cancel() {
    StopRoutines();
    CloseSocket();
    // Connected is kept because nothing here ends the connection; ClientStopped sets that phase
    // back to Idle.
    if (m_Current != Phase::Connected) m_Current = Phase::Idle;
    m_HasJoined = false;
    m_Browsing = false;
}

void ShardMatchmaker::ClientStopped() {
    // A join in progress sees the stop itself and moves on to the next room.
    if (m_Current == Phase::Connected) m_Current = Phase::Idle;
}

void ShardMatchmaker::Fail(std::string message) {
    m_Current = Phase::Failed;
    m_Status = std::move(message);
    m_Browsing = false;
    CloseSocket();
    eng::LogWarning("[Quillmarch] Matchmaking: {}", m_Status);
}

void ShardMatchmaker::CloseSocket() {
    m_Udp.Close();
    m_Pending.clear();
}

std::vector<ShardMatchmaker::ShardInfo> ShardMatchmaker::Rank(const std::vector<ShardInfo>& shards) {
    std::vector<ShardInfo> ranked;
    std::copy_if(shards.begin(), shards.end(), std::back_inserter(ranked),
                 [](const ShardInfo& info) { return info.responded && !info.Full(); });
    std::stable_sort(ranked.begin(), ranked.end(), [](const ShardInfo& a, const ShardInfo& b) {
        // More players come first and ping settles equals: (3 players, 80 ms), (5, 120 ms), (3, 40
        // ms) become 5, then 3 at 40 ms, then 3 at 80 ms. Full ties keep their input order.
        if (a.players != b.players) return a.players > b.players;
        return a.pingMs < b.pingMs;
    });
    return ranked;
}

void ShardMatchmaker::SendQueries() {
    const NetConfig& net = GameConfig::Instance().net;
    for (size_t i = 0; i < m_Shards.size() && i < m_StatusPorts.size(); ++i) {
        const std::optional<uint16_t> statusPort = m_StatusPorts[i];
        if (!statusPort) continue;
        // Wraps round rather than overflowing after two thousand million queries.
        m_Nonce = m_Nonce == std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::min() : m_Nonce + 1;
        const eng::UdpEndpoint to{m_Ip, *statusPort};
        // Each round adds entries and leaves older ones, so a late answer to an earlier query
        // still counts.
        m_Pending[m_Nonce] = PendingQuery{i, ElapsedMs(), to};
        m_Udp.SendTo(to, ShardStatus::Query(net.Protocol(), m_Nonce));
    }
}

void ShardMatchmaker::Poll() {
    std::array<uint8_t, k_DatagramBytes> buffer{};
    while (m_Udp.IsOpen()) {
        const std::optional<eng::UdpReceived> received = m_Udp.ReceiveFrom(buffer);
        if (!received) return;
        // The view points into buffer, which the next receive overwrites, so Accept must be done
        // with it when it returns.
        Accept(std::string_view(reinterpret_cast<const char*>(buffer.data()), received->size), received->from);
    }
}

void ShardMatchmaker::Accept(std::string_view text, const eng::UdpEndpoint& from) {
    const std::optional<int32_t> nonce = ShardStatus::AnswerNonce(text, GameConfig::Instance().net.Protocol());
    if (!nonce) return;
    const auto pending = m_Pending.find(*nonce);
    if (pending == m_Pending.end()) return;
    // A nonce is only spent by the room it was sent to; anyone else's copy leaves it waiting.
    if (from.address != pending->second.to.address || from.port != pending->second.to.port) return;
    // Copied because the erase invalidates the iterator. The entry is spent even if the answer
    // then fails to read, and a duplicate datagram finds nothing waiting.
    const PendingQuery query = pending->second;
    m_Pending.erase(pending);
    const std::optional<ShardStatus::Answer> answer = ShardStatus::ReadAnswer(text, *nonce);
    if (!answer || query.shardIndex >= m_Shards.size()) return;
    ShardInfo& info = m_Shards[query.shardIndex];
    info.players = answer->players;
    info.max = answer->max;
    if (answer->shard) info.shard = *answer->shard;
    info.responded = true;
    // A query sent at 250 ms and answered at 295 ms gives 45 ms; a later 60 ms leaves 45 in place.
    info.pingMs = std::min(info.pingMs, static_cast<float>(ElapsedMs() - query.sentMs));
}

}  // namespace qm
