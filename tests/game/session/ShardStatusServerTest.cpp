/*
 * Checks the responder that tells a room's figures over UDP: which queries it answers, how many it
 * reads at a time, and when its port is open. The tests start the network object, mostly as a
 * server, and send it raw datagrams from a socket of their own. Answers come either from the frame
 * loop, in which case the test pumps frames until one arrives, or from a direct call of
 * AnswerPending. The status port is the game port plus 100.
 */
#include "game/session/ShardStatusServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>

#include "SessionFixture.h"
#include "engine/system/Log.h"
#include "support/RoomPorts.h"

namespace qm::test {
namespace {

using ShardStatusServerTest = SessionTest;

// The test's own asking socket.
class Asker {
public:
    // Port 0 lets the system pick a free port, and the answers come back to it.
    Asker() { EXPECT_TRUE(m_Udp.Bind("127.0.0.1", 0)); }
    void Ask(uint16_t port, std::string_view text) { m_Udp.SendTo(eng::UdpEndpoint{"127.0.0.1", port}, text); }
    // Empties the socket and returns what has arrived so far, possibly nothing, so callers that
    // wait for an answer step frames between calls.
    std::vector<std::string> Take() {
        std::vector<std::string> answers;
        std::array<uint8_t, 512> buffer{};
        while (const auto received = m_Udp.ReceiveFrom(buffer)) {
            answers.emplace_back(reinterpret_cast<const char*>(buffer.data()), received->size);
        }
        return answers;
    }

private:
    eng::UdpSocket m_Udp;
};

TEST_F(ShardStatusServerTest, ARunningRoomAnswersWellFormedQueriesWithItsFigures) {
    const std::optional<uint16_t> port = eng::test::FreeRoomPorts(1, 100);
    ASSERT_TRUE(port);
    // Capturing begins before Start, because the line about the status port is logged while the
    // server comes up.
    eng::LogCapture log;
    Start({"-server", "-port", std::to_string(*port), "-shard", "3", "-maxplayers", "6"});
    ShardStatusServer& status = *ShardStatusServer::Instance();
    ASSERT_TRUE(status.Open());
    EXPECT_EQ(status.StatusPort(), *port + 100);
    EXPECT_TRUE(log.Contains(fmt::format("[Quillmarch] Shard 3 status on UDP {}", *port + 100)));

    Asker asker;
    // Dropped ones first; the last is answered, and the datagrams arrive in order on loopback.
    for (const char* dropped :
         {"QMQ|quillmarch-proto-11", "qmq|quillmarch-proto-11|1", "QMQ|quillmarch-proto-10|1", ""}) {
        asker.Ask(status.StatusPort(), dropped);
    }
    // The nonce is handed back as text and need not be a number, and the fields after it are
    // ignored.
    asker.Ask(status.StatusPort(), "QMQ|quillmarch-proto-11|not-a-number|and|more");
    std::vector<std::string> answers;
    ASSERT_TRUE(PumpUntil([&] {
        for (std::string& answer : asker.Take()) answers.push_back(std::move(answer));
        return !answers.empty();
    }));
    // The single element also proves that the four earlier datagrams got no answer, as theirs
    // would have come first. The figures read 0 of 6 players, shard 3 and the game port.
    EXPECT_THAT(answers, ::testing::ElementsAre(fmt::format("QMA|quillmarch-proto-11|not-a-number|0|6|3|{}", *port)));

    // A joined client is counted.
    eng::NetSession& client = ExtraSession();
    const std::string payload = "quillmarch-proto-11||";
    client.SetConnectionPayload({payload.begin(), payload.end()});
    ASSERT_TRUE(client.StartClient("127.0.0.1", *port));
    ASSERT_TRUE(PumpUntil([&client] { return client.IsConnectedClient(); }));
    asker.Ask(status.StatusPort(), "QMQ|quillmarch-proto-11|9");
    answers.clear();
    ASSERT_TRUE(PumpUntil([&] {
        for (std::string& answer : asker.Take()) answers.push_back(std::move(answer));
        return !answers.empty();
    }));
    EXPECT_EQ(answers.front(), fmt::format("QMA|quillmarch-proto-11|9|1|6|3|{}", *port));

    // The responder goes with the server.
    Network().Leave();
    ASSERT_TRUE(PumpUntil([] { return !Session().IsRunning(); }));
    EXPECT_FALSE(status.Open());
}

TEST_F(ShardStatusServerTest, AFloodIsReadABoundedNumberAFrame) {
    const std::optional<uint16_t> port = eng::test::FreeRoomPorts(1, 100);
    ASSERT_TRUE(port);
    Start({"-server", "-port", std::to_string(*port)});
    ShardStatusServer& status = *ShardStatusServer::Instance();
    ASSERT_TRUE(status.Open());
    Asker asker;
    // Loopback hands each datagram over as it is sent, so all of them wait before the first read.
    constexpr int k_Rest = 36;
    constexpr int k_Flood = ShardStatusServer::k_MaxDatagramsPerFrame + k_Rest;
    for (int i = 0; i < k_Flood; ++i) asker.Ask(status.StatusPort(), fmt::format("QMQ|quillmarch-proto-11|{}", i));
    // No frame is stepped after the flood is sent, so the loop reads nothing in between and each
    // call's share can be counted. The first call stops at the limit and leaves 36 datagrams
    // queued for the second.
    status.AnswerPending();
    EXPECT_EQ(asker.Take().size(), static_cast<size_t>(ShardStatusServer::k_MaxDatagramsPerFrame));
    status.AnswerPending();
    EXPECT_EQ(asker.Take().size(), static_cast<size_t>(k_Rest));
}

TEST_F(ShardStatusServerTest, AStatusPortPastTheLastPortIsNotOpened) {
    eng::LogCapture log;
    Start({});
    ShardStatusServer& status = *ShardStatusServer::Instance();
    // 65500 + 100 is 65600, past the last port 65535. Cut to 16 bits it would be 64, a real port,
    // so the sum has to be checked before it is narrowed.
    status.Begin(65500, 2);
    EXPECT_FALSE(status.Open());
    EXPECT_TRUE(log.Contains("[Quillmarch] Shard status port UDP 65600 unavailable: "));
}

TEST_F(ShardStatusServerTest, ATakenStatusPortLeavesTheRoomRunningWithoutAnswers) {
    const std::optional<uint16_t> port = eng::test::FreeRoomPorts(1, 100);
    ASSERT_TRUE(port);
    eng::UdpSocket squatter;
    // Holds the status port before the server starts, so the responder's own bind fails. That
    // failure is logged and does not stop the session.
    ASSERT_TRUE(squatter.Bind("0.0.0.0", *port + 100));
    eng::LogCapture log;
    Start({"-server", "-port", std::to_string(*port)});
    EXPECT_TRUE(Network().IsRunning());
    EXPECT_FALSE(ShardStatusServer::Instance()->Open());
    EXPECT_TRUE(log.Contains(fmt::format("[Quillmarch] Shard status port UDP {} unavailable: ", *port + 100)));
}

}  // namespace
}  // namespace qm::test
