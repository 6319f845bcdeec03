// The scripted duel as real programs on loopback: a room, a victim and an attacker against the
// real account service over TLS, then a returning player; and the one-process host beside a
// connecting client. Every program must end on its own with exit code 0 and its pass line.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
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

// The players keep their device credentials in a settings folder of the test's own, not the user's.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : m_Name(name) {
        if (const char* old = std::getenv(name)) m_Old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (m_Old) {
            setenv(m_Name.c_str(), m_Old->c_str(), 1);
        } else {
            unsetenv(m_Name.c_str());
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_Name;
    std::optional<std::string> m_Old;
};

// Each program's whole log is kept in the test's folder; a failed run shows the end of each.
class Logs {
public:
    explicit Logs(std::filesystem::path folder) : m_Folder(std::move(folder)) {}
    ~Logs() {
        for (const auto& [name, process] : m_Processes) {
            std::ofstream file(m_Folder / (name + ".log"));
            for (const std::string& line : process->Lines()) file << line << '\n';
            if (!::testing::Test::HasFailure()) continue;
            const std::vector<std::string>& lines = process->Lines();
            const size_t from = lines.size() > k_TailLines ? lines.size() - k_TailLines : 0;
            std::string tail;
            for (size_t i = from; i < lines.size(); ++i) tail += "  " + lines[i] + "\n";
            std::printf("--- last lines of the %s (log %s):\n%s", name.c_str(), (m_Folder / (name + ".log")).c_str(),
                        tail.c_str());
        }
    }
    Logs(const Logs&) = delete;
    Logs& operator=(const Logs&) = delete;

    ChildProcess& Start(const std::string& name, const std::vector<std::string>& args) {
        m_Processes.emplace_back(name, std::make_unique<ChildProcess>(QM_PROGRAM, args));
        return *m_Processes.back().second;
    }

private:
    static constexpr size_t k_TailLines = 40;
    std::filesystem::path m_Folder;
    std::vector<std::pair<std::string, std::unique_ptr<ChildProcess>>> m_Processes;
};

// The program's exit code once it has given its verdict.
std::optional<int> Verdict(ChildProcess& process) { return process.WaitForExit(k_RunTimeout); }

TEST(DuelProcessTest, TheScriptedDuelPassesInEveryRoleAgainstTheRealAccountService) {
    TemporaryFolder data;
    const ScopedEnv settings("XDG_CONFIG_HOME", (data.Path() / "settings").string());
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
    Logs logs(data.Path());

    // The room keeps its training dummy: once the victim has gone, the attacker's crate needs someone.
    ChildProcess& server = logs.Start(
        "server", with({"-server", "-headless", "-smoketest", "server", "-port", room, "-serverKey", k_ServerKey}));
    ASSERT_TRUE(server.WaitForLine("listening on UDP", k_StartTimeout));
    const std::string matchmake = "127.0.0.1:" + room;
    ChildProcess& victim = logs.Start(
        "victim", with({"-headless", "-smoketest", "victim", "-profile", "victim", "-matchmake", matchmake}));
    ChildProcess& attacker = logs.Start(
        "attacker", with({"-headless", "-smoketest", "attacker", "-profile", "attacker", "-matchmake", matchmake}));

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
    ChildProcess& returning =
        logs.Start("returning", with({"-headless", "-smoketest", "returning", "-profile", "attacker"}));
    EXPECT_EQ(Verdict(returning), 0);
    EXPECT_TRUE(SaidLine(returning, "SMOKE PASS: returning player skipped onboarding"));
}

TEST(DuelProcessTest, AHostAndAConnectingClientFightTheirDuelToAPass) {
    TemporaryFolder data;
    const ScopedEnv settings("XDG_CONFIG_HOME", (data.Path() / "settings").string());
    AccountServiceProcess accounts(QM_ACCOUNTS_PROGRAM, data.Path() / "accounts", k_ServerKey);
    ASSERT_TRUE(accounts.Start(k_StartTimeout));
    const std::optional<uint16_t> port = FreeRoomPorts(1, k_StatusOffset);
    ASSERT_TRUE(port);
    const std::string room = std::to_string(*port);
    Logs logs(data.Path());
    ChildProcess& host =
        logs.Start("host", {"-headless", "-smoketest", "host", "-port", room, "-serverKey", k_ServerKey, "-profile",
                            "host", "-backend", accounts.BaseUrl(), "-backendPin", accounts.Pin()});
    ChildProcess& client = logs.Start("client", {"-headless", "-smoketest", "client", "-port", room, "-connect",
                                                 "127.0.0.1", "-matchmake", "127.0.0.1:" + room, "-profile", "client",
                                                 "-backend", accounts.BaseUrl(), "-backendPin", accounts.Pin()});
    EXPECT_EQ(Verdict(host), 0);
    EXPECT_EQ(Verdict(client), 0);
    EXPECT_TRUE(SaidLine(host, "SMOKE PASS: "));
    EXPECT_TRUE(SaidLine(client, "SMOKE PASS: "));
}

}  // namespace
}  // namespace qm::test
