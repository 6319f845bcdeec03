/*
 * Checks who may write and who hears of it when an object changes hands, and what becomes of a
 * client's objects when it leaves. Each test acts on the server, pumps until a client shows the
 * result, then reads the shared journal and the peers' own copies.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "NetFixture.h"

namespace eng::test {
namespace {

using OwnershipTest = NetTest;

TEST_F(OwnershipTest, OwnershipMovesWithGainedAndLostHooks) {
    NetSession& server = Server();
    NetSession& a = Client("a", server.Port());
    NetSession& b = Client("b", server.Port());
    NetEntity* object = server.Spawn("probe", {}, Quat::Identity(), a.LocalClientId());
    const NetObjectId id = object->Id();
    ASSERT_TRUE(PumpUntil([&] { return ProbeOf(a, id) && ProbeOf(b, id); }));
    // Drops the spawn lines, so that the exact match below sees only what the handover wrote; a
    // hook firing on the server would fail it too.
    m_Journal.clear();

    ASSERT_TRUE(server.ChangeOwnership(*object, b.LocalClientId()));
    ASSERT_TRUE(PumpUntil([&] { return ProbeOf(b, id)->IsOwner(); }));
    EXPECT_THAT(m_Journal, ::testing::UnorderedElementsAre("a: lost", "b: gained"));
    EXPECT_FALSE(ProbeOf(a, id)->Aim.Set({1, 0, 0}));
    EXPECT_TRUE(ProbeOf(b, id)->Aim.Set({4, 0, 0}));
    ASSERT_TRUE(PumpUntil([&] { return ProbeOf(a, id)->Aim.Value().x == 4; }));

    m_Journal.clear();
    // With no client as owner the object falls to the server, hence its "gained" beside b's
    // "lost".
    ASSERT_TRUE(server.RemoveOwnership(*object));
    ASSERT_TRUE(PumpUntil([&] { return Has("b: lost"); }));
    EXPECT_THAT(m_Journal, ::testing::UnorderedElementsAre("b: lost", "server: gained"));
    EXPECT_FALSE(server.ChangeOwnership(*object, 77)) << "nobody by that number is connected";
}

TEST_F(OwnershipTest, ALeaversObjectsGoUnlessKeptAndKeptOnesReturnToTheServer) {
    NetSession& server = Server();
    NetSession& a = Client("a", server.Port());
    NetSession& b = Client("b", server.Port());
    NetEntity* gone = server.Spawn("probe", {}, Quat::Identity(), a.LocalClientId());
    NetEntity* kept = server.Instantiate("probe", {}, Quat::Identity());
    // Instantiate and Spawn are kept apart here so that the flag is set before the object gets its
    // owner.
    kept->SetDestroyWithOwner(false);
    ASSERT_TRUE(server.Spawn(*kept, a.LocalClientId()));
    // Ids are copied while both objects live: `gone` goes with its owner, and its pointer must not
    // be read after that.
    const NetObjectId goneId = gone->Id();
    const NetObjectId keptId = kept->Id();
    ASSERT_TRUE(PumpUntil([&] { return b.SpawnedObjects().size() == 2; }));

    a.Shutdown();
    ASSERT_TRUE(PumpUntil([&] { return b.SpawnedObjects().size() == 1; }));
    EXPECT_EQ(b.FindObject(goneId), nullptr);
    ASSERT_NE(b.FindObject(keptId), nullptr);
    EXPECT_EQ(b.FindObject(keptId)->OwnerId(), k_ServerClientId);
    EXPECT_TRUE(server.FindObject(keptId)->IsOwner());
    EXPECT_TRUE(Has("server: gained"));
}

}  // namespace
}  // namespace eng::test
