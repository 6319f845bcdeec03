/*
 * Sends real datagrams between sockets on loopback and checks what arrives, who sent it and how
 * failures are reported. The sockets bind to port 0, which lets the system pick a free port, and
 * LocalPort() then tells the other side where to send. A successful send does not mean the
 * datagram has arrived, so the tests wait for it with WaitForPending before they receive. The
 * bytes land in the caller's buffer, while the returned value carries the size, the sender and
 * whether the datagram was cut.
 */
#include "engine/net/UdpSocket.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <string>
#include <thread>

namespace eng {
namespace {

constexpr double k_ArrivalTimeout = 5;  // s; loopback delivers at once, a loaded machine a little later

// Polls once a millisecond and gives up after k_ArrivalTimeout. It only looks: the datagram stays
// queued for the ReceiveFrom that follows. The steady clock keeps the deadline right if the system
// time is changed meanwhile.
bool WaitForPending(const UdpSocket& socket) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(k_ArrivalTimeout);
    while (!socket.Pending()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Uses EXPECT because the ASSERT macros need a function returning void. A failed bind is therefore
// recorded, but the closed socket is still returned and the test goes on.
UdpSocket BoundOnLoopback() {
    UdpSocket socket;
    EXPECT_TRUE(socket.Bind("127.0.0.1", 0)) << socket.Error();
    EXPECT_NE(socket.LocalPort(), 0);
    return socket;
}

TEST(UdpSocketTest, AQueryAndItsAnswerCrossLoopbackWithTheSendersAddress) {
    UdpSocket client = BoundOnLoopback();
    UdpSocket shard = BoundOnLoopback();
    ASSERT_TRUE(client.SendTo({"127.0.0.1", shard.LocalPort()}, "QMQ|proto|7")) << client.Error();

    ASSERT_TRUE(WaitForPending(shard));
    std::array<uint8_t, 512> buffer{};
    const std::optional<UdpReceived> query = shard.ReceiveFrom(buffer);
    ASSERT_TRUE(query.has_value()) << shard.Error();
    // Only the first size bytes belong to the datagram, here 11 of 512. There is no terminator,
    // and the later answer of 22 bytes overwrites the same buffer.
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(query->size)), "QMQ|proto|7");
    EXPECT_FALSE(query->truncated);
    EXPECT_EQ(query->from.address, "127.0.0.1");
    EXPECT_EQ(query->from.port, client.LocalPort());

    // Answering to where the query came from reaches the client.
    ASSERT_TRUE(shard.SendTo(query->from, "QMA|proto|7|0|8|1|7777"));
    ASSERT_TRUE(WaitForPending(client));
    const std::optional<UdpReceived> answer = client.ReceiveFrom(buffer);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + static_cast<long>(answer->size)), "QMA|proto|7|0|8|1|7777");
    EXPECT_EQ(answer->from.port, shard.LocalPort());
}

TEST(UdpSocketTest, ReceivingWithNothingThereReturnsAtOnceWithoutAnError) {
    UdpSocket socket = BoundOnLoopback();
    std::array<uint8_t, 64> buffer{};
    EXPECT_FALSE(socket.Pending());
    EXPECT_FALSE(socket.ReceiveFrom(buffer).has_value());
    // An empty result can mean "nothing there" or a failure; the error text is what separates the
    // two.
    EXPECT_TRUE(socket.Error().empty()) << socket.Error();
}

TEST(UdpSocketTest, ADatagramLongerThanTheBufferIsMarkedCut) {
    UdpSocket sender = BoundOnLoopback();
    UdpSocket receiver = BoundOnLoopback();
    ASSERT_TRUE(sender.SendTo({"127.0.0.1", receiver.LocalPort()}, "0123456789"));
    ASSERT_TRUE(WaitForPending(receiver));
    std::array<uint8_t, 4> buffer{};
    const std::optional<UdpReceived> got = receiver.ReceiveFrom(buffer);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->truncated);
    // The size counts the bytes stored, 4 of the 10 sent. A complete datagram of four bytes would
    // give the same size, so only the truncated flag shows the loss.
    EXPECT_EQ(got->size, 4u);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), "0123");
}

TEST(UdpSocketTest, FailuresSayWhyAndLeaveTheSocketUsable) {
    UdpSocket taken = BoundOnLoopback();
    UdpSocket second;
    EXPECT_FALSE(second.Bind("127.0.0.1", taken.LocalPort()));
    EXPECT_NE(second.Error().find("bind"), std::string::npos) << second.Error();
    EXPECT_FALSE(second.IsOpen());

    // The same object is tried again after its failed bind, and the error text must now describe
    // this failure, not the last one.
    EXPECT_FALSE(second.Bind("localhost", 0));  // names are resolved by the caller
    EXPECT_NE(second.Error().find("not an IPv4 address"), std::string::npos);

    EXPECT_FALSE(taken.SendTo({"300.1.1.1", 9}, "x"));
    EXPECT_NE(taken.Error().find("not an IPv4 address"), std::string::npos);
    EXPECT_TRUE(taken.IsOpen());

    UdpSocket closed;
    // Sending does not open a socket by itself; one that was never bound refuses.
    EXPECT_FALSE(closed.SendTo({"127.0.0.1", taken.LocalPort()}, "x"));
    EXPECT_EQ(closed.Error(), "socket is closed");
}

TEST(UdpSocketTest, AMovedSocketKeepsItsPortAndTheOldOneIsClosed) {
    UdpSocket original = BoundOnLoopback();
    const uint16_t port = original.LocalPort();
    UdpSocket moved = std::move(original);
    EXPECT_FALSE(original.IsOpen());
    EXPECT_EQ(moved.LocalPort(), port);
    UdpSocket sender = BoundOnLoopback();
    ASSERT_TRUE(sender.SendTo({"127.0.0.1", port}, "still here"));
    // The port number alone could be a mere copy. A datagram sent after the move shows that the
    // open socket itself went along.
    EXPECT_TRUE(WaitForPending(moved));
}

}  // namespace
}  // namespace eng
