// The scripted duel as real programs on loopback: a room, a victim and an attacker against the
// real account service over TLS, then a returning player; the same duel through a rough line; and
// the one-process host beside a connecting client. Every program ends on its own with its verdict.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "support/ChildProcess.h"
#include "support/ProgramRoom.h"
#include "support/RoomPorts.h"
#include "support/UdpRelay.h"

namespace qm::test {
namespace {

using eng::test::ChildProcess;
using eng::test::CountLines;
using eng::test::FreeRoomPorts;
using eng::test::RelayFaults;
using eng::test::SaidLine;
using eng::test::UdpRelay;

constexpr double k_StartTimeout = eng::test::k_ProgramStartTimeout;
constexpr double k_RunTimeout = 400;  // s; above the self-test's own time-out
constexpr const char* k_ServerKey = "duel-test-server-key-0123456789abcdef";
constexpr uint16_t k_StatusOffset = 100;

// One duel's surroundings, with the room's key.
class Duel : public eng::test::ProgramRoom {
public:
    Duel() : ProgramRoom(k_ServerKey) {}
};

// The program's exit code once it has given its verdict.
std::optional<int> Verdict(ChildProcess& process) { return process.WaitForExit(k_RunTimeout); }

// A room's game and status ports moved onto a line with delay, jitter and loss: the players join
// the relay's port and the matchmaker asks the relay's status port.
class RoughLine {
public:
    RoughLine(uint16_t roomPort, uint16_t linePort, RelayFaults faults)
        : m_Game(roomPort, faults, 7, linePort),
          m_Status(static_cast<uint16_t>(roomPort + k_StatusOffset), faults, 11,
                   static_cast<uint16_t>(linePort + k_StatusOffset)),
          m_Pump([this]() {
              while (!m_Stop) {
                  m_Game.Pump();
                  m_Status.Pump();
                  std::this_thread::sleep_for(std::chrono::microseconds(500));
              }
          }) {}
    ~RoughLine() {
        m_Stop = true;
        m_Pump.join();
    }
    RoughLine(const RoughLine&) = delete;
    RoughLine& operator=(const RoughLine&) = delete;

    bool Ok() const { return m_Game.Ok() && m_Status.Ok(); }

private:
    UdpRelay m_Game;
    UdpRelay m_Status;
    std::atomic<bool> m_Stop{false};
    std::thread m_Pump;
};

TEST(DuelProcessTest, TheScriptedDuelPassesInEveryRoleAgainstTheRealAccountService) {
    Duel duel;
    ASSERT_TRUE(duel.StartAccounts());
    const std::optional<uint16_t> port = FreeRoomPorts(1, k_StatusOffset);
    ASSERT_TRUE(port);
    const std::string room = std::to_string(*port);

    // The room keeps its training dummy: once the victim has gone, the attacker's crate needs someone.
    ChildProcess& server = duel.Start(
        "server", {"-server", "-headless", "-smoketest", "server", "-port", room, "-serverKey", k_ServerKey});
    ASSERT_TRUE(server.WaitForLine("listening on UDP", k_StartTimeout));
    const std::string matchmake = "127.0.0.1:" + room;
    ChildProcess& victim =
        duel.Start("victim", {"-headless", "-smoketest", "victim", "-profile", "victim", "-matchmake", matchmake});
    ChildProcess& attacker = duel.Start(
        "attacker", {"-headless", "-smoketest", "attacker", "-profile", "attacker", "-matchmake", matchmake});

    EXPECT_EQ(Verdict(victim), 0);
    EXPECT_EQ(Verdict(attacker), 0);
    EXPECT_EQ(Verdict(server), 0);
    EXPECT_TRUE(SaidLine(victim, "SMOKE PASS: victim flow complete"));
    // Two 5 s respawns seen by the victim, two kills paid 20 coins each to the attacker.
    EXPECT_TRUE(SaidLine(victim, "death 2 confirmed"));
    EXPECT_TRUE(SaidLine(attacker, "kill 1 rewarded by the backend: +20 coins"));
    EXPECT_TRUE(SaidLine(attacker, "kill 2 rewarded by the backend: +20 coins"));
    EXPECT_TRUE(SaidLine(attacker, "rejoined with the purchased loadout: axe"));
    EXPECT_TRUE(SaidLine(attacker, "the thrown prop hit: "));
    EXPECT_TRUE(SaidLine(attacker, "SMOKE PASS: attacker flow complete"));
    EXPECT_TRUE(SaidLine(server, "SMOKE PASS: shard"));
    EXPECT_FALSE(SaidLine(server, "ANTICHEAT"));

    // The attacker's account comes back with its progress and without onboarding.
    ChildProcess& returning = duel.Start("returning", {"-headless", "-smoketest", "returning", "-profile", "attacker"});
    EXPECT_EQ(Verdict(returning), 0);
    EXPECT_TRUE(SaidLine(returning, "SMOKE PASS: returning player skipped onboarding"));
}

TEST(DuelProcessTest, TheDuelEndsInAKillOverALineWithDelayJitterAndLossAndNobodyIsFlagged) {
    Duel duel;
    ASSERT_TRUE(duel.StartAccounts());
    const std::optional<uint16_t> room = FreeRoomPorts(1, k_StatusOffset);
    ASSERT_TRUE(room);
    std::optional<uint16_t> line;
    for (int attempt = 0; attempt < 10 && !line; ++attempt) {
        line = FreeRoomPorts(1, k_StatusOffset);
        if (line && (*line == *room || *line + k_StatusOffset == *room || *room + k_StatusOffset == *line))
            line.reset();
    }
    ASSERT_TRUE(line);
    // 100 ms of round trip with 20 ms of jitter: each way 40 to 60 ms; one datagram in twenty lost.
    RelayFaults faults;
    faults.dropChance = 0.05;
    faults.minDelay = 0.040;
    faults.maxDelay = 0.060;
    RoughLine rough(*room, *line, faults);
    ASSERT_TRUE(rough.Ok());

    ChildProcess& server = duel.Start("server", {"-server", "-headless", "-smoketest", "server", "-port",
                                                 std::to_string(*room), "-serverKey", k_ServerKey});
    ASSERT_TRUE(server.WaitForLine("listening on UDP", k_StartTimeout));
    const std::string matchmake = "127.0.0.1:" + std::to_string(*line);
    ChildProcess& victim =
        duel.Start("victim", {"-headless", "-smoketest", "victim", "-profile", "victim", "-matchmake", matchmake});
    ChildProcess& attacker = duel.Start(
        "attacker", {"-headless", "-smoketest", "attacker", "-profile", "attacker", "-matchmake", matchmake});

    EXPECT_EQ(Verdict(victim), 0);
    EXPECT_EQ(Verdict(attacker), 0);
    EXPECT_EQ(Verdict(server), 0);
    EXPECT_TRUE(SaidLine(victim, "death 2 confirmed"));
    EXPECT_TRUE(SaidLine(attacker, "kill 2 rewarded by the backend: +20 coins"));
    EXPECT_FALSE(SaidLine(server, "ANTICHEAT"));
}

// The host's own player comes in without a ticket, so it is a guest: its deaths pay its killer
// nothing, and the connecting attacker, who waits for its coins, is left without them when the host
// has finished and closed the room. The client's account is made and set up beforehand: a first
// launch's sign-up and set-up would otherwise race its fixed-time connection in a slow build.
TEST(DuelProcessTest, AHostFightsItsDuelButItsOwnPlayerIsAGuestWhoseDeathsPayNothing) {
    Duel duel;
    ASSERT_TRUE(duel.StartAccounts());
    const std::optional<std::string> refused = duel.SignUpAhead("client", "Smoke Attacker");
    ASSERT_FALSE(refused) << *refused;
    const std::optional<uint16_t> port = FreeRoomPorts(1, k_StatusOffset);
    ASSERT_TRUE(port);
    const std::string room = std::to_string(*port);
    ChildProcess& host = duel.Start(
        "host", {"-headless", "-smoketest", "host", "-port", room, "-serverKey", k_ServerKey, "-profile", "host"});
    ChildProcess& client = duel.Start("client", {"-headless", "-smoketest", "client", "-port", room, "-connect",
                                                 "127.0.0.1", "-matchmake", "127.0.0.1:" + room, "-profile", "client"});
    EXPECT_EQ(Verdict(host), 0);
    EXPECT_EQ(Verdict(client), 1);
    EXPECT_TRUE(SaidLine(host, "SMOKE PASS: victim flow complete"));
    EXPECT_TRUE(SaidLine(host, "death 2 confirmed"));
    EXPECT_EQ(CountLines(host, "no reward for Player1's death: both players must be signed in"), 2u);
    EXPECT_TRUE(SaidLine(client, "joined the victim's room"));
    EXPECT_FALSE(SaidLine(client, "rewarded by the backend"));
    EXPECT_TRUE(SaidLine(client, "SMOKE FAIL: disconnected before the kills"));
}

}  // namespace
}  // namespace qm::test
