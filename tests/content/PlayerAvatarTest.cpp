// The real player template over loopback: every peer's copy of a player wears the character of its
// body type, and the health record it receives shows on that copy as belt kit, held supplies and
// blood pressure.

#include <gtest/gtest.h>

#include "../game/server/ServerDuelFixture.h"
#include "content/PlayerTemplate.h"
#include "game/body/mannequin/Mannequin.h"
#include "game/net/records/HealthState.h"
#include "game/player/BeltKit.h"

namespace qm::test {
namespace {

// Plays a server and a client over loopback and checks that what is written to the server's player
// shows on the client's copy. The helper spawns the player on the server; the test then waits for
// the copy, sets records on the served player, and pumps until they arrive. Reads of the avatar
// come after that wait, since the copy changes only as messages are handled.
class PlayerAvatarTest : public ServerDuelTest {
protected:
    NetworkPlayer& SpawnPlayer(eng::NetSession& server, eng::ClientId owner, eng::Vec3 at) {
        RegisterPlayerTemplate();
        eng::NetEntity* object = server.Instantiate(k_PlayerTemplate, at, eng::Quat::Identity());
        EXPECT_NE(object, nullptr);
        NetworkPlayer& player = *object->GetComponent<NetworkPlayer>();
        PlayerLifeState life;
        life.lifeId = 1;
        life.spawnPos = at;
        // Set before the spawn, so the player already has its life and position when it first goes
        // out to peers.
        player.Life.Set(life);
        EXPECT_TRUE(server.Spawn(*object, owner));
        return player;
    }
};

TEST_F(PlayerAvatarTest, EachPeerSeesTheCharacterWithTheSuppliesOfItsHealthRecord) {
    eng::NetSession& server = Server();
    eng::NetSession& peer = Client("watcher", server.Port());
    NetworkPlayer& served = SpawnPlayer(server, peer.LocalClientId(), {0, 0, 0});
    ASSERT_TRUE(PumpUntil([&] { return CopyOn(peer, served.NetId()) != nullptr; }));
    NetworkPlayer& seen = *CopyOn(peer, served.NetId());
    const Mannequin* body = seen.avatar.Get()->mannequin.Get();
    ASSERT_NE(body, nullptr);
    EXPECT_TRUE(body->Built());
    EXPECT_TRUE(body->IsSkinned());
    EXPECT_EQ(body->bodyType, BodyType::Male);

    served.Body.Set(static_cast<uint8_t>(BodyType::Female));
    HealthState health;
    health.maxHealth = 100.0f;
    health.health = 40.0f;
    health.bleedRate = 0.5f;
    health.bandages = 3;
    health.tourniquets = 1;
    health.supplyRight = static_cast<uint8_t>(Supply::Tourniquet);
    served.Health.Set(health);
    // Body and health are separate records and may arrive at different times, so both are awaited.
    ASSERT_TRUE(PumpUntil([&] { return seen.Health->bandages == 3 && seen.Body.Value() == 1; }));

    // Fetched anew, because the pointer taken earlier dates from before the body type changed.
    EXPECT_EQ(seen.avatar.Get()->mannequin.Get()->bodyType, BodyType::Female);
    const BeltKit* belt = seen.avatar.Get()->Belt();
    ASSERT_NE(belt, nullptr);
    // Indices start at 0: three bandages show rolls 0 to 2, and one tourniquet shows strap 0
    // alone.
    EXPECT_TRUE(belt->RollShown(2));
    EXPECT_FALSE(belt->RollShown(3));
    EXPECT_TRUE(belt->StrapShown(0));
    EXPECT_FALSE(belt->StrapShown(1));
    EXPECT_TRUE(belt->HandStrapShown(Hand::Right));
    EXPECT_FALSE(belt->HandRollShown(Hand::Left));
    // 40 % health: partway down the pressure curve, and pale.
    EXPECT_GT(seen.avatar.Get()->BloodPressure(), 0.2f);
    EXPECT_LT(seen.avatar.Get()->BloodPressure(), 1.0f);
    // Pallor is held to an exact half at 40 of 100 health, while the pressure is only bracketed.
    EXPECT_NEAR(seen.avatar.Get()->Pallor(), 0.5f, 1e-4f);
}

}  // namespace
}  // namespace qm::test
