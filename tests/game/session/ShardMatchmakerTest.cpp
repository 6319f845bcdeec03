/*
 * Checks how rooms are ranked, browsed and joined, with fake status responders and real game
 * sessions on loopback playing the rooms. The ranking test is a plain function call; the others
 * start the frame loop, give the matchmaker a base address and pump frames until it has finished.
 * Fake rooms answer only from the m_EachFrame hook, after a frame has been stepped, so the hook
 * has to be set before the pumping begins. Room n plays on the base port plus n - 1, and its
 * status port lies k_Offset above that.
 */
#include "game/session/ShardMatchmaker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SessionFixture.h"
#include "engine/system/Log.h"
#include "support/RoomPorts.h"
#include "support/StatusResponder.h"

namespace qm::test {
namespace {

using ::testing::StartsWith;
using Phase = ShardMatchmaker::Phase;
using eng::test::StatusResponder;

constexpr std::string_view k_Protocol = "quillmarch-proto-11";
// Has to agree with the status port offset of the default configuration, since most tests here
// start with that and the matchmaker works out the ports to ask from it.
constexpr uint16_t k_Offset = 100;

ShardMatchmaker::ShardInfo Room(int32_t shard, int32_t players, int32_t max, float ping, bool responded = true) {
    ShardMatchmaker::ShardInfo info;
    info.shard = shard;
    info.players = players;
    info.max = max;
    info.pingMs = ping;
    info.responded = responded;
    return info;
}

std::vector<int32_t> ShardsOf(const std::vector<ShardMatchmaker::ShardInfo>& rooms) {
    std::vector<int32_t> shards;
    for (const auto& room : rooms) shards.push_back(room.shard);
    return shards;
}

TEST(ShardMatchmakerRankTest, TheFullestRoomWithSpaceComesFirstThenTheFastest) {
    struct Case {
        std::vector<ShardMatchmaker::ShardInfo> rooms;
        std::vector<int32_t> order;
    };
    // In the first case room 3 is full at 8 of 8 and drops out, and room 2 with 5 players beats
    // room 1 with 3 although its ping is 90 against 40. In the second, rooms 1 and 2 tie at 2
    // players, so the ping of 20 wins over 60, and room 3 comes last with 1 player despite its
    // ping of 5. The third leaves nothing: 9 of 8 is over capacity, and the other room never
    // responded.
    const Case cases[] = {
        {{Room(1, 3, 8, 40), Room(2, 5, 8, 90), Room(3, 8, 8, 10)}, {2, 1}},
        {{Room(1, 2, 8, 60), Room(2, 2, 8, 20), Room(3, 1, 8, 5)}, {2, 1, 3}},
        {{Room(1, 9, 8, 20), Room(2, 0, 8, 9999, false)}, {}},
        {{Room(1, 0, 0, 5), Room(2, 0, 1, 5)}, {2}},  // a room of no capacity is full
    };
    for (const Case& c : cases) EXPECT_EQ(ShardsOf(ShardMatchmaker::Rank(c.rooms)), c.order);
}

class ShardMatchmakerTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        // Taken before any Start, because the tests build their addresses, fake rooms and game
        // servers from the base port, some of them before the loop runs.
        const std::optional<uint16_t> base = eng::test::FreeRoomPorts(3, k_Offset);
        ASSERT_TRUE(base);
        m_Base = *base;
    }

    std::string Address() const { return "127.0.0.1:" + std::to_string(m_Base); }

    // A fake room's status port, answering with the figures given.
    StatusResponder& Answering(int shard, int players, int max) {
        // Rooms are numbered from 1: with a base of 7000, room 2 plays on 7001 and answers on
        // 7101.
        const uint16_t gamePort = static_cast<uint16_t>(m_Base + shard - 1);
        m_Rooms.push_back(std::make_unique<StatusResponder>(gamePort + k_Offset, players, max, shard, gamePort));
        EXPECT_TRUE(m_Rooms.back()->Ok());
        return *m_Rooms.back();
    }

    // The hook walks m_Rooms afresh after each frame, so a test silences a room simply by erasing
    // it between two pumps. Stop clears the hook before the fixture's members go.
    void AnswerEachFrame() {
        m_EachFrame = [this] {
            for (auto& room : m_Rooms) {
                if (room) room->Answer(k_Protocol);
            }
        };
    }

    // A game server of the test's own on a room's game port, letting in or refusing.
    eng::NetSession& GameServer(int shard, std::string refusal) {
        eng::NetSession& server = ExtraSession();
        // An empty refusal lets everyone in; any other text turns the client away and reaches it
        // as the reason. The check captures the text by value because it runs long after this
        // method has returned.
        server.SetApprovalCheck([refusal](const eng::ConnectionRequest&, eng::ConnectionResponse& response) {
            response.approved = refusal.empty();
            response.reason = refusal;
        });
        EXPECT_TRUE(server.StartServer("0.0.0.0", static_cast<uint16_t>(m_Base + shard - 1)));
        return server;
    }

    // Waits for a phase in which a join is over, whether it worked or not, so callers still check
    // which one it was. The phase is tested before the first frame is stepped: one that is already
    // at rest ends the wait at once.
    bool Settled() {
        return PumpUntil(
            [] {
                const Phase phase = Matchmaker().Current();
                return phase == Phase::Idle || phase == Phase::Connected || phase == Phase::Failed;
            },
            20);
    }

    uint16_t m_Base = 0;
    std::vector<std::unique_ptr<StatusResponder>> m_Rooms;
};

TEST_F(ShardMatchmakerTest, BrowsingListsWhatAnsweredAndNobodyElseCanSpeakForARoom) {
    Start({"-shards", "3"});
    StatusResponder& first = Answering(1, 3, 8);
    StatusResponder& second = Answering(2, 5, 8);
    // Someone who sees the queries answers first, from elsewhere, with better figures, and also
    // guesses the silent third room's nonce.
    StatusResponder forger(0, 7, 8, 9, 1);
    ASSERT_TRUE(forger.Ok());
    m_EachFrame = [&] {
        for (StatusResponder* room : {&first, &second}) {
            for (const StatusResponder::Query& query : room->Receive()) {
                // The forged reply goes out ahead of the true one and answers the very same query,
                // so the sender's address is what gives it away.
                forger.Reply(query, k_Protocol);
                if (room == &second) {
                    // Takes the nonces to be numbers that rise by one from room to room, so the
                    // second room's plus one is the third's. The message names shard 3 and its
                    // proper game port, which leaves the source as the flaw.
                    const int guess = std::stoi(query.Nonce()) + 1;
                    forger.SendTo(query.from, fmt::format("QMA|{}|{}|4|8|3|{}", k_Protocol, guess, m_Base + 2));
                }
                room->Reply(query, k_Protocol);
            }
        }
    };
    Matchmaker().Browse(Address());
    EXPECT_TRUE(Matchmaker().Browsing());
    EXPECT_EQ(Matchmaker().Status(), "Refreshing rooms...");
    ASSERT_TRUE(PumpUntil([] { return !Matchmaker().Browsing(); }));
    EXPECT_EQ(Matchmaker().Current(), Phase::Idle);
    EXPECT_EQ(Matchmaker().Status(), "2 rooms online");
    EXPECT_GT(Matchmaker().LastBrowseTime(), 0.0f);
    const auto& shards = Matchmaker().Shards();
    ASSERT_EQ(shards.size(), 3u);
    EXPECT_EQ(shards[0].players, 3);
    EXPECT_EQ(shards[1].players, 5);
    EXPECT_EQ(shards[1].port, m_Base + 1);
    EXPECT_TRUE(shards[0].responded && shards[1].responded);
    EXPECT_FALSE(shards[2].responded) << "the guessed answer came from the wrong place";
    EXPECT_LT(shards[0].pingMs, ShardMatchmaker::ShardInfo::k_NoPing);
    EXPECT_EQ(first.Queries().size(), 3u) << "three passes";

    // The old hook holds references to both rooms, so it has to go before the second one is
    // destroyed on the next line.
    m_EachFrame = nullptr;
    m_Rooms.erase(m_Rooms.begin() + 1);
    AnswerEachFrame();
    Matchmaker().Browse(Address());
    ASSERT_TRUE(PumpUntil([] { return !Matchmaker().Browsing(); }));
    EXPECT_EQ(Matchmaker().Status(), "1 room online");

    // No frame is stepped between these two calls, so Cancel itself has to bring the phase back to
    // Idle.
    Matchmaker().Browse(Address());
    Matchmaker().Cancel();
    EXPECT_FALSE(Matchmaker().Browsing());
    EXPECT_EQ(Matchmaker().Current(), Phase::Idle);
}

TEST_F(ShardMatchmakerTest, ARoomWhoseStatusPortWouldPassTheLastPortIsNotAsked) {
    // The offset is chosen so that the status port of game port 65000 wraps round to a port that a
    // fake room holds.
    StatusResponder room(0, 1, 8, 1, 65000);
    // The bound on the port keeps the offset below within 16 bits. A room on port 40000 gives an
    // offset of 40536; 65000 + 40536 is 105536, which cut to 16 bits is 40000 again, the port the
    // fake room listens on.
    ASSERT_TRUE(room.Ok() && room.Port() < 65000);
    NetConfig net = GameConfig::CreateDefault().net;
    net.statusPortOffset = static_cast<uint16_t>(room.Port() + 65536 - 65000);
    Start({"-shards", "1"}, net);
    m_EachFrame = [&room] { room.Answer(k_Protocol); };
    Matchmaker().Browse("127.0.0.1:65000");
    ASSERT_TRUE(PumpUntil([] { return !Matchmaker().Browsing(); }));
    EXPECT_EQ(Matchmaker().Status(), "No room answered at 127.0.0.1:65000");
    EXPECT_TRUE(room.Queries().empty());
}

TEST_F(ShardMatchmakerTest, NoAddressHasMoreRoomsThanItHasPortsLeft) {
    // A count far beyond the port space, from the option or from the configuration, lists only the
    // rooms whose game ports exist: 65530 to 65535.
    NetConfig counted = GameConfig::CreateDefault().net;
    counted.shardCount = 70000;
    struct Case {
        std::vector<std::string> arguments;
        NetConfig net;
    };
    // The first case sets the count by the option over a default configuration, the second by the
    // configuration alone. Cut to 16 bits, 70000 would be 4464, which still passes the 6 ports
    // from 65530 to 65535.
    const Case cases[] = {{{"-shards", "70000"}, GameConfig::CreateDefault().net}, {{}, counted}};
    for (const Case& c : cases) {
        Start(c.arguments, c.net);
        Matchmaker().Browse("127.0.0.1:65530");
        ASSERT_TRUE(PumpUntil([] { return !Matchmaker().Browsing(); }));
        const auto& shards = Matchmaker().Shards();
        ASSERT_EQ(shards.size(), 6u);
        EXPECT_EQ(shards.front().shard, 1);
        EXPECT_EQ(shards.back().shard, 6);
        EXPECT_EQ(shards.back().port, 65535);
        EXPECT_EQ(Matchmaker().Status(), "No room answered at 127.0.0.1:65530");
        Stop();
    }
}

TEST_F(ShardMatchmakerTest, AJoinTriesTheRankedRoomsInTurnAndLeavingEndsTheConnectedPhase) {
    eng::LogCapture log;
    Answering(1, 3, 8);
    Answering(2, 5, 8);
    // Room 3 is full and never tried, so it needs no game server. Room 2 ranks first with 5
    // players and refuses, and the join moves on to room 1 with 3.
    Answering(3, 8, 8);
    GameServer(1, "");
    GameServer(2, "Arena full");
    // Set before Start, which steps the first frame itself and may already send queries in it.
    AnswerEachFrame();
    // With no account service the join starts on the first frame.
    Start({"-matchmake", Address(), "-shards", "3"});
    ASSERT_TRUE(Settled());
    ASSERT_EQ(Matchmaker().Current(), Phase::Connected) << Matchmaker().Status();
    EXPECT_TRUE(log.Contains("[Quillmarch] Shard 2 refused (Disconnected: Arena full); trying the next one"));
    EXPECT_TRUE(log.Contains(fmt::format("[Quillmarch] Joined shard 1 on port {} (3/8 before joining, ", m_Base)));
    EXPECT_EQ(log.Count("[Quillmarch] Joined shard"), 1);
    EXPECT_TRUE(Matchmaker().HasJoined());
    EXPECT_EQ(Matchmaker().Joined().shard, 1);
    EXPECT_THAT(Matchmaker().Status(), StartsWith(fmt::format("Room 1 ({}:{}, ", Address(), m_Base)));
    EXPECT_EQ(Network().Status(), "Connected to 127.0.0.1");

    Network().BrowseRooms();
    EXPECT_EQ(Matchmaker().Current(), Phase::Connected) << "no browsing from inside a room";
    // Leaving forgets the joined room at once, while the session still needs some frames to stop.
    Network().Leave();
    EXPECT_FALSE(Matchmaker().HasJoined());
    ASSERT_TRUE(PumpUntil([] { return !Session().IsRunning(); }));
    EXPECT_EQ(Matchmaker().Current(), Phase::Idle) << "out of the room the list can refresh again";
    Network().BrowseRooms();
    EXPECT_EQ(Matchmaker().Current(), Phase::Querying);
}

TEST_F(ShardMatchmakerTest, EachWayAJoinCanFailIsTold) {
    Answering(1, 3, 8);
    Answering(3, 8, 8);
    GameServer(1, "Arena full");
    AnswerEachFrame();
    Start({"-shards", "3"});
    struct Case {
        int32_t shard;
        std::string status;
    };
    // Shard 3 answers but has no space, and shard 2 has no responder at all. Shard 0 stands for no
    // particular room: of those that answered only room 1 has space, so its refusal ends the join
    // and becomes the status.
    const Case cases[] = {
        {3, "Room 3 is full"}, {2, "Room 2 did not answer"}, {0, "Disconnected: Arena full"},  // the last refusal
    };
    for (const Case& c : cases) {
        Matchmaker().Join(Address(), c.shard);
        ASSERT_TRUE(Settled());
        EXPECT_EQ(Matchmaker().Current(), Phase::Failed);
        EXPECT_EQ(Matchmaker().Status(), c.status);
        EXPECT_FALSE(Matchmaker().Browsing());
        // The refused session has to stop fully before the next case joins with it again.
        ASSERT_TRUE(PumpUntil([] { return !Session().IsRunning(); }));
    }
    // With room 1 silent, the only answer comes from the full room 3, which is told apart from no
    // answer at all, the case after this one.
    m_Rooms.erase(m_Rooms.begin());
    Matchmaker().Join(Address());
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Matchmaker().Status(), "All shards are full");
    m_Rooms.clear();
    Matchmaker().Join(Address());
    ASSERT_TRUE(Settled());
    EXPECT_EQ(Matchmaker().Status(),
              fmt::format("No shard answered at {} (server down, or UDP {}+ blocked)", Address(), m_Base + k_Offset));
    // The top-level name "invalid" is reserved and never resolves, so the join fails at the name
    // lookup.
    Matchmaker().Join("no.such.host.invalid");
    ASSERT_TRUE(Settled());
    EXPECT_THAT(Matchmaker().Status(), StartsWith("Cannot reach no.such.host.invalid: cannot resolve "));
}

}  // namespace
}  // namespace qm::test
