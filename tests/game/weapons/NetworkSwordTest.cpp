// A held item over real loopback sessions in one process, with the server's real combat authority:
// the owner's samples reach the server, which keeps them and relays them to everyone but the owner.

#include <gtest/gtest.h>

#include "../../engine/replication/NetFixture.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Template.h"
#include "game/config/GameConfig.h"
#include "game/net/NetClock.h"
#include "game/player/AvatarView.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/ServerCombat.h"
#include "game/ui/HealthBar.h"
#include "game/weapons/NetworkSword.h"

namespace qm::test {
namespace {

constexpr const char* k_Player = "test-player";
constexpr const char* k_Sword = "test-sword";

// The fixture registers two minimal templates, a player and a sword, so a test can run the real
// item code without the game's own scenes. Frames run only after a test calls RunFramesOf; from
// then on each pump of the sessions also advances the clock, physics and scene phases, which is
// what makes the owner's copy produce samples.
class NetworkSwordTest : public eng::test::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        // The clock is shared by the whole process, so it is reset before and after each test;
        // otherwise one server's time would carry over into the next test.
        NetClock::Reset();
        GameConfig::SetInstance(GameConfig::CreateDefault());
        eng::Templates::Register(k_Player, [](eng::GameObject& root) {
            root.AddComponent<eng::NetEntity>();
            NetworkPlayer& player = root.AddComponent<NetworkPlayer>();
            player.avatar = &root.AddComponent<AvatarView>();
            eng::GameObject& bar = eng::GameObject::Create("Overhead", &root.GetTransform());
            player.overheadBar = &bar.AddComponent<HealthBar>();
        });
        eng::Templates::Register(k_Sword, [](eng::GameObject& root) {
            root.AddComponent<eng::NetEntity>();
            eng::GameObject& blade = eng::GameObject::Create("Blade", &root.GetTransform());
            // The box is 0.84 tall and centred 0.5 above the root, so the blade spans from 0.08 to
            // 0.92 along the item's own Y axis.
            blade.GetTransform().SetLocalPosition({0.0f, 0.5f, 0.0f});
            blade.AddComponent<eng::BoxCollider>().SetSize({0.045f, 0.84f, 0.008f});
            root.AddComponent<eng::Rigidbody>();
            root.AddComponent<SwordPhysicsFollower>();
            root.AddComponent<NetworkSword>().kind = ItemKind::Sword;
        });
    }

    void TearDown() override {
        // The callback holds references to a session and the physics world, so it is dropped
        // before the base class tears down and cannot run against them.
        m_AlsoPump = nullptr;
        NetTest::TearDown();
        NetClock::Reset();
    }

    // The frame loop's order: the clock, the physics steps due, the frame and the late frame.
    void RunFramesOf(eng::NetSession& server) {
        eng::PhysicsWorld& world = eng::PhysicsWorld::Require();
        // Both captures refer to objects that outlive this call, which matters because the
        // callback runs long after it returns. Each pump counts as 1/90 s of game time, however
        // long it really took.
        m_AlsoPump = [&server, &world] {
            eng::Time::BeginFrame(1.0 / 90.0);
            NetClock::Sync(server.ServerTime());
            // The number of steps due is read once per frame and may be zero. The PhysicsStep
            // phase runs before the world moves, so what components set there takes effect in that
            // same step.
            for (int due = eng::Time::PhysicsStepsDue(); due > 0; --due) {
                eng::Time::BeginPhysicsStep();
                eng::Scene::RunPhase(eng::Phase::PhysicsStep);
                world.Step(eng::Time::FixedStep());
                eng::Time::EndPhysicsStep();
            }
            eng::Scene::RunPhase(eng::Phase::Frame);
            eng::Scene::RunPhase(eng::Phase::LateFrame);
        };
    }

    // Null covers both an object that has not arrived on this peer and one without a sword, so
    // callers can poll it.
    static NetworkSword* CopyOn(eng::NetSession& session, eng::NetObjectId id) {
        eng::NetEntity* object = session.FindObject(id);
        return object ? object->GetComponent<NetworkSword>() : nullptr;
    }
};

TEST_F(NetworkSwordTest, AHeldItemsSamplesReachTheServerAndTheOthersButNotTheOwner) {
    eng::NetSession& server = Server();
    eng::Scene::CreateObject("ServerRules").AddComponent<ServerCombat>();
    RunFramesOf(server);
    eng::NetSession& owner = Client("owner", server.Port());
    eng::NetSession& watcher = Client("watcher", server.Port());

    eng::NetEntity* bot = server.Instantiate(k_Player, {1, 0, 2}, eng::Quat::Identity());
    ASSERT_NE(bot, nullptr);
    NetworkPlayer& player = *bot->GetComponent<NetworkPlayer>();
    // The player is spawned without an owning client, while the sword below goes to a client; the
    // item's owner and its player are therefore separate here.
    player.IsBot.Set(true);
    PlayerLifeState life;
    // Set before the spawn; the sample checked at the end must carry this same life id.
    life.lifeId = 1;
    life.spawnPos = {1, 0, 2};
    player.Life.Set(life);
    ASSERT_TRUE(server.Spawn(*bot));

    // The item is simulated by the client that owns it.
    eng::NetEntity* object = server.Instantiate(k_Sword, {1, 1, 2}, eng::Quat::Identity());
    ASSERT_NE(object, nullptr);
    NetworkSword& served = *object->GetComponent<NetworkSword>();
    served.PlayerObjectId.Set(player.NetId());
    served.Slot.Set(static_cast<uint8_t>(LoadoutSlot::Primary));
    ASSERT_TRUE(server.Spawn(*object, owner.LocalClientId()));
    EXPECT_EQ(served.Player(), &player);

    NetworkSword* mine = nullptr;
    NetworkSword* seen = nullptr;
    // Item and player are separate network objects, so finding the sword is not enough: each copy
    // must also have resolved its player.
    ASSERT_TRUE(PumpUntil([&] {
        mine = CopyOn(owner, served.NetId());
        seen = CopyOn(watcher, served.NetId());
        return mine && seen && mine->Player() && seen->Player();
    }));
    ASSERT_TRUE(mine->IsOwner());
    ASSERT_TRUE(PumpUntil([&] { return served.Remote.Count() >= 3 && seen->Remote.Count() >= 3; }, 10.0));

    const BladeSample kept = served.Remote.Latest();
    EXPECT_EQ(kept.lifeId, 1);
    EXPECT_TRUE(HasAny(kept.flags, BladeFlags::Holstered)) << "an item at rest in its holster says so";
    // The watcher has at least three samples by now, so an empty buffer here means the relay
    // skipped the owner, not that nothing was sent yet.
    EXPECT_FALSE(mine->Remote.HasData()) << "the owner is not sent its own samples";

    // The other peers show a kinematic copy where the owner's body is.
    const eng::Rigidbody* ownBody = mine->GetComponent<eng::Rigidbody>();
    const eng::Rigidbody* shownBody = seen->GetComponent<eng::Rigidbody>();
    EXPECT_TRUE(shownBody->IsKinematic());
    // Polled rather than checked once, since the copy follows samples that arrive later than the
    // owner's movement; it must come within 0.01 of the owner's body.
    ASSERT_TRUE(PumpUntil([&] { return eng::Distance(shownBody->Position(), ownBody->Position()) < 0.01f; }));
}

}  // namespace
}  // namespace qm::test
