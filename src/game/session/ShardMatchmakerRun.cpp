// The matchmaker's routine: query every room of the address three times, rank what answered, then
// either publish the list or connect to the rooms in turn.

#include <fmt/format.h>

#include <algorithm>

#include "engine/system/Log.h"
#include "engine/system/Time.h"
#include "game/config/GameConfig.h"
#include "game/core/CommandLine.h"
#include "game/session/GameNetwork.h"
#include "game/session/ShardMatchmaker.h"
#include "game/session/ShardStatus.h"

namespace qm {
namespace {

constexpr int64_t k_LastPort = 65535;

// A session winding down still counts as busy, so the join loop in ConnectInTurn keeps waiting on
// it and gives up early only once the session neither listens nor shuts down.
bool SessionBusy(const eng::NetSession& session) {
    return session.IsListening() || session.State() == eng::NetState::ShuttingDown;
}

// The player reached a room some other way (by address) while this search was on: a search that
// waited behind that session would join again the moment the player left. The search's own
// attempts are shut down before it moves on, so a session that listens here is never its own.
bool InRoomElsewhere() {
    const GameNetwork* network = GameNetwork::Instance();
    const eng::NetSession* session = network ? network->Session() : nullptr;
    return session && session->IsListening();
}

}  // namespace

// Fills m_Shards and m_StatusPorts in step, so one index names the same room in both. A failed
// lookup returns before the lists are cleared here; a failed bind comes after they are filled.
bool ShardMatchmaker::PrepareRooms(const std::string& address, std::string& ip, uint16_t& firstPort) {
    const NetConfig& net = GameConfig::Instance().net;
    const GameNetwork* network = GameNetwork::Instance();
    const uint16_t defaultPort = network && CommandLine::Has("-port") ? network->Port() : net.port;
    const ResolvedAddress resolved = GameNetwork::Resolve(address, defaultPort);
    if (!resolved.Ok()) {
        Fail("Cannot reach " + address + ": " + resolved.error);
        return false;
    }
    ip = resolved.ip;
    firstPort = resolved.port;
    m_Ip = resolved.ip;

    const std::optional<int32_t> shards = ShardStatus::ParseInt32(CommandLine::Get("-shards", ""));
    // With -shards the rooms are numbered from 1, otherwise from the configured first shard, and
    // the ports shift along: an address port of 7000 and a first shard of 3 put the first room on
    // 7002.
    const int32_t first = CommandLine::Has("-shards") ? 1 : net.FirstShard();
    // Each room plays on a port of its own, so no address has more rooms than ports are left
    // above its first room's; a count beyond that names rooms that cannot exist.
    const int64_t firstGamePort = int64_t{resolved.port} + first - 1;
    // From a first game port of 65534 only two rooms fit, so a count of 8 is cut to 2. A first
    // port past 65535 would make the number negative, which the max turns into no rooms at all.
    const int64_t roomsThatFit = std::max<int64_t>(0, k_LastPort - firstGamePort + 1);
    const int64_t count = std::min<int64_t>(shards && *shards > 0 ? *shards : net.ShardCount(), roomsThatFit);
    m_Shards.clear();
    m_StatusPorts.clear();
    for (int64_t i = 0; i < count; ++i) {
        ShardInfo info;
        info.shard = static_cast<int32_t>(first + i);
        const int64_t gamePort = firstGamePort + i;
        info.port = static_cast<uint16_t>(gamePort);
        info.max = net.maxPlayers;
        m_Shards.push_back(info);
        // A room whose status port would pass the last port cannot be asked: a wrapped-round port
        // is some other room's.
        m_StatusPorts.push_back(ShardStatus::StatusPortOf(gamePort, net.statusPortOffset));
    }
    if (!m_Udp.Bind("0.0.0.0", 0)) {
        Fail("UDP unavailable: " + m_Udp.Error());
        return false;
    }
    return true;
}

// Ends idle, not failed, since the player does have a room. It cannot stop the routine itself, so
// each caller returns right after it.
void ShardMatchmaker::EndElsewhere() {
    CloseSocket();
    m_Current = Phase::Idle;
    m_Browsing = false;
    eng::LogInfo("[Quillmarch] Matchmaking stopped: already in a room");
}

// The address is taken by value because the routine runs on over many frames, when the caller's
// string may be gone. Three passes of 0.25 s and a tail of 0.3 s make a search listen for about
// 1.05 s, even if every room answers at once.
eng::Routine ShardMatchmaker::Run(std::string address, int32_t preferredShard, bool connect) {
    m_HasJoined = false;
    m_Current = Phase::Querying;
    m_Browsing = !connect;
    if (!connect) {
        m_Status = "Refreshing rooms...";
    } else if (preferredShard > 0) {
        m_Status = fmt::format("Joining room {}...", preferredShard);
    } else {
        m_Status = "Finding a room on " + address + "...";
    }
    std::string ip;
    uint16_t firstPort = 0;
    if (!PrepareRooms(address, ip, firstPort)) co_return;

    // Datagrams can be lost without notice, so one round of queries would leave a running room
    // looking silent too easily.
    for (int pass = 0; pass < k_QueryPasses; ++pass) {
        SendQueries();
        const double until = eng::Time::FrameRealNow() + k_PassSeconds;
        while (eng::Time::FrameRealNow() < until) {
            co_await eng::NextFrame();
            if (connect && InRoomElsewhere()) {
                EndElsewhere();
                co_return;
            }
            Poll();
        }
    }
    // Answers to the last pass may still be on the way, so the routine listens on without sending.
    const double until = eng::Time::FrameRealNow() + k_TailSeconds;
    while (eng::Time::FrameRealNow() < until) {
        co_await eng::NextFrame();
        if (connect && InRoomElsewhere()) {
            EndElsewhere();
            co_return;
        }
        Poll();
    }

    CloseSocket();
    m_LastBrowseTime = static_cast<float>(eng::Time::FrameRealNow());
    m_Browsing = false;
    // Rank leaves out silent and full rooms alike, so the answers are counted from m_Shards
    // itself. The two results together tell an address that is down from one that is full.
    const std::vector<ShardInfo> ranked = Rank(m_Shards);
    const auto answered =
        std::count_if(m_Shards.begin(), m_Shards.end(), [](const ShardInfo& s) { return s.responded; });

    if (!connect) {
        m_Current = Phase::Idle;
        m_Status = answered > 0 ? fmt::format("{} room{} online", answered, answered == 1 ? "" : "s")
                                : "No room answered at " + address;
        co_return;
    }

    std::vector<ShardInfo> candidates = ranked;
    if (preferredShard > 0) {
        std::erase_if(candidates, [preferredShard](const ShardInfo& s) { return s.shard != preferredShard; });
        if (candidates.empty()) {
            // The wanted room is missing because it was silent or because it was full. Rank drops
            // a room that answered only for being full, so the responded flag decides which
            // message is true.
            const bool responded = std::any_of(m_Shards.begin(), m_Shards.end(), [preferredShard](const ShardInfo& s) {
                return s.shard == preferredShard && s.responded;
            });
            Fail(responded ? fmt::format("Room {} is full", preferredShard)
                           : fmt::format("Room {} did not answer", preferredShard));
            co_return;
        }
    }
    if (candidates.empty()) {
        if (answered > 0) {
            Fail("All shards are full");
        } else {
            const int firstStatusPort = int{firstPort} + GameConfig::Instance().net.statusPortOffset;
            Fail(fmt::format("No shard answered at {} (server down, or UDP {}+ blocked)", address, firstStatusPort));
        }
        co_return;
    }
    co_await ConnectInTurn(address, ip, candidates);
}

eng::Routine ShardMatchmaker::ConnectInTurn(std::string address, std::string ip, std::vector<ShardInfo> candidates) {
    for (const ShardInfo& candidate : candidates) {
        GameNetwork* network = GameNetwork::Instance();
        eng::NetSession* session = network ? network->Session() : nullptr;
        if (!session) break;
        m_Current = Phase::Connecting;
        m_Status = fmt::format("Joining room {} ({}/{} players, {:.0f} ms)", candidate.shard, candidate.players,
                               candidate.max, candidate.pingMs);
        // A previous attempt may still be winding down.
        while (session->State() == eng::NetState::ShuttingDown) co_await eng::NextFrame();
        if (InRoomElsewhere()) {
            EndElsewhere();
            co_return;
        }
        if (!network->StartClient(ip, candidate.port)) continue;

        const double until = eng::Time::FrameRealNow() + k_JoinSeconds;
        bool joined = false;
        // The connected check comes before the deadline, so a join first seen as the 12 s run out
        // still counts. A refusal that stops the session ends the loop early: a room that refuses
        // after 1 s costs 1 s, not 12.
        while (true) {
            if (session->IsConnectedClient()) {
                joined = true;
                break;
            }
            if (!SessionBusy(*session) || eng::Time::FrameRealNow() >= until) break;
            co_await eng::NextFrame();
        }
        if (joined) {
            m_Current = Phase::Connected;
            m_HasJoined = true;
            m_Joined = candidate;
            m_Status =
                fmt::format("Room {} ({}:{}, {:.0f} ms)", candidate.shard, address, candidate.port, candidate.pingMs);
            eng::LogInfo("[Quillmarch] Joined shard {} on port {} ({}/{} before joining, {:.0f} ms)", candidate.shard,
                         candidate.port, candidate.players, candidate.max, candidate.pingMs);
            co_return;
        }
        // An attempt that ran out of time may still be listening. Left up, it would look to
        // InRoomElsewhere like a room reached some other way and end the search at the next
        // candidate. The top of the loop waits out the shutdown begun here.
        if (session->IsListening()) session->Shutdown();
        eng::LogInfo("[Quillmarch] Shard {} refused ({}); trying the next one", candidate.shard, network->Status());
    }
    const GameNetwork* network = GameNetwork::Instance();
    const std::string last = network ? network->Status() : std::string();
    // An empty status or a plain "Offline" does not say why no room let the player in, so a
    // general message replaces it; other text is passed on as the reason.
    Fail(last.empty() || last == "Offline" ? "Could not join a room (all full?)" : last);
}

}  // namespace qm
