// A room for a long while on the game clock, in one process on loopback: bots, each on a client of
// its own, fight with longswords on a server with the room's combat and life rules, and every
// turn-over the one that has stayed longest leaves and a new one joins. Every fighter starts in the
// last life before the wrap of the 16-bit life id, so the deaths soon carry the room past it, and
// the fighting must go on after it. At the same moment of every turn-over (all places taken, just
// before the leave) the containers that a room fills and empties are counted, and the heap's live
// bytes with them: the second half of the run may hold no more than the first.
//
// The suite runs three minutes of game time with half a room (two under the sanitizers). The long
// run, a full room for two hours of game time (about an hour of a core in an optimised build), is
// asked for by naming its length in seconds; one fighter stays all the while, and its link passes
// the wrap of the link's own sequence numbers, which no start can be chosen for:
//   QUILLMARCH_SOAK_SECONDS=7200 build/tests/soak_tests

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's own count of what its allocator has handed out and not had back.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#else
#include <malloc.h>
#endif

#include "engine/math/Rotation.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/combat/CombatSimulation.h"
#include "game/player/NetworkPlayer.h"
#include "game/player/ScriptedPoseSource.h"
#include "game/session/GameSession.h"
#include "game/session/SpawnPoint.h"
#include "game/weapons/NetworkSword.h"
#include "support/RigRoom.h"

namespace qm::test {
namespace {

constexpr int k_FullRoom = 8;  // fighters of the long run
constexpr int k_HalfRoom = 4;  // and of the suite's
#if defined(__SANITIZE_ADDRESS__)
constexpr double k_ShortRun = 120.0;  // s of game time in the suite: a sanitized frame is many times slower
#else
constexpr double k_ShortRun = 180.0;  // s of game time in the suite
#endif
constexpr double k_TurnOver = 15.0;      // s of game time between one leave and the next
constexpr double k_TwoHours = 7200.0;    // s of game time of the long run
constexpr uint16_t k_FirstLife = 65535;  // the last life before the wrap
constexpr float k_Ring = 1.6f;           // m, radius of the ring the fighters stand on
constexpr const char* k_LengthVariable = "QUILLMARCH_SOAK_SECONDS";

// Live bytes on the heap, as the allocator in use counts them.
size_t HeapBytes() {
#if defined(__SANITIZE_ADDRESS__)
    return __sanitizer_get_current_allocated_bytes();
#else
    const struct mallinfo2 info = mallinfo2();
    return info.uordblks + info.hblkhd;
#endif
}

// The length of a longer run that is asked for, in seconds of game time; none for the suite's.
std::optional<double> AskedLength() {
    const char* asked = std::getenv(k_LengthVariable);
    if (!asked) return std::nullopt;
    char* end = nullptr;
    const double seconds = std::strtod(asked, &end);
    if (end == asked || !std::isfinite(seconds) || seconds <= k_ShortRun) return std::nullopt;
    return seconds;
}

// Something the room holds, counted. Exact ones are the same at every full-room moment once the
// room is warm; others move with the fighting and may stray by a share of what they were; and what
// is kept per pair of players or items can never hold more than the pairs the room has now.
struct Tally {
    std::string name;
    std::function<size_t()> read;
    double stray = 0.0;                  // share of the first half's most allowed above it in the second half
    std::function<size_t()> bound = {};  // the most it may hold at any one moment, if any
    size_t firstMost = 0;
    size_t secondMost = 0;
};

class RoomSoak : public RigRoom {
protected:
    GameConfig Config() const override {
        GameConfig config = GameConfig::CreateDefault();
        config.net.autoDummy = false;  // bots are all the room has: no dummy comes to keep them company
        return config;
    }

    void SetUp() override {
        RigRoom::SetUp();
        if (HasFatalFailure()) return;
        RegisterContentTemplates();
        m_Length = AskedLength().value_or(k_ShortRun);
        m_Places = AskedLength() ? k_FullRoom : k_HalfRoom;
        m_Combat->Object().AddComponent<GameSession>();
        // The dead come back on the ring, facing its middle.
        for (int i = 0; i < m_Places; ++i) {
            eng::GameObject& point = eng::GameObject::Create(fmt::format("Spawn {}", i));
            point.GetTransform().SetPosition(OnRing(i));
            point.GetTransform().SetRotation(eng::Euler(0.0f, FacingMiddle(i), 0.0f));
            SpawnPoint& spawn = point.AddComponent<SpawnPoint>();
            spawn.index = i;
            spawn.dummy = true;
        }
        m_Server = &Server();
        m_AlsoPump = [this] { SendToFight(); };
        for (int i = 0; i < m_Places; ++i) Join(i);
    }

    void TearDown() override {
        m_AlsoPump = nullptr;
        RigRoom::TearDown();
    }

    eng::Vec3 OnRing(int place) const {
        const float angle = 2.0f * 3.14159265f * static_cast<float>(place) / static_cast<float>(m_Places);
        return {k_Ring * std::sin(angle), 0.0f, k_Ring * std::cos(angle)};
    }
    float FacingMiddle(int place) const {
        return 180.0f + 360.0f * static_cast<float>(place) / static_cast<float>(m_Places);
    }

    // A bot on a client of its own, armed, in its place on the ring.
    void Join(int place) {
        ++m_Joined;
        eng::NetSession& client = Client(fmt::format("fighter {}", m_Joined), m_Server->Port());
        NetworkPlayer& player =
            Spawn(*m_Server, client.LocalClientId(), OnRing(place), FacingMiddle(place), true, k_FirstLife);
        Arm(*m_Server, client.LocalClientId(), player);
        m_Fighters.push_back({&client, player.NetId(), place, false, k_FirstLife});
    }

    // Of those who come and go, the one that has stayed longest goes, as a player closing the game
    // does. The first fighter stays for the whole run, so that its link lives long enough for the
    // link's own 16-bit sequence numbers to wrap in the long run.
    // The place it leaves is given.
    int Leave() {
        const int place = m_Fighters[1].place;
        m_Fighters[1].client->Shutdown();
        m_Fighters.erase(m_Fighters.begin() + 1);
        return place;
    }

    // A bot's own client drives it; once its copy is there it walks up to the nearest and strikes.
    void SendToFight() {
        for (Fighter& fighter : m_Fighters) {
            if (fighter.fighting) continue;
            NetworkPlayer* own = CopyOn<NetworkPlayer>(*fighter.client, fighter.player);
            ScriptedPoseSource* body = own ? own->Object().GetComponent<ScriptedPoseSource>() : nullptr;
            if (!body) continue;
            body->approachTarget = true;
            body->SetMode(ScriptedPoseSource::Mode::Attack);
            fighter.fighting = true;
        }
    }

    // Sessions that have closed are let go, so that the run holds only the room's own.
    void ForgetClosedSessions() {
        std::erase_if(m_Sessions, [this](const std::unique_ptr<eng::NetSession>& session) {
            if (session->IsServer() || session->IsRunning()) return false;
            m_Labels.erase(session.get());
            return true;
        });
    }

    // The respawns since the last count, as the server has them; and the most lives a fighter has
    // been through since it joined.
    int CountRespawns() {
        int respawns = 0;
        for (Fighter& fighter : m_Fighters) {
            const NetworkPlayer* player = CopyOn<NetworkPlayer>(*m_Server, fighter.player);
            if (!player) continue;
            const uint16_t life = player->Life.Value().lifeId;
            respawns += static_cast<uint16_t>(life - fighter.life);
            fighter.life = life;
            m_MostLives = std::max<int>(m_MostLives, static_cast<uint16_t>(life - k_FirstLife));
        }
        return respawns;
    }

    std::vector<Tally> Tallies() {
        const CombatSimulation* sim = m_Combat->Simulation();
        // The entries of one kind that every tracked item keeps, summed over the items: each keeps
        // at most one a combatant.
        const auto perItem = [sim](auto entries) {
            return [sim, entries] {
                size_t count = 0;
                for (const auto& [id, track] : sim->Swords()) count += (track.*entries).size();
                return count;
            };
        };
        const auto itemsByCombatants = [sim] { return sim->Swords().size() * sim->Combatants().size(); };
        return {
            {"sessions", [] { return eng::NetSession::All().size(); }},
            {"server's objects", [this] { return m_Server->SpawnedObjects().size(); }},
            {"server's clients", [this] { return static_cast<size_t>(m_Server->ConnectedCount()); }},
            {"players, every copy", [] { return NetworkPlayer::All().size(); }},
            {"items, every copy", [] { return NetworkSword::All().size(); }},
            {"combat players", [this] { return m_Combat->Players().size(); }},
            {"combat items", [this] { return m_Combat->Swords().size(); }},
            {"combatants", [sim] { return sim->Combatants().size(); }},
            {"tracked items", [sim] { return sim->Swords().size(); }},
            {"strike trackers", perItem(&CombatSimulation::SwordTrack::trackers), 0.0, itemsByCombatants},
            {"clash times", perItem(&CombatSimulation::SwordTrack::lastClashByOwner), 0.0, itemsByCombatants},
            {"ignored collider pairs", [] { return eng::Physics::IgnoredPairCount(); }},
            {"grapples", [this] { return m_Combat->Grapples().size(); }, 0.0,
             [this] { return 2 * m_Combat->Players().size(); }},
            {"wound memory", [this] { return m_Combat->WoundMemoryCount(); }, 0.0,
             // by striking item (a fist among them) and victim
             [this] {
                 const size_t players = m_Combat->Players().size();
                 return (m_Combat->Swords().size() + 2 * players) * players;
             }},
            {"pose and blade samples",
             [sim] {
                 size_t count = 0;
                 for (const auto& [id, track] : sim->Swords()) count += static_cast<size_t>(track.history.Count());
                 for (const auto& [id, combatant] : sim->Combatants()) {
                     count += static_cast<size_t>(combatant.body.Count());
                 }
                 return count;
             },
             0.25},
            {"scene objects", [] { return static_cast<size_t>(eng::Scene::ObjectCount()); }, 0.1},
            {"heap bytes", [] { return HeapBytes(); }, 0.1},
        };
    }

    struct Fighter {
        eng::NetSession* client = nullptr;
        eng::NetObjectId player = 0;
        int place = 0;  // on the ring
        bool fighting = false;
        uint16_t life = k_FirstLife;  // the life it was in at the last count
    };

    double m_Length = k_ShortRun;  // s of game time
    int m_Places = k_HalfRoom;     // fighters in the room at once
    eng::NetSession* m_Server = nullptr;
    std::deque<Fighter> m_Fighters;
    int m_Joined = 0;
    int m_MostLives = 0;
};

TEST_F(RoomSoak, ARoomWithJoinsAndLeavesPastTheLifeIdWrapHoldsFlatMemory) {
    const int turns = static_cast<int>(m_Length / k_TurnOver);
    std::vector<Tally> tallies = Tallies();
    int respawns[2] = {0, 0};  // in each half
    for (int turn = 1; turn <= turns; ++turn) {
        PumpFor(k_TurnOver);
        ASSERT_EQ(m_Server->ConnectedCount(), m_Places) << "a fighter was let go at turn " << turn;
        const bool second = turn > turns / 2;
        respawns[second] += CountRespawns();
        // The first turn-over is the room warming up: items taken, caches filled.
        if (turn > 1) {
            for (Tally& tally : tallies) {
                const size_t now = tally.read();
                size_t& most = second ? tally.secondMost : tally.firstMost;
                most = std::max(most, now);
                if (tally.bound) {
                    EXPECT_LE(now, tally.bound()) << tally.name << " at turn " << turn;
                }
            }
        }
        Join(Leave());
        ForgetClosedSessions();
    }

    std::printf("%-24s %14s %14s\n", "after the warm-up", "first half", "second half");
    for (const Tally& tally : tallies) {
        std::printf("%-24s %14zu %14zu\n", tally.name.c_str(), tally.firstMost, tally.secondMost);
        if (tally.bound) continue;
        const auto allowed = static_cast<size_t>(std::ceil(static_cast<double>(tally.firstMost) * (1.0 + tally.stray)));
        EXPECT_LE(tally.secondMost, allowed) << tally.name << " grew";
    }
    std::printf("respawns: %d in the first half, %d in the second\n", respawns[0], respawns[1]);
    const uint64_t stayerSent = m_Fighters.front().client->Stats().packetsSent;
    std::printf("datagrams the staying fighter's client sent: %llu\n", static_cast<unsigned long long>(stayerSent));
    // The fighting went on all the way, and past the wrap: a fighter died in its second life, the
    // one numbered 0, and came back as life 1.
    EXPECT_GT(respawns[1], 0) << "nobody died and came back in the second half";
    EXPECT_GE(m_MostLives, 2) << "no fighter died after the wrap of its life id";
    // Over its two channels, each numbered on its own: more than twice the 16-bit range passes a wrap.
    if (m_Length >= k_TwoHours) {
        EXPECT_GT(stayerSent, 2u * 65536u) << "the link's sequence numbers did not wrap";
    }
}

}  // namespace
}  // namespace qm::test
