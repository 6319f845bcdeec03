// Programs killed outright, as a crash, an out-of-memory kill or a pulled plug would end them, while
// the others go on: a client killed in a room gives back its place and its account, a killed room
// sends its players back to the lobby, and a kill made while the account service is down and
// coming back is paid once. Each waits on what the programs say, never on a fixed time.

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <optional>
#include <string>
#include <vector>

#include "game/config/NetConfig.h"
#include "support/ChildProcess.h"
#include "support/ProgramRoom.h"
#include "support/RoomPorts.h"
#include "support/StatusQuery.h"

namespace qm::test {
namespace {

using eng::test::AskStatus;
using eng::test::ChildProcess;
using eng::test::CountLines;
using eng::test::FreeRoomPorts;
using eng::test::ProgramRoom;
using eng::test::SaidLine;

constexpr double k_StartTimeout = eng::test::k_ProgramStartTimeout;
// A killed peer says no goodbye: the other end finds it gone once it has heard nothing for the
// link's silence limit (10 s), and a sanitizer build's frames may stretch that a good deal.
constexpr double k_SilenceTimeout = 90;  // s
constexpr double k_RunTimeout = 400;     // s; above the self-test's own time-out
constexpr double k_StopTimeout = 30;     // s
constexpr const char* k_ServerKey = "killed-test-server-key-0123456789abcdef";
constexpr uint16_t k_StatusOffset = 100;

std::string Text(uint16_t port) { return std::to_string(port); }

// The players the room's status port counts, as the matchmaker would read them.
std::optional<std::string> PlayersAnswered(uint16_t gamePort, int nonce) {
    const std::string protocol = NetConfig{}.protocolVersion;
    const std::optional<std::string> answer =
        AskStatus(static_cast<uint16_t>(gamePort + k_StatusOffset), fmt::format("QMQ|{}|{}", protocol, nonce));
    if (!answer) return std::nullopt;
    // QMA|protocol|nonce|players|max|shard|port
    const std::string head = fmt::format("QMA|{}|{}|", protocol, nonce);
    if (answer->rfind(head, 0) != 0) return *answer;
    const std::string rest = answer->substr(head.size());
    return rest.substr(0, rest.find('|', rest.find('|') + 1));
}

TEST(KilledProcessTest, AKilledClientGivesBackItsPlaceAndItsAccount) {
    ProgramRoom room(k_ServerKey);
    ASSERT_TRUE(room.StartAccounts());
    const std::optional<std::string> refused = room.SignUpAhead("keeper", "Keeper");
    ASSERT_FALSE(refused) << *refused;
    const std::optional<uint16_t> port = FreeRoomPorts(1, k_StatusOffset);
    ASSERT_TRUE(port);
    // One place only: the returning player gets in only if the killed one's place is free again.
    ChildProcess& server = room.Start("server", {"-server", "-headless", "-port", Text(*port), "-shard", "1",
                                                 "-maxplayers", "1", "-serverKey", k_ServerKey});
    ASSERT_TRUE(server.WaitForLine("listening on UDP", k_StartTimeout));
    const std::vector<std::string> player{"-headless", "-profile", "keeper", "-matchmake", "127.0.0.1:" + Text(*port)};

    ChildProcess& first = room.Start("first", player);
    ASSERT_TRUE(server.WaitForLine("[Quillmarch] Client 1 joined shard 1 (1/1)", k_StartTimeout));
    EXPECT_EQ(PlayersAnswered(*port, 1), "1|1");
    first.Signal(SIGKILL);
    EXPECT_FALSE(first.WaitForExit(k_StopTimeout).has_value()) << "killed, it gives no exit code";
    ASSERT_TRUE(server.WaitForLine("[Quillmarch] Client 1 left shard 1", k_SilenceTimeout));
    EXPECT_EQ(PlayersAnswered(*port, 2), "0|1");

    // The same account, on the one place.
    ChildProcess& again = room.Start("again", player);
    ASSERT_TRUE(server.WaitForLine("[Quillmarch] Client 2 joined shard 1 (1/1)", k_StartTimeout));
    EXPECT_TRUE(again.WaitForLine("[Quillmarch] Joined shard", k_StartTimeout));
    EXPECT_EQ(PlayersAnswered(*port, 3), "1|1");
    EXPECT_FALSE(SaidLine(server, "Refused client"));

    again.Signal(SIGTERM);
    EXPECT_EQ(again.WaitForExit(k_StopTimeout), 0);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(k_StopTimeout), 0);
}

TEST(KilledProcessTest, AKilledRoomSendsItsPlayersBackToTheLobby) {
    const std::optional<uint16_t> port = FreeRoomPorts(1, k_StatusOffset);
    ASSERT_TRUE(port);
    ChildProcess server(QM_PROGRAM, {"-server", "-headless", "-port", Text(*port)});
    ASSERT_TRUE(server.WaitForLine("listening on UDP", k_StartTimeout));
    ChildProcess first(QM_PROGRAM, {"-headless", "-connect", "127.0.0.1:" + Text(*port)});
    ChildProcess second(QM_PROGRAM, {"-headless", "-connect", "127.0.0.1:" + Text(*port)});
    ASSERT_TRUE(server.WaitForLine("[Quillmarch] Client 2 joined shard", k_StartTimeout));

    server.Signal(SIGKILL);
    EXPECT_FALSE(server.WaitForExit(k_StopTimeout).has_value());
    // Nobody told them: each finds the room silent, says so and is back where it started.
    EXPECT_TRUE(first.WaitForLine("[Quillmarch] Back in the lobby (Disconnected)", k_SilenceTimeout));
    EXPECT_TRUE(second.WaitForLine("[Quillmarch] Back in the lobby (Disconnected)", k_SilenceTimeout));
    // And they are still running, to be stopped as a service manager would.
    for (ChildProcess* player : {&first, &second}) {
        player->Signal(SIGTERM);
        EXPECT_EQ(player->WaitForExit(k_StopTimeout), 0);
    }
}

// The service goes down once the attacker is in the room, before its first kill, and comes back
// on the same port with the data it kept once the room has made that kill: the room's post of the
// kill finds nobody, tries again and is answered. The attacker checks its balance itself.
TEST(KilledProcessTest, AKillMadeWhileTheAccountServiceRestartsIsPaidOnce) {
    ProgramRoom duel(k_ServerKey);
    ASSERT_TRUE(duel.StartAccounts());
    const std::optional<uint16_t> port = FreeRoomPorts(1, k_StatusOffset);
    ASSERT_TRUE(port);
    ChildProcess& server = duel.Start(
        "server", {"-server", "-headless", "-smoketest", "server", "-port", Text(*port), "-serverKey", k_ServerKey});
    ASSERT_TRUE(server.WaitForLine("listening on UDP", k_StartTimeout));
    const std::string matchmake = "127.0.0.1:" + Text(*port);
    ChildProcess& victim =
        duel.Start("victim", {"-headless", "-smoketest", "victim", "-profile", "victim", "-matchmake", matchmake});
    ChildProcess& attacker = duel.Start(
        "attacker", {"-headless", "-smoketest", "attacker", "-profile", "attacker", "-matchmake", matchmake});

    ASSERT_TRUE(attacker.WaitForLine("SMOKE: joined the victim's room", k_RunTimeout));
    duel.Accounts().KillHard();
    ASSERT_TRUE(server.WaitForLine("[Quillmarch] DEATH", k_RunTimeout));
    ASSERT_TRUE(duel.Accounts().Restart(k_StartTimeout));

    EXPECT_EQ(victim.WaitForExit(k_RunTimeout), 0);
    EXPECT_EQ(attacker.WaitForExit(k_RunTimeout), 0);
    EXPECT_EQ(server.WaitForExit(k_RunTimeout), 0);
    EXPECT_TRUE(SaidLine(attacker, "kill 1 rewarded by the backend: +20 coins"));
    EXPECT_TRUE(SaidLine(attacker, "kill 2 rewarded by the backend: +20 coins"));
    EXPECT_TRUE(SaidLine(attacker, "back in the lobby room; backend balance 40 coins"));
    EXPECT_EQ(CountLines(server, "[Quillmarch] REWARD +20 coins"), 2u);
    EXPECT_FALSE(SaidLine(server, "could not be reported"));
    EXPECT_FALSE(SaidLine(server, "granted nothing"));
    // Both kills were paid by the service that came back: the first was made while it was down.
    eng::test::AccountServiceProcess& accounts = duel.Accounts();
    accounts.WaitForLine("\x01", 0.0);  // takes in what it has said
    EXPECT_EQ(CountLines(*accounts.Process(), "POST /v1/server/kill -> 200"), 2u);
}

}  // namespace
}  // namespace qm::test
