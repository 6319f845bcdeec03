/*
 * Follows an object from the server's spawn to the clients' copies and back to its removal. Values
 * set before the spawn, inside the spawn hook or before a client joined must come with the copy
 * itself, without a change notice. Since all peers share one process, the tests compare both ends
 * directly and read one journal for all.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "NetFixture.h"

namespace eng::test {
namespace {

using ::testing::ElementsAre;
using SpawnTest = NetTest;

TEST_F(SpawnTest, VariablesWrittenBeforeAndDuringTheServerSpawnArriveWithTheSpawn) {
    NetSession& server = Server();
    NetSession& client = Client("a", server.Port());

    // Only the server's OnSpawned writes this; a client's merely records what it finds. SetUp puts
    // it back to -1, which means "write nothing".
    Probe::s_HealthAtSpawn = 70;  // written by the server's own spawn hook
    NetEntity* object = server.Instantiate("probe", {1, 2, 3}, Quat::Identity());
    ASSERT_NE(object, nullptr);
    object->GetComponent<Probe>()->Label.Set("crate");  // written before the spawn
    ASSERT_TRUE(server.Spawn(*object, client.LocalClientId()));
    const NetObjectId id = object->Id();
    EXPECT_GE(id, k_FirstObjectId);

    ASSERT_TRUE(PumpUntil([&] { return ProbeOf(client, id) != nullptr; }));
    Probe& copy = *ProbeOf(client, id);
    // Recorded inside the client's own OnSpawned, so 70 proves that the value was there when the
    // hook ran; reading Health now would also pass with a later update.
    EXPECT_EQ(copy.healthSeenAtSpawn, 70);
    EXPECT_EQ(copy.labelSeenAtSpawn, "crate");
    EXPECT_TRUE(copy.IsOwner());
    EXPECT_FALSE(ProbeOf(server, id)->IsOwner());
    EXPECT_EQ(copy.GetTransform().Position(), Vec3(1, 2, 3));
    // No change notice anywhere for values that came with the spawn.
    PumpFor(0.1);
    for (const std::string& line : m_Journal) EXPECT_EQ(line.find("health"), std::string::npos) << line;
    // The exact match also rules out a label notice, and shows the server's hook running before
    // the client's. Object and client both happen to have the number 1.
    EXPECT_EQ(m_Journal, (Journal{"server: spawn 1 owner 1", "a: spawn 1 owner 1"}));
}

TEST_F(SpawnTest, ALateJoinerGetsEveryObjectWithItsCurrentValues) {
    NetSession& server = Server();
    NetEntity* first = server.Spawn("probe", {0, 0, 0}, Quat::Identity());
    NetEntity* second = server.Spawn("probe", {5, 0, 0}, Quat::Identity());
    ASSERT_TRUE(first && second);
    first->GetComponent<Probe>()->Health.Set(12);
    second->GetComponent<Probe>()->Meter.Set({0.5f, 3});
    second->Object().GetComponentInChildren<Tail>()->Wag.Set(9);
    // Lets these writes go through several flushes with nobody connected, so that what the late
    // client sees is current state and not an update still waiting to be sent.
    PumpFor(0.05);

    NetSession& late = Client("late", server.Port());
    ASSERT_TRUE(PumpUntil([&] { return late.SpawnedObjects().size() == 2; }));
    EXPECT_EQ(ProbeOf(late, first->Id())->Health.Value(), 12);
    EXPECT_EQ(ProbeOf(late, second->Id())->Meter.Value().flags, 3);
    EXPECT_EQ(late.FindObject(second->Id())->Object().GetComponentInChildren<Tail>()->Wag.Value(), 9);
    EXPECT_EQ(late.FindObject(second->Id())->GetTransform().Position(), Vec3(5, 0, 0));
    EXPECT_FALSE(Has("late: health 0->12")) << "current values come as the spawn, not as a change";
}

TEST_F(SpawnTest, DespawnAndDestroyReachEveryClient) {
    NetSession& server = Server();
    NetSession& client = Client("a", server.Port());
    NetEntity* kept = server.Spawn("probe", {}, Quat::Identity());
    NetEntity* gone = server.Spawn("probe", {}, Quat::Identity());
    // Both objects are about to vanish, so the journal checks below need their ids by value.
    const NetObjectId keptId = kept->Id();
    const NetObjectId goneId = gone->Id();
    ASSERT_TRUE(PumpUntil([&] { return client.SpawnedObjects().size() == 2; }));

    EXPECT_TRUE(server.Despawn(*gone));
    Scene::Destroy(kept->Object());  // destroying a spawned object on the server despawns it too
    ASSERT_TRUE(PumpUntil([&] { return client.SpawnedObjects().empty(); }));
    EXPECT_TRUE(Has(fmt::format("a: despawn {}", goneId)));
    EXPECT_TRUE(Has(fmt::format("a: despawn {}", keptId)));
    // The search covers the whole process, server and client alike. Pump flushes destroyed objects
    // before PumpUntil tests its condition, so none is left half removed here.
    EXPECT_EQ(Scene::FindAll<Probe>().size(), 0u) << "the client's copies are destroyed as well";
    EXPECT_NE(server.Spawn("probe", {}, Quat::Identity())->Id(), goneId) << "ids are not reused";
}

}  // namespace
}  // namespace eng::test
