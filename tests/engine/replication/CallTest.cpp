/*
 * Runs several network sessions in one process, and checks which of them run a remote call, in
 * what order, and at what cost in bytes and datagrams. The tests spawn a "probe" object, make
 * calls on one session's copy of it and pump the sessions until the effect shows. What happens to
 * the probes is written to one journal shared by all sessions, each line opening with the
 * session's name, so a test reads there who ran what. A client has no copy until the spawn has
 * reached it, so a test that calls through a client's copy must pump for it first.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "NetFixture.h"
#include "engine/system/Log.h"

namespace eng::test {
namespace {

using ::testing::UnorderedElementsAre;

class CallTest : public NetTest {
protected:
    // Gathers the matching lines of all sessions, in journal order and with repeats kept, so a
    // call that ran twice on one peer fails an exact match.
    std::vector<std::string> LinesWith(const std::string& text) const {
        std::vector<std::string> found;
        for (const std::string& line : m_Journal) {
            if (line.find(text) != std::string::npos) found.push_back(line);
        }
        return found;
    }
};

TEST_F(CallTest, EveryTargetReachesExactlyItsPeersOnAHost) {
    NetSession& host = Make("host");
    ASSERT_TRUE(host.StartHost("127.0.0.1", 0));
    NetSession& a = Client("a", host.Port());
    NetSession& b = Client("b", host.Port());
    NetEntity* object = host.Spawn("probe", {}, Quat::Identity(), a.LocalClientId());
    const NetObjectId id = object->Id();
    ASSERT_TRUE(PumpUntil([&] { return ProbeOf(a, id) && ProbeOf(b, id); }));
    Probe& onHost = *ProbeOf(host, id);

    onHost.ToOwner("hi");
    onHost.ToEveryone(7, {1, 0, 0});
    onHost.ToOthers(8);
    // Holds b twice, the server itself and an id that no client has, to try repeats and unknown
    // entries in one call.
    const std::vector<ClientId> list{b.LocalClientId(), k_ServerClientId, b.LocalClientId(), 99};
    onHost.ToList.SendTo(list, 9);
    ProbeOf(a, id)->ToServer(10);
    ProbeOf(b, id)->FromAnyone(11);
    ASSERT_TRUE(PumpUntil([&] { return m_Journal.size() >= 10; }));
    // Gives a call sent to one peer too many the time to arrive, where the exact matches below
    // will catch it.
    PumpFor(0.1);

    EXPECT_THAT(LinesWith("owner-call"), UnorderedElementsAre("a: owner-call hi"));
    EXPECT_THAT(LinesWith("everyone-call"),
                UnorderedElementsAre("host: everyone-call 7 1", "a: everyone-call 7 1", "b: everyone-call 7 1"));
    // "Others" leaves out the owner, a, and not the caller: the host made this call and still runs
    // it.
    EXPECT_THAT(LinesWith("others-call"), UnorderedElementsAre("host: others-call 8", "b: others-call 8"));
    EXPECT_THAT(LinesWith("list-call"), UnorderedElementsAre("host: list-call 9", "b: list-call 9"))
        << "each listed client once; unknown ones are skipped";
    EXPECT_THAT(LinesWith("server-call"),
                UnorderedElementsAre(fmt::format("host: server-call 10 from {}", a.LocalClientId())));
    // Sent by b, which does not own the object; this call is open to non-owners, unlike ToServer.
    EXPECT_THAT(LinesWith("anyone-call"),
                UnorderedElementsAre(fmt::format("host: anyone-call 11 from {}", b.LocalClientId())));
}

TEST_F(CallTest, AnOwnerOnlyCallFromAnotherClientIsDroppedOnArrival) {
    NetSession& server = Server();
    NetSession& a = Client("a", server.Port());
    NetSession& b = Client("b", server.Port());
    const NetObjectId id = server.Spawn("probe", {}, Quat::Identity(), a.LocalClientId())->Id();
    ASSERT_TRUE(PumpUntil([&] { return ProbeOf(a, id) && ProbeOf(b, id); }));

    // The client sends this without complaint; it is the server that turns it down, as its counter
    // shows.
    ProbeOf(b, id)->ToServer(1);
    // Waiting for the drop first settles the fate of b's call, so the one line found later can
    // only be that of the owner's call.
    ASSERT_TRUE(PumpUntil([&] { return server.Stats().droppedNotAllowed == 1; }));
    ProbeOf(a, id)->ToServer(2);
    ASSERT_TRUE(PumpUntil([&] { return !LinesWith("server-call").empty(); }));
    EXPECT_THAT(LinesWith("server-call"),
                UnorderedElementsAre(fmt::format("server: server-call 2 from {}", a.LocalClientId())));
}

// A call's record is its arguments, counted once for each peer it goes to; the datagrams that
// carry it weigh at least as much at both ends.
TEST_F(CallTest, TheRecordsACallCarriesAreCountedPerRecipientAndTheUdpPayloadHoldsThem) {
    NetSession& server = Server();
    NetSession& a = Client("a", server.Port());
    NetSession& b = Client("b", server.Port());
    const NetObjectId id = server.Spawn("probe", {}, Quat::Identity(), a.LocalClientId())->Id();
    ASSERT_TRUE(PumpUntil([&] { return ProbeOf(a, id) && ProbeOf(b, id); }));
    // Lets the traffic of joining and spawning die down, since the counters are running totals and
    // the checks use differences.
    PumpFor(0.1);
    const NetStats sentBefore = server.Stats();
    const NetStats receivedBefore = a.Stats();

    constexpr size_t k_Bytes = 1000;
    constexpr size_t k_LengthPrefix = 4;  // at most, in front of the bytes
    ProbeOf(server, id)->Blob(std::vector<uint8_t>(k_Bytes, 7));
    ASSERT_TRUE(PumpUntil([&] { return Has("a: blob 1000") && Has("b: blob 1000"); }));

    const uint64_t records = server.Stats().recordBytesSent - sentBefore.recordBytesSent;
    // For two recipients the records lie between 2 * 1000 = 2000 and 2 * 1004 = 2008 bytes.
    EXPECT_GE(records, 2 * k_Bytes);
    EXPECT_LE(records, 2 * (k_Bytes + k_LengthPrefix)) << "the call's address is not part of its record";
    EXPECT_GE(server.Stats().wireBytesSent - sentBefore.wireBytesSent, records);
    // Half of the records is the share of one client, at least 1000 bytes.
    EXPECT_GE(a.Stats().wireBytesReceived - receivedBefore.wireBytesReceived, records / 2);
}

TEST_F(CallTest, AClientCannotMakeACallMeantForClients) {
    NetSession& host = Make("host");
    ASSERT_TRUE(host.StartHost("127.0.0.1", 0));
    NetSession& a = Client("a", host.Port());
    const NetObjectId id = host.Spawn("probe", {}, Quat::Identity(), a.LocalClientId())->Id();
    ASSERT_TRUE(PumpUntil([&] { return ProbeOf(a, id) != nullptr; }));
    // Drops the lines that the spawn wrote, so that an empty journal means no call ran.
    m_Journal.clear();
    LogCapture capture;
    ProbeOf(a, id)->ToEveryone(1, {});
    ProbeOf(a, id)->ToOwner("x");
    PumpFor(0.1);
    EXPECT_TRUE(m_Journal.empty()) << "not even the host's own client runs it";
    // Both calls are refused on the client that tried them, before anything is sent.
    EXPECT_EQ(a.Stats().refusedLocally, 2u);
    EXPECT_TRUE(capture.Contains("Only the server makes calls meant for clients"));
}

TEST_F(CallTest, ACallToOneselfIsQueuedUntilTheNextReceive) {
    NetSession& server = Server();
    // No owner is given, so the object is the server's own, and its owner-only call is accepted
    // from id 0.
    NetEntity* object = server.Spawn("probe", {}, Quat::Identity());
    Probe& probe = *object->GetComponent<Probe>();
    m_Journal.clear();
    probe.ToServer(3);
    probe.FromAnyone(4);
    EXPECT_TRUE(m_Journal.empty()) << "the caller is never re-entered";
    // The queue is emptied here, in the order in which the calls were made.
    server.Update();
    EXPECT_EQ(m_Journal, (Journal{"server: server-call 3 from 0", "server: anyone-call 4 from 0"}));
}

TEST_F(CallTest, ArgumentsAreWrittenAtTheCall) {
    NetSession& server = Server();
    NetSession& a = Client("a", server.Port());
    const NetObjectId id = server.Spawn("probe", {}, Quat::Identity(), a.LocalClientId())->Id();
    ASSERT_TRUE(PumpUntil([&] { return ProbeOf(a, id) != nullptr; }));
    std::string text = "before";
    ProbeOf(server, id)->ToOwner(text);
    // Nothing has been pumped since the call, so a call that kept a reference to the string would
    // deliver "after".
    text = "after";
    ASSERT_TRUE(PumpUntil([&] { return !LinesWith("owner-call").empty(); }));
    EXPECT_THAT(LinesWith("owner-call"), UnorderedElementsAre("a: owner-call before"));
}

}  // namespace
}  // namespace eng::test

namespace eng::test {
namespace {

// Spawns, calls, changes owner and despawns without pumping in between, then reads from the
// journal the order in which b saw it all.
TEST_F(CallTest, ReliableCallsKeepTheirPlaceAmongSpawnOwnershipAndDespawn) {
    NetSession& server = Server();
    NetSession& a = Client("a", server.Port());
    NetSession& b = Client("b", server.Port());
    std::vector<std::string> seen;  // what b's copy knew as each call ran
    NetEntity* object = server.Spawn("probe", {}, Quat::Identity(), a.LocalClientId());
    const NetObjectId id = object->Id();
    Probe& onServer = *object->GetComponent<Probe>();
    // All in one frame: the calls must find the object spawned, owned by b, and not yet gone.
    onServer.ToEveryone(1, {});
    server.ChangeOwnership(*object, b.LocalClientId());
    // Goes to whoever owns the object at this point in the sequence, so b gets it and a does not.
    onServer.ToOwner("new owner");
    onServer.ToEveryone(2, {});
    server.Despawn(*object);
    ASSERT_TRUE(PumpUntil([&] { return Has(fmt::format("b: despawn {}", id)); }));
    // Index of a line's first appearance, or the journal's size if it is missing. Each line but
    // the despawn stands once on the left of a comparison, where that size cannot be less than
    // anything; the despawn was waited for, so a missing line always fails.
    const auto at = [&](const std::string& line) {
        return std::find(m_Journal.begin(), m_Journal.end(), line) - m_Journal.begin();
    };
    EXPECT_LT(at(fmt::format("b: spawn {} owner {}", id, a.LocalClientId())), at("b: everyone-call 1 0"));
    EXPECT_LT(at("b: everyone-call 1 0"), at("b: gained"));
    EXPECT_LT(at("b: gained"), at("b: owner-call new owner"));
    EXPECT_LT(at("b: owner-call new owner"), at("b: everyone-call 2 0"));
    EXPECT_LT(at("b: everyone-call 2 0"), at(fmt::format("b: despawn {}", id)));
    EXPECT_FALSE(Has("a: owner-call new owner"));
    // A call that overtook the spawn or came after the despawn would find no object and be counted
    // here.
    EXPECT_EQ(a.Stats().droppedUnknownObject + b.Stats().droppedUnknownObject, 0u);
}

}  // namespace
}  // namespace eng::test

namespace eng::test {
namespace {

TEST_F(CallTest, AFramesMessagesToOnePeerShareDatagrams) {
    NetSession& server = Server();
    NetSession& a = Client("a", server.Port());
    NetEntity* object = server.Spawn("probe", {}, Quat::Identity(), a.LocalClientId());
    const NetObjectId id = object->Id();
    ASSERT_TRUE(PumpUntil([&] { return ProbeOf(a, id) != nullptr; }));
    Probe& probe = *object->GetComponent<Probe>();
    // Sends what is still waiting, so that the packets counted from here on belong to the calls
    // below.
    server.Flush();
    const uint64_t packets = server.Stats().packetsSent;

    constexpr int k_Calls = 40;  // 11 bytes each: well within one datagram of either kind
    // At 11 bytes each, 40 calls of one kind come to 440 bytes. The two kinds alternate, so they
    // must be gathered separately and not sent at every change of kind.
    for (int i = 0; i < k_Calls; ++i) {
        probe.Stream(static_cast<uint32_t>(i));
        probe.ToOwner("x");
    }
    // A changed variable shares the frame's datagrams too and adds none of its own.
    probe.Health.Set(1);
    server.Flush();
    EXPECT_EQ(server.Stats().packetsSent - packets, 2u) << "one unreliable and one reliable datagram";
    // The Stream calls are not waited for: they are unreliable, and may be lost.
    ASSERT_TRUE(PumpUntil([&] { return Count("a: owner-call x") == k_Calls && Has("a: health 0->1"); }));
}

}  // namespace
}  // namespace eng::test

namespace eng::test {
namespace {

TEST_F(CallTest, TooLongIsRefusedAtTheWriterAndLargeUnreliableCallsStillArrive) {
    NetSession& server = Server();
    NetSession& a = Client("a", server.Port());
    NetEntity* object = server.Spawn("probe", {}, Quat::Identity(), a.LocalClientId());
    const NetObjectId id = object->Id();
    ASSERT_TRUE(PumpUntil([&] { return ProbeOf(a, id) != nullptr; }));
    Probe& probe = *object->GetComponent<Probe>();
    m_Journal.clear();
    LogCapture capture;

    // Text would arrive cut short, so it does not leave at all.
    EXPECT_FALSE(probe.Label.Set(std::string(k_MaxTextBytes + 1, 'x')));
    // A refused Set leaves the old value in place.
    EXPECT_EQ(probe.Label.Value(), "");
    probe.ToOwner(std::string(k_MaxTextBytes + 1, 'y'));
    // One for the label and one for the call; both are one byte over the limit.
    EXPECT_EQ(server.Stats().refusedLocally, 2u);
    // The limit itself is still allowed.
    EXPECT_TRUE(probe.Label.Set(std::string(k_MaxTextBytes, 'z')));

    // Four datagrams' worth: it travels alone, in unreliable fragments.
    probe.Blob(std::vector<uint8_t>(5000, 7));
    ASSERT_TRUE(PumpUntil([&] { return Has("a: blob 5000"); }));
    EXPECT_EQ(ProbeOf(a, id)->Label.Value().size(), k_MaxTextBytes);
    EXPECT_FALSE(Has("a: owner-call " + std::string(k_MaxTextBytes + 1, 'y')));
}

}  // namespace
}  // namespace eng::test
