// A room prop over real loopback sessions in one process: it outlives the client that owned it,
// a break report is checked where it happened, and the spawner makes a broken prop again.

#include <gtest/gtest.h>

#include <limits>

#include "../../engine/replication/NetFixture.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Template.h"
#include "engine/system/Log.h"
#include "engine/system/Time.h"
#include "game/config/GameConfig.h"
#include "game/phys/NetworkProp.h"
#include "game/phys/PhysProp.h"
#include "game/phys/PropSpawner.h"

namespace qm::test {
namespace {

constexpr const char* k_Crate = "test-crate";
const eng::Vec3 k_Spot{1.0f, 0.3f, 2.0f};

// Each test gets a fresh default config and a template for the crate, so that any session can
// build its own copy from the name alone. Scene phases and routines run inside the session pump,
// which lets one PumpUntil drive network and game together.
class NetworkPropTest : public eng::test::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        GameConfig::SetInstance(GameConfig::CreateDefault());
        eng::Templates::Register(k_Crate, [](eng::GameObject& root) {
            root.AddComponent<eng::NetEntity>();
            root.AddComponent<eng::Rigidbody>().SetKinematic(true);
            root.AddComponent<eng::BoxCollider>();
            root.AddComponent<PhysProp>().breakImpulse = 40.0f;
            root.AddComponent<NetworkProp>();
        });
        // The frame's scene work and the routines, as the frame loop runs them.
        m_AlsoPump = [] {
            // The clock moves by 1/90 s before anything else runs, so both phases and the routines
            // due this frame read the same new time.
            eng::Time::BeginFrame(1.0 / 90.0);
            eng::Scene::RunPhase(eng::Phase::Frame);
            eng::Scene::RunPhase(eng::Phase::LateFrame);
            eng::Routines::ResumeDue();
        };
    }

    void TearDown() override {
        // The hook is cleared before the base tears down, so that no pump during the teardown runs
        // scene phases or routines again.
        m_AlsoPump = nullptr;
        NetTest::TearDown();
    }

    // All sessions share one process, so a prop has a copy per session under the same id. Null
    // means that the session does not know the object or that it has no NetworkProp; the tests
    // wait on it both for a copy to appear and for it to go.
    static NetworkProp* CopyOn(eng::NetSession& session, eng::NetObjectId id) {
        eng::NetEntity* object = session.FindObject(id);
        return object ? object->GetComponent<NetworkProp>() : nullptr;
    }

    // A crate that the server sets out and hands over to a client's physics.
    struct Handed {
        NetworkProp* served = nullptr;  // the server's copy
        eng::NetSession* owner = nullptr;
        NetworkProp* mine = nullptr;  // the owner's copy
    };
    // Spawns on the server, joins a client, waits for its copy, then changes the owner. Any failed
    // step returns early with mine still null, so callers need to assert on mine before they use
    // the rest.
    Handed HandToClient() {
        Handed h;
        eng::NetSession& server = Server();
        eng::NetEntity* object = server.Spawn(k_Crate, k_Spot, eng::Quat::Identity());
        if (!object) return h;
        h.served = object->GetComponent<NetworkProp>();
        h.owner = &Client("owner", server.Port());
        const eng::NetObjectId id = h.served->NetId();
        if (!PumpUntil([&] { return CopyOn(*h.owner, id) != nullptr; })) return h;
        // The client's copy has to exist by now: the lines below look it up once and then
        // dereference it on each poll.
        if (!server.ChangeOwnership(*object, h.owner->LocalClientId())) return h;
        NetworkProp* mine = CopyOn(*h.owner, id);
        if (PumpUntil([&] { return mine->Simulates(); })) h.mine = mine;
        return h;
    }

    // The one prop the server has spawned, or none.
    static NetworkProp* ServedProp(eng::NetSession& server) {
        for (eng::NetEntity* object : server.SpawnedObjects()) {
            if (NetworkProp* prop = object->GetComponent<NetworkProp>()) return prop;
        }
        return nullptr;
    }
};

TEST_F(NetworkPropTest, APropSurvivesItsOwnerLeavingAndIsRemadeAfterBreaking) {
    eng::LogCapture log;
    eng::NetSession& server = Server();
    // Entries and times are filled in after AddComponent but before the first pump, so the spawner
    // has to set things out in a later frame, which is why the count is waited for.
    PropSpawner& spawner = eng::Scene::CreateObject("Spawner").AddComponent<PropSpawner>();
    spawner.entries.push_back(PropSpawner::Entry{k_Crate, k_Spot, 90.0f});
    spawner.remakeAfter = 1.0f;
    spawner.tidyAfter = 1000.0f;
    ASSERT_TRUE(PumpUntil([&] { return spawner.Count() == 1; }));
    EXPECT_TRUE(log.Contains("[Quillmarch] 1 loose things set out in the room"));
    NetworkProp* served = ServedProp(server);
    ASSERT_NE(served, nullptr);
    // Kept by value, because the prop is gone by the time this id is compared with that of the
    // remade one.
    const eng::NetObjectId first = served->NetId();
    EXPECT_TRUE(served->Rest->resting);
    EXPECT_EQ(served->Rest->position, k_Spot);

    eng::NetSession& owner = Client("owner", server.Port());
    eng::NetSession& watcher = Client("watcher", server.Port());
    ASSERT_TRUE(PumpUntil([&] { return CopyOn(owner, first) && CopyOn(watcher, first); }));
    ASSERT_TRUE(server.ChangeOwnership(*served->Entity(), owner.LocalClientId()));
    ASSERT_TRUE(PumpUntil([&] { return CopyOn(owner, first)->Simulates(); }));

    owner.Shutdown();
    // Waits for both ends: the client has stopped, and of the two clients the server counts just
    // the watcher.
    ASSERT_TRUE(PumpUntil([&] { return !owner.IsRunning() && server.ConnectedCount() == 1; }));
    // A little more time, so that a despawn arriving late would show in the checks below.
    PumpFor(0.2);
    ASSERT_EQ(ServedProp(server), served) << "the prop stays when its owner leaves";
    EXPECT_EQ(served->OwnerClientId(), eng::k_ServerClientId);
    EXPECT_NE(CopyOn(watcher, first), nullptr);

    // The next owner's break report is checked where it happened: 3.1 m off is no break.
    ASSERT_TRUE(server.ChangeOwnership(*served->Entity(), watcher.LocalClientId()));
    NetworkProp* seen = CopyOn(watcher, first);
    ASSERT_TRUE(PumpUntil([&] { return seen->Simulates(); }));
    seen->ReportBreak(k_Spot + eng::Vec3(3.1f, 0, 0), {0, -8, 0});
    // A refused report gives nothing to wait for, so a fixed time passes before both copies are
    // checked.
    PumpFor(0.3);
    EXPECT_FALSE(served->Broken());
    EXPECT_FALSE(seen->Broken());

    seen->ReportBreak(k_Spot + eng::Vec3(0, 0.2f, 0), {0, -80, 0});
    ASSERT_TRUE(PumpUntil([&] { return served->Broken(); }));
    // Read as soon as the break is seen, before more pumping. A later reading would shorten the
    // interval measured below and could fail the one second minimum.
    const double broke = eng::Time::UnscaledNow();
    ASSERT_TRUE(PumpUntil([&] { return seen->Broken(); }));
    EXPECT_TRUE(seen->GetComponent<PhysProp>()->Broken()) << "every peer breaks it locally";
    // Once this holds, served and seen must not be used again; the rest of the test looks the prop
    // up afresh.
    ASSERT_TRUE(PumpUntil([&] { return CopyOn(watcher, first) == nullptr; }));
    EXPECT_EQ(spawner.Count(), 0);

    // Made again at its spot, turned as the entry says, once it has been missing a while.
    NetworkProp* remade = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (remade = ServedProp(server)) != nullptr; }));
    EXPECT_GE(eng::Time::UnscaledNow() - broke, 1.0);
    EXPECT_NE(remade->NetId(), first);
    EXPECT_FALSE(remade->Broken());
    ASSERT_TRUE(PumpUntil([&] { return CopyOn(watcher, remade->NetId()) != nullptr; }));
    const eng::Transform& t = CopyOn(watcher, remade->NetId())->GetTransform();
    EXPECT_EQ(t.Position(), k_Spot);
    EXPECT_NEAR(eng::Angle(t.Rotation(), eng::AngleAxis(90.0f, eng::k_Up)), 0.0f, 0.01f);
    EXPECT_EQ(spawner.Count(), 1);
}

TEST_F(NetworkPropTest, OwnerReportsWithBrokenRotationsAreDroppedAndAFallSendsThePropHome) {
    const Handed handed = HandToClient();
    ASSERT_NE(handed.mine, nullptr) << "the crate was handed over to the client";
    NetworkProp& served = *handed.served;
    eng::NetSession& owner = *handed.owner;
    NetworkProp* mine = handed.mine;

    // Sends one state as the owner's physics would, stamped with the owner's view of server time,
    // then pumps 0.05 s so that the server has handled it before the next check.
    const auto report = [&](eng::Vec3 position, const eng::Quat& rotation) {
        PropSample s;
        s.time = owner.ServerTime();
        s.position = position;
        s.rotation = rotation;
        mine->SubmitStateRpc(s);
        PumpFor(0.05);
    };
    const auto at = [&] { return served.GetTransform().Position(); };

    // A quaternion of length zero cannot be normalised, and a NaN in one part would spread to the
    // others. Both reports carry a position that is accepted further down, so the rotation alone
    // decides here.
    report(k_Spot + eng::Vec3(0, 0, 0.5f), eng::Quat(0, 0, 0, 0));
    report(k_Spot + eng::Vec3(0, 0, 0.5f), eng::Quat(0, std::numeric_limits<float>::quiet_NaN(), 0, 1));
    EXPECT_EQ(at(), k_Spot) << "a report without a usable rotation is dropped";
    EXPECT_TRUE(served.Rest->resting);

    // Length 2 is usable: divided by its length, (0, 0, 0, 2) becomes (0, 0, 0, 1).
    report(k_Spot + eng::Vec3(0, 0, 0.5f), eng::Quat(0, 0, 0, 2));
    EXPECT_EQ(at(), k_Spot + eng::Vec3(0, 0, 0.5f));
    EXPECT_FLOAT_EQ(served.GetTransform().Rotation().w, 1.0f) << "kept normalised";
    EXPECT_FALSE(served.Rest->resting) << "moving from the first accepted report";

    // The last accepted z is 2.5 and this one is 11, a jump of 8.5 m within about 0.05 s, or some
    // 170 m/s.
    report(k_Spot + eng::Vec3(0, 0, 9.0f), eng::Quat::Identity());
    EXPECT_EQ(at(), k_Spot + eng::Vec3(0, 0, 0.5f)) << "too far for the time since the last report";

    // This is 12.8 m below the spot. Unlike the jump above it is not just ignored: the server
    // takes the prop back and rests it at its spot.
    report(eng::Vec3(1.0f, -12.5f, 2.0f), eng::Quat::Identity());
    ASSERT_TRUE(PumpUntil([&] { return served.OwnerClientId() == eng::k_ServerClientId && !mine->Simulates(); }));
    EXPECT_EQ(at(), k_Spot);
    EXPECT_TRUE(served.Rest->resting);
    EXPECT_EQ(served.Rest->position, k_Spot);
}

TEST_F(NetworkPropTest, TheSimulatingPeerLeavesSendingARoomPropHomeToTheServer) {
    const Handed handed = HandToClient();
    ASSERT_NE(handed.mine, nullptr) << "the crate was handed over to the client";
    NetworkProp* mine = handed.mine;
    PhysProp& prop = *mine->GetComponent<PhysProp>();
    ASSERT_TRUE(prop.Networked());
    ASSERT_EQ(prop.Home().position, k_Spot);

    // Fallen far below its home on the peer that moves it: a prop of the lobby would be put back
    // at once; a room's stays where the physics has it until the server decides.
    const eng::Vec3 fallen = k_Spot - eng::Vec3(0.0f, 9.0f, 0.0f);
    eng::Rigidbody& body = *mine->GetComponent<eng::Rigidbody>();
    body.SetPose(fallen, eng::Quat::Identity());
    // Body and transform are both moved, so a check for a fallen prop sees the drop whichever of
    // them it reads.
    mine->GetTransform().SetPosition(fallen);
    PumpFor(0.1);
    // The prop was put at y = -8.7 and the limit is -7.7. The check is one-sided because the body
    // may fall further meanwhile, while a return home would lift it to 0.3.
    EXPECT_LT(mine->GetTransform().Position().y, k_Spot.y - 8.0f);
}

}  // namespace
}  // namespace qm::test
