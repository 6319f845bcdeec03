// Rooms as real programs on loopback: the dedicated server's status answers, its refusals as the
// joining client receives them, a port it cannot have, and the matchmaker falling through a room
// that turns out to be full.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <thread>

#include "engine/system/Log.h"
#include "game/accounts/JoinTicket.h"
#include "game/session/SessionFixture.h"
#include "support/ChildProcess.h"
#include "support/RoomPorts.h"
#include "support/StatusQuery.h"
#include "support/StatusResponder.h"

namespace qm::test {
namespace {

using eng::test::AskStatus;
using eng::test::ChildProcess;
using eng::test::StatusResponder;
using ::testing::StartsWith;

constexpr double k_StartTimeout = 30;   // s; a sanitizer build starts slowly on a busy machine
constexpr double k_GoodbyeTimeout = 5;  // s
constexpr std::string_view k_Protocol = "quillmarch-proto-11";

std::string Text(uint16_t port) { return std::to_string(port); }

// The room says it listens before its first frame has run, and a joiner's attempts count from the
// moment it starts; on a busy machine that first frame can outlast all of them. The status port
// answers from the same frames, so an answer there means the room is taking joiners.
bool Answering(uint16_t gamePort) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(k_StartTimeout);
    while (std::chrono::steady_clock::now() < deadline) {
        if (AskStatus(gamePort + 100, fmt::format("QMQ|{}|1", k_Protocol))) return true;
    }
    return false;
}

// Bare sessions of the test's own that join a real room with a payload of the test's choosing.
class Joiners {
public:
    // The reason the room gave, or empty when it let the joiner in (the joiner then stays).
    std::string Join(uint16_t port, const std::string& payload) {
        m_Sessions.push_back(std::make_unique<eng::NetSession>());
        eng::NetSession& session = *m_Sessions.back();
        session.Settings().shutdownLinger = 0.2;
        session.SetConnectionPayload({payload.begin(), payload.end()});
        if (!session.StartClient("127.0.0.1", port)) return "did not start";
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
        while (!session.IsConnectedClient() && session.IsRunning() && std::chrono::steady_clock::now() < deadline) {
            Pump();
        }
        if (session.IsConnectedClient()) return "";
        return session.IsRunning() ? "no answer" : session.DisconnectReason();
    }

    ~Joiners() {
        for (auto& session : m_Sessions) session->Shutdown();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (std::chrono::steady_clock::now() < deadline) {
            bool running = false;
            for (auto& session : m_Sessions) running = running || session->IsRunning();
            if (!running) break;
            Pump();
        }
    }

private:
    void Pump() {
        for (auto& session : m_Sessions) {
            session->Update();
            session->Flush();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    std::vector<std::unique_ptr<eng::NetSession>> m_Sessions;
};

bool NeverSaid(const ChildProcess& program, std::string_view text) {
    for (const std::string& line : program.Lines()) {
        if (line.find(text) != std::string::npos) return false;
    }
    return true;
}

using RoomProcessTest = SessionTest;

TEST_F(RoomProcessTest, ADedicatedServerAnswersStatusQueriesAndCountsItsPlayers) {
    const std::optional<uint16_t> port = eng::test::FreeRoomPorts(1, 100);
    ASSERT_TRUE(port);
    ChildProcess server(QM_PROGRAM, {"-server", "-headless", "-port", Text(*port), "-shard", "2"});
    ASSERT_TRUE(server.WaitForLine(fmt::format("[Quillmarch] Shard 2 listening on UDP {} (max 8 players)", *port),
                                   k_StartTimeout));
    const uint16_t statusPort = *port + 100;
    EXPECT_EQ(AskStatus(statusPort, fmt::format("QMQ|{}|77", k_Protocol)),
              fmt::format("QMA|{}|77|0|8|2|{}", k_Protocol, *port));

    ChildProcess client(QM_PROGRAM, {"-headless", "-connect", "127.0.0.1:" + Text(*port)});
    ASSERT_TRUE(server.WaitForLine("[Quillmarch] Client 1 joined shard 2 (1/8)", k_StartTimeout));
    EXPECT_EQ(AskStatus(statusPort, fmt::format("QMQ|{}|78", k_Protocol)),
              fmt::format("QMA|{}|78|1|8|2|{}", k_Protocol, *port));

    client.Signal(SIGTERM);
    EXPECT_EQ(client.WaitForExit(k_StartTimeout), 0);
    // Told by the client's goodbye, well before a silent link would time out (10 s).
    EXPECT_TRUE(server.WaitForLine("[Quillmarch] Client 1 left shard 2", k_GoodbyeTimeout));
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(k_StartTimeout), 0);
}

TEST_F(RoomProcessTest, ADedicatedServerThatCannotHaveItsPortSaysSoAndExitsWithOne) {
    const std::optional<uint16_t> port = eng::test::FreeRoomPorts(1, 100);
    ASSERT_TRUE(port);
    eng::UdpSocket squatter;
    ASSERT_TRUE(squatter.Bind("0.0.0.0", *port));
    ChildProcess server(QM_PROGRAM, {"-server", "-headless", "-port", Text(*port), "-shard", "4"});
    EXPECT_TRUE(server.WaitForLine(fmt::format("[Quillmarch] Shard 4 failed to start (UDP {} in use?)", *port),
                                   k_StartTimeout));
    EXPECT_EQ(server.WaitForExit(k_StartTimeout), 1);
}

TEST_F(RoomProcessTest, EachRefusalReachesTheJoiningClientWithItsReason) {
    const std::optional<uint16_t> port = eng::test::FreeRoomPorts(1, 100);
    ASSERT_TRUE(port);
    ChildProcess server(QM_PROGRAM, {"-server", "-headless", "-port", Text(*port), "-password", "hunter2"});
    ASSERT_TRUE(server.WaitForLine("listening on UDP", k_StartTimeout));
    ASSERT_TRUE(Answering(*port));
    const std::string good = std::string(k_Protocol) + "|hunter2|";
    Joiners joiners;
    EXPECT_EQ(joiners.Join(*port, "quillmarch-proto-0|hunter2|"),
              "Version mismatch (server quillmarch-proto-11, client quillmarch-proto-0)");
    EXPECT_EQ(joiners.Join(*port, std::string(k_Protocol) + "|hunter3|"), "Wrong password");
    for (int i = 0; i < 8; ++i) ASSERT_EQ(joiners.Join(*port, good), "") << "player " << i + 1;
    EXPECT_EQ(joiners.Join(*port, good), "Arena full") << "the ninth player";
    EXPECT_TRUE(NeverSaid(server, "hunter"));
}

TEST_F(RoomProcessTest, ARoomWithAKeyRefusesAPlayerWithoutATicket) {
    const std::optional<uint16_t> port = eng::test::FreeRoomPorts(1, 100);
    ASSERT_TRUE(port);
    const std::string key = "e2e-room-key-0123456789abcdef";
    setenv("QUILLMARCH_SERVER_KEY", key.c_str(), 1);
    ChildProcess server(QM_PROGRAM, {"-server", "-headless", "-port", Text(*port)});
    unsetenv("QUILLMARCH_SERVER_KEY");
    ASSERT_TRUE(server.WaitForLine("listening on UDP", k_StartTimeout));
    ASSERT_TRUE(Answering(*port));
    Joiners joiners;
    EXPECT_EQ(joiners.Join(*port, std::string(k_Protocol) + "||"),
              "Sign in required: this server only admits players with an account");
    EXPECT_TRUE(server.WaitForLine(
        "[Quillmarch] Refused client 1: Sign in required: this server only admits players with an account", 5));
    const std::string ticketed = std::string(k_Protocol) + "||";
    EXPECT_EQ(joiners.Join(*port, ticketed + "e30.c2ln"), "Account ticket rejected: bad signature");

    const int64_t now = JoinTicket::UnixNow();
    const auto ticketOf = [&](std::string account, std::string nonce, int64_t expiry) {
        TicketPayload payload;
        payload.acc = std::move(account);
        payload.name = "Tess";
        payload.pri = "sword";
        payload.sec = "shield";
        payload.owned = {"sword", "shield"};
        payload.exp = expiry;
        payload.nonce = std::move(nonce);
        return JoinTicket::Sign(payload, key);
    };
    std::string tampered = ticketOf("acc-1", "n-0", now + 600);
    tampered[4] = tampered[4] == 'A' ? 'B' : 'A';
    EXPECT_EQ(joiners.Join(*port, ticketed + tampered), "Account ticket rejected: bad signature");
    EXPECT_EQ(joiners.Join(*port, ticketed + ticketOf("acc-1", "n-1", now - 60)),
              "Account ticket rejected: ticket expired");
    const std::string first = ticketOf("acc-1", "n-2", now + 600);
    EXPECT_EQ(joiners.Join(*port, ticketed + first), "");
    EXPECT_EQ(joiners.Join(*port, ticketed + first), "Account ticket already used");
    EXPECT_EQ(joiners.Join(*port, ticketed + ticketOf("acc-1", "n-3", now + 600)),
              "This account is already in this room");
    EXPECT_TRUE(NeverSaid(server, key));
    EXPECT_TRUE(NeverSaid(server, first));
}

TEST_F(RoomProcessTest, TheMatchmakerRanksTheRoomsAndFallsThroughOneThatIsFull) {
    const std::optional<uint16_t> base = eng::test::FreeRoomPorts(3, 100);
    ASSERT_TRUE(base);
    // The status ports speak with figures of the test's choosing (rooms it cannot fill); the
    // game servers behind rooms 1 and 2 are real, and room 2 is in fact full.
    std::vector<std::unique_ptr<StatusResponder>> rooms;
    const int players[] = {3, 5, 8};
    for (int i = 0; i < 3; ++i) {
        const uint16_t gamePort = static_cast<uint16_t>(*base + i);
        rooms.push_back(std::make_unique<StatusResponder>(gamePort + 100, players[i], 8, i + 1, gamePort));
        ASSERT_TRUE(rooms.back()->Ok());
    }
    ChildProcess first(QM_PROGRAM, {"-server", "-headless", "-port", Text(*base), "-shard", "1"});
    ChildProcess second(QM_PROGRAM,
                        {"-server", "-headless", "-port", Text(*base + 1), "-shard", "2", "-maxplayers", "1"});
    ASSERT_TRUE(first.WaitForLine("listening on UDP", k_StartTimeout));
    ASSERT_TRUE(second.WaitForLine("listening on UDP", k_StartTimeout));
    ChildProcess filler(QM_PROGRAM, {"-headless", "-connect", "127.0.0.1:" + Text(*base + 1)});
    ASSERT_TRUE(second.WaitForLine("[Quillmarch] Client 1 joined shard 2 (1/1)", k_StartTimeout));

    eng::LogCapture log;
    m_EachFrame = [&rooms] {
        for (auto& room : rooms) room->Answer(k_Protocol);
    };
    Start({"-matchmake", "127.0.0.1:" + Text(*base), "-shards", "3"});
    ASSERT_TRUE(PumpUntil([] { return Matchmaker().Current() == ShardMatchmaker::Phase::Connected; }, 30))
        << Matchmaker().Status();
    EXPECT_TRUE(log.Contains("[Quillmarch] Shard 2 refused (Disconnected: Arena full); trying the next one"));
    EXPECT_EQ(Matchmaker().Joined().shard, 1);
    EXPECT_TRUE(first.WaitForLine("[Quillmarch] Client 1 joined shard 1 (1/8)", k_StartTimeout));
    EXPECT_TRUE(rooms[2]->Queries().size() == 3u) << "the full room was asked but not tried";
}

}  // namespace
}  // namespace qm::test
