// A fight in a room whose clients reach the server over a bad line: datagrams lost, repeated,
// held back and put out of order, each way. The opponent's bot swings at the player, whose rig
// sweeps its drawn sword in front of it, and the server's own hit path judges what lands. Nobody
// may fall over or drop out, and once the line clears every peer must hold the server's life,
// health, cuts and knock-down of every player. The relay's delays are counted on the room's game
// clock, as everything else in the room is.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "../../support/BladeRoom.h"
#include "engine/system/Time.h"
#include "game/player/ScriptedPoseSource.h"
#include "support/UdpRelay.h"

namespace qm::test {
namespace {

using eng::test::RelayFaults;

struct Line {
    const char* name;
    RelayFaults faults;
    uint32_t seed;  // of the relay's chances
};

// The worst line is a quarter of all datagrams lost and a quarter repeated, each held back by 250
// to 350 ms, and each of those alone.
const Line k_Lines[] = {
    {"QuarterLost", {0.25, 0.0, 0.0, 0.0}, 3},
    {"QuarterRepeated", {0.0, 0.25, 0.0, 0.0}, 5},
    {"LateAndJittery", {0.0, 0.0, 0.25, 0.35}, 7},
    {"AllAtOnce", {0.25, 0.25, 0.25, 0.35}, 11},
};

constexpr double k_FirstBlowWithin = 25.0;  // s of game time the fight may take to land a blow
constexpr double k_FightOn = 4.0;           // s of game time the fight goes on after it
// The link's resends wait on the wall clock and double the wait with each loss, so after a run of
// losses over this line the next resend of a held-up command can be tens of wall seconds away
// when the line clears, and a room on the game clock runs many game seconds in one of those. The
// wait is long for that, and ends as soon as the peers agree.
constexpr double k_ClearWithin = 600.0;  // s of game time
constexpr float k_SweepPeriod = 1.2f;       // s of one sweep of the player's sword, there and back
constexpr float k_SweepWidth = 0.35f;       // m to each side

class BadLineRoomTest : public BladeRoom, public testing::WithParamInterface<Line> {
protected:
    // The line starts clean, so the room comes together as it always does; the test spoils it.
    uint16_t JoinPort(eng::NetSession& server) override {
        m_Relay = std::make_unique<eng::test::UdpRelay>(server.Port(), RelayFaults{}, GetParam().seed);
        m_Relay->SetClock([] { return eng::Time::RealNow(); });
        m_AlsoPump = [this] { m_Relay->Pump(); };
        return m_Relay->Port();
    }

    // The opponent's bot, on its own client, swings at whoever stands nearest.
    void Attack(bool on) {
        NetworkPlayer* bot = CopyOn<NetworkPlayer>(*m_Theirs, m_Bot->NetId());
        ASSERT_NE(bot, nullptr);
        auto* body = bot->Object().GetComponent<ScriptedPoseSource>();
        ASSERT_NE(body, nullptr);
        body->targetProvider = [self = eng::Ref<NetworkPlayer>(bot)]() -> std::optional<eng::Vec3> {
            if (NetworkPlayer* player = self.Get()) return player->NearestOpponentHead();
            return std::nullopt;
        };
        body->SetMode(on ? ScriptedPoseSource::Mode::Attack : ScriptedPoseSource::Mode::Guard);
    }

    bool Blooded(const NetworkPlayer& player) const {
        return player.IsDead() || player.Dismember.Value().Any() ||
               player.Health.Value().health < player.Health.Value().maxHealth;
    }

    static std::string Text(const HealthState& h) {
        return fmt::format("{} of {} bleeding {} (supplies {} {} in hand {} {}, limbs {} {} {} {}, breath {}, eyes {}, "
                           "guts {})",
                           h.health, h.maxHealth, h.bleedRate, h.bandages, h.tourniquets, h.supplyLeft, h.supplyRight,
                           h.armLeft, h.armRight, h.legLeft, h.legRight, h.breath, h.eyes, h.guts);
    }

    // Each peer's copy of each player holds what the server holds; a missing copy names itself.
    std::string Disagreement() const {
        for (const NetworkPlayer* served : {m_Human, m_Bot}) {
            for (eng::NetSession* peer : {m_Mine, m_Theirs}) {
                const NetworkPlayer* copy = CopyOn<NetworkPlayer>(*peer, served->NetId());
                const std::string who = m_Labels.at(peer) + "'s copy of player " + std::to_string(served->NetId());
                if (!copy) return who + " is gone";
                if (!(copy->Life.Value() == served->Life.Value())) return who + ": life";
                if (!(copy->Health.Value() == served->Health.Value())) {
                    return who + ": health " + Text(copy->Health.Value()) + " where the server has " +
                           Text(served->Health.Value());
                }
                if (!(copy->Dismember.Value() == served->Dismember.Value())) return who + ": cuts";
                if (!(copy->Knock.Value() == served->Knock.Value())) return who + ": knock-down";
            }
        }
        return {};
    }

    std::unique_ptr<eng::test::UdpRelay> m_Relay;
};

TEST_P(BadLineRoomTest, AFightOverTheLineEndsWithEveryPeerHoldingTheServersState) {
    ASSERT_TRUE(DrawSword());
    const eng::Vec3 rest = m_Hands[1];
    m_Script = [this, rest](double t) {
        const double phase = 2.0 * std::numbers::pi * t / k_SweepPeriod;
        m_Hands[1] = rest + eng::Vec3(k_SweepWidth * static_cast<float>(std::sin(phase)), 0.1f, 0.25f);
    };
    Attack(true);
    ASSERT_FALSE(HasFatalFailure());
    m_Relay->SetFaults(GetParam().faults);

    const auto together = [this] {
        return m_Mine->IsConnectedClient() && m_Theirs->IsConnectedClient() && m_Server->ConnectedCount() == 2;
    };
    const auto blowLanded = [this] { return Blooded(*m_Human) || Blooded(*m_Bot); };
    PumpUntil([&] { return !together() || blowLanded(); }, k_FirstBlowWithin);
    ASSERT_TRUE(together()) << "a peer dropped out over the line";
    ASSERT_TRUE(blowLanded()) << "no blow landed: the fight did not happen";
    PumpUntil([&] { return !together(); }, k_FightOn);
    ASSERT_TRUE(together()) << "a peer dropped out over the line";
    if (GetParam().faults.dropChance > 0) {
        EXPECT_GT(m_Relay->Dropped(), 0u);
    }
    if (GetParam().faults.duplicateChance > 0) {
        EXPECT_GT(m_Relay->Duplicated(), 0u);
    }

    // The fight stops and the line clears: what was lost is sent again and what is late arrives.
    Attack(false);
    m_Script = nullptr;
    m_Relay->SetFaults({});
    PumpUntil([&] { return !together() || Disagreement().empty(); }, k_ClearWithin);
    ASSERT_TRUE(together()) << "a peer dropped out once the line was clean";
    EXPECT_EQ(Disagreement(), "");
}

void PrintTo(const Line& line, std::ostream* out) { *out << line.name; }

INSTANTIATE_TEST_SUITE_P(Lines, BadLineRoomTest, testing::ValuesIn(k_Lines),
                         [](const testing::TestParamInfo<Line>& line) { return std::string(line.param.name); });

}  // namespace
}  // namespace qm::test
