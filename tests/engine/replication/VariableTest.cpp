/*
 * Covers how variable changes travel: when and in what order handlers run, which writes are
 * refused, what is not worth sending, and how changes stand against calls of the same frame. The
 * tests write on one peer's probe, pump, and compare the journal lines of the others. Writes made
 * without a pump between them count as one frame.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "NetFixture.h"
#include "engine/system/Log.h"

namespace eng::test {
namespace {

using VariableTest = NetTest;

// The pointers belong to the fixture's session list and hold until TearDown. The object goes by id
// because each peer has its own copy, found with ProbeOf.
struct Session {
    NetSession* server;
    NetSession* a;
    NetSession* b;
    NetObjectId id;
};

class VariableSession : public NetTest {
protected:
    // A server and two clients, with one probe owned by client a in place everywhere.
    Session Start() {
        NetSession& server = Server();
        NetSession& a = Client("a", server.Port());
        NetSession& b = Client("b", server.Port());
        NetEntity* object = server.Spawn("probe", {}, Quat::Identity(), a.LocalClientId());
        const NetObjectId id = object->Id();
        EXPECT_TRUE(PumpUntil([&] { return ProbeOf(a, id) && ProbeOf(b, id); }));
        // Spawn lines are dropped, so a test starts from an empty journal and may count or match
        // every line.
        m_Journal.clear();
        return {&server, &a, &b, id};
    }
};

TEST_F(VariableSession, ServerWritesAnnounceAtOnceThereAndTogetherInDeclarationOrderElsewhere) {
    const Session s = Start();
    Probe& onServer = *ProbeOf(*s.server, s.id);
    Probe& onA = *ProbeOf(*s.a, s.id);
    std::string labelWhenHealthChanged;
    // Health is declared before Label, so its handler runs first. Were values stored and announced
    // one by one, it would still read an empty label here.
    onA.Health.SetChangeHandler([&](int32_t, int32_t) { labelWhenHealthChanged = onA.Label.Value(); });

    // Written against declaration order (Health, Meter, Label, Aim).
    onServer.Label.Set("knight");
    onServer.Health.Set(40);
    EXPECT_EQ(m_Journal, (Journal{"server: label ->knight", "server: health 0->40"})) << "at once on the server";

    ASSERT_TRUE(PumpUntil([&] { return Has("b: health 0->40"); }));
    Journal onB;
    for (const std::string& line : m_Journal) {
        if (line.starts_with("b: ")) onB.push_back(line);
    }
    EXPECT_EQ(onB, (Journal{"b: health 0->40", "b: label ->knight"}));
    EXPECT_EQ(labelWhenHealthChanged, "knight") << "one object's changes are all in place before any is announced";
    EXPECT_EQ(onA.Health.Value(), 40);
}

TEST_F(VariableSession, AValueEqualByTheRecordsOwnEqualityIsNeitherSentNorAnnounced) {
    const Session s = Start();
    Probe& onServer = *ProbeOf(*s.server, s.id);
    // Gauge compares tenths: 0.51 gives 5 against the initial 0, a change. The 0.55 further down
    // also gives 5 with the same flags, so it counts as equal.
    onServer.Meter.Set({0.51f, 1});
    ASSERT_TRUE(PumpUntil([&] { return Has("b: meter 0->0.51"); }));
    // Read only once b has the first change, so that its sending is already in the count.
    const uint64_t sent = s.server->Stats().variableUpdatesSent;

    onServer.Meter.Set({0.55f, 1});  // the same tenth: equal as far as the record is concerned
    onServer.Health.Set(0);          // equal to the current value
    PumpFor(0.1);
    EXPECT_EQ(ProbeOf(*s.b, s.id)->Meter.Value().level, 0.51f);
    EXPECT_EQ(Count("b: meter 0->0.51"), 1);
    EXPECT_EQ(m_Journal.size(), 3u) << "only the first change, on the server and both clients";
    EXPECT_EQ(s.server->Stats().variableUpdatesSent, sent) << "nothing was sent for the equal values";
}

TEST_F(VariableSession, OwnerWrittenVariablesAreCheckedAndPassedOnToTheOthers) {
    const Session s = Start();
    Probe& onA = *ProbeOf(*s.a, s.id);
    Probe& onB = *ProbeOf(*s.b, s.id);
    Probe& onServer = *ProbeOf(*s.server, s.id);
    LogCapture capture;

    EXPECT_FALSE(onB.Aim.Set({9, 9, 9})) << "b does not own it";
    EXPECT_FALSE(onServer.Aim.Set({8, 8, 8})) << "the server does not own it either";
    EXPECT_FALSE(onA.Health.Set(1)) << "a client never writes what the server writes";
    EXPECT_TRUE(capture.Contains("write was refused"));

    EXPECT_TRUE(onA.Aim.Set({2, 0, 0}));
    EXPECT_TRUE(Has("a: aim 0->2")) << "at once on the writer";
    ASSERT_TRUE(PumpUntil([&] { return Has("b: aim 0->2") && Has("server: aim 0->2"); }));
    // Gives an echo time to come back; without the extra frames the count of one could pass too
    // early.
    PumpFor(0.05);
    EXPECT_EQ(Count("a: aim 0->2"), 1) << "the owner is not sent its own write back";
    EXPECT_EQ(onB.Aim.Value(), Vec3(2, 0, 0));
    EXPECT_EQ(onServer.Health.Value(), 0);
    // The counter is kept per session: a's own attempt on Health is the one refusal here, b's and
    // the server's are not in it.
    EXPECT_EQ(s.a->Stats().refusedLocally, 1u);
}

TEST_F(VariableSession, AFramesCallsArriveBeforeThatFramesVariableChanges) {
    const Session s = Start();
    Probe& onServer = *ProbeOf(*s.server, s.id);
    onServer.Health.Set(5);
    onServer.ToEveryone(1, {3, 0, 0});
    onServer.Health.Set(6);
    ASSERT_TRUE(PumpUntil([&] { return Has("b: health 0->6"); }));
    const auto call = std::find(m_Journal.begin(), m_Journal.end(), "b: everyone-call 1 3");
    const auto change = std::find(m_Journal.begin(), m_Journal.end(), "b: health 0->6");
    ASSERT_NE(call, m_Journal.end());
    // Both iterators point into the one journal, so the smaller was noted first. Nothing may pump
    // between the searches and this line, as a new entry could invalidate them.
    EXPECT_LT(call, change);
    EXPECT_FALSE(Has("b: health 0->5")) << "the frame's last value is what travels";
}

}  // namespace
}  // namespace eng::test
