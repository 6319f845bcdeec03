// The scripted duel as real programs on loopback: a room, a victim and an attacker against the
// real account service over TLS, then a returning player; and the one-process host beside a
// connecting client. Every program must end on its own with exit code 0 and its pass line.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "support/AccountServiceProcess.h"
#include "support/ChildProcess.h"
#include "support/RoomPorts.h"

namespace qm::test {
namespace {

using eng::test::AccountServiceProcess;
using eng::test::ChildProcess;
using eng::test::FreeRoomPorts;
using eng::test::TemporaryFolder;

constexpr double k_StartTimeout = 30;  // s; a sanitizer build starts slowly on a busy machine
constexpr double k_RunTimeout = 300;   // s; above the self-test's own time-out
constexpr const char* k_ServerKey = "duel-test-server-key-0123456789abcdef";
constexpr uint16_t k_StatusOffset = 100;

bool SaidLine(const ChildProcess& process, std::string_view text) {
    for (const std::string& line : process.Lines()) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

// The program's exit code once it has given its verdict.
std::optional<int> Verdict(ChildProcess& process) { return process.WaitForExit(k_RunTimeout); }

TEST(DuelProcessTest, TheScriptedDuelPassesInEveryRoleAgainstTheRealAccountService) {
    TemporaryFolder data;
    AccountServiceProcess accounts(QM_ACCOUNTS_PROGRAM, data.Path() / "accounts", k_ServerKey);
    ASSERT_TRUE(accounts.Start(k_StartTimeout));
    const std::optional<uint16_t> port = FreeRoomPorts(1, k_StatusOffset);
    ASSERT_TRUE(port);
    const std::string room = std::to_string(*port);
    const std::vector<std::string> backend = {"-backend", accounts.BaseUrl(), "-backendPin", accounts.Pin()};
    const auto with = [&backend](std::vector<std::string> args) {
        args.insert(args.end(), backend.begin(), backend.end());
        return args;
    };

    ChildProcess server(QM_PROGRAM, with({"-server", "-headless", "-smoketest", "server", "-port", room, "-serverKey",
                                          k_ServerKey, "-noDummy"}));
    ASSERT_TRUE(server.WaitForLine("listening on UDP", k_StartTimeout));
    const std::string matchmake = "127.0.0.1:" + room;
    ChildProcess victim(QM_PROGRAM, with({"-headless", "-smoketest", "victim", "-matchmake", matchmake}));
    ChildProcess attacker(QM_PROGRAM, with({"-headless", "-smoketest", "attacker", "-matchmake", matchmake}));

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

    // The attacker's account comes back with its progress and without onboarding.
    ChildProcess returning(QM_PROGRAM, with({"-headless", "-smoketest", "returning"}));
    EXPECT_EQ(Verdict(returning), 0);
    EXPECT_TRUE(SaidLine(returning, "SMOKE PASS: returning player skipped onboarding"));
}

TEST(DuelProcessTest, AHostAndAConnectingClientFightTheirDuelToAPass) {
    const std::optional<uint16_t> port = FreeRoomPorts(1, k_StatusOffset);
    ASSERT_TRUE(port);
    const std::string room = std::to_string(*port);
    ChildProcess host(QM_PROGRAM, {"-headless", "-smoketest", "host", "-port", room, "-noDummy"});
    ChildProcess client(QM_PROGRAM, {"-headless", "-smoketest", "client", "-port", room, "-connect", "127.0.0.1"});
    EXPECT_EQ(Verdict(host), 0);
    EXPECT_EQ(Verdict(client), 0);
    EXPECT_TRUE(SaidLine(host, "SMOKE PASS: "));
    EXPECT_TRUE(SaidLine(client, "SMOKE PASS: "));
}

}  // namespace
}  // namespace qm::test
