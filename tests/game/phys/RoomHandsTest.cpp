// The local human's bare hands and the lobby's hold on the player in a real room on loopback: the
// lobby lasts until the room has spawned the client's own player, the free hands are bodies while
// that player is alive and on its feet, and walking into a prop that the server moves asks for it.

#include <gtest/gtest.h>

#include <string_view>

#include "engine/interaction/CharacterCapsule.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/replication/NetEntity.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "engine/system/Log.h"
#include "game/core/Layers.h"
#include "game/net/records/KnockState.h"
#include "game/phys/NetworkProp.h"
#include "game/phys/PhysHands.h"
#include "game/phys/PhysProp.h"
#include "game/player/LobbyRoom.h"
#include "game/server/ServerCombat.h"
#include "support/RigRoom.h"

namespace qm::test {
namespace {

constexpr std::string_view k_RoomCrate = "room-hands-crate";
constexpr float k_CrateSide = 0.5f;  // m; its top stays below the resting hands
const eng::Vec3 k_LobbyAt{0.0f, 0.0f, -40.0f};

class RoomHandsTest : public RigRoom {
protected:
    void SetUp() override {
        RigRoom::SetUp();
        if (HasFatalFailure()) return;
        m_Server = &Server();
        m_Client = &Client("owner", m_Server->Port());
    }

    // The rig's player, spawned by the server for the client, and its copy on the client.
    void SpawnOwnPlayer() {
        m_Human = &Spawn(*m_Server, m_Client->LocalClientId(), eng::Vec3(0.0f), 0.0f, false);
        const eng::NetObjectId id = m_Human->NetId();
        ASSERT_TRUE(PumpUntil(
            [&] {
                m_Own = CopyOn<NetworkPlayer>(*m_Client, id);
                return m_Own && m_Own->HasDisplayPose() && NetworkPlayer::Local() == m_Own;
            },
            k_RoomReady));
    }

    static bool BothHandsPhysical() {
        const PhysHands* hands = PhysHands::Instance();
        return hands && hands->IsPhysical(Hand::Left) && hands->IsPhysical(Hand::Right);
    }
    static bool NoHandPhysical() {
        const PhysHands* hands = PhysHands::Instance();
        return hands && !hands->IsPhysical(Hand::Left) && !hands->IsPhysical(Hand::Right);
    }

    eng::NetSession* m_Server = nullptr;
    eng::NetSession* m_Client = nullptr;
    NetworkPlayer* m_Human = nullptr;  // the server's copy
    NetworkPlayer* m_Own = nullptr;    // the client's, driven by the rig
};

TEST_F(RoomHandsTest, TheLobbyLastsUntilTheRoomHasSpawnedTheClientsOwnPlayer) {
    eng::LogCapture log;
    // The lobby stands far from the room's spawn, and puts the player on its start when it starts.
    eng::GameObject& lobby = eng::GameObject::Create("Lobby");
    lobby.GetTransform().SetPosition(k_LobbyAt);
    eng::GameObject& start = eng::GameObject::Create("Start", &lobby.GetTransform());
    LobbyRoom& room = lobby.AddComponent<LobbyRoom>();
    room.start = &start;
    ASSERT_TRUE(m_Client->IsConnectedClient());
    PumpFor(0.2);
    EXPECT_TRUE(LobbyRoom::InLobby()) << "connected, but no player of the room yet";
    EXPECT_TRUE(BothHandsPhysical()) << "the lobby's bare hands";
    EXPECT_TRUE(room.Contains(m_Rig->GetHead().position));

    // The player's own body is spawned in the room, far outside the lobby's walls, and stays there.
    SpawnOwnPlayer();
    EXPECT_FALSE(LobbyRoom::InLobby());
    PumpFor(1.5);
    EXPECT_FALSE(room.Contains(m_Rig->GetHead().position));
    EXPECT_FALSE(log.Contains("[Quillmarch] lobby: back on the start (head left the room"));
}

TEST_F(RoomHandsTest, TheFreeHandsAreBodiesOnlyWhileThePlayerIsUpInTheRoom) {
    SpawnOwnPlayer();
    ASSERT_TRUE(PumpUntil(BothHandsPhysical)) << "alive and standing in the room";

    // Knocked down for two seconds: the hands go limp to their controllers, and come back after.
    KnockState knock;
    knock.start = ServerCombat::ServerNow();
    knock.downFor = 2.0f;
    knock.lifeId = m_Human->Life->lifeId;
    m_Human->Knock.Set(knock);
    EXPECT_TRUE(PumpUntil(NoHandPhysical)) << "knocked down";
    EXPECT_TRUE(PumpUntil(BothHandsPhysical, 2.0 + KnockState::k_FallTime + KnockState::k_RiseTime + 2.0))
        << "up again";

    PlayerLifeState dead = m_Human->Life.Value();
    dead.dead = true;
    m_Human->Life.Set(dead);
    EXPECT_TRUE(PumpUntil(NoHandPhysical)) << "dead";
}

TEST_F(RoomHandsTest, WalkingIntoAPropThatTheServerMovesAsksForIt) {
    eng::Templates::Register(std::string(k_RoomCrate), [](eng::GameObject& root) {
        root.SetLayer(Layers::Prop);
        root.AddComponent<eng::NetEntity>();
        root.AddComponent<eng::Rigidbody>().SetKinematic(true);
        root.AddComponent<eng::BoxCollider>().SetSize(eng::Vec3(k_CrateSide));
        root.AddComponent<PhysProp>();
        root.AddComponent<NetworkProp>();
    });
    eng::NetEntity* crate = m_Server->Instantiate(std::string(k_RoomCrate), {0.0f, k_CrateSide / 2.0f, 0.9f},
                                                  eng::Quat::Identity());
    ASSERT_NE(crate, nullptr);
    ASSERT_TRUE(m_Server->Spawn(*crate));
    const eng::NetObjectId id = crate->Id();
    // The client has seen it come to rest before the player stands beside it.
    ASSERT_TRUE(PumpUntil([&] {
        const NetworkProp* seen = CopyOn<NetworkProp>(*m_Client, id);
        return seen && seen->Rest->resting;
    }));
    SpawnOwnPlayer();
    PumpFor(0.3);
    ASSERT_EQ(crate->OwnerId(), eng::k_ServerClientId) << "nobody has touched it yet";
    const eng::Rigidbody* copy = CopyOn<eng::Rigidbody>(*m_Client, id);
    ASSERT_TRUE(copy && copy->IsKinematic()) << "the client shows the server's crate";

    // The player walks up to it and on into it.
    eng::CharacterCapsule* capsule = m_Rig->characterController.Get();
    ASSERT_NE(capsule, nullptr);
    m_Script = [capsule](double) { capsule->Move({0.0f, 0.0f, 0.02f}); };
    EXPECT_TRUE(PumpUntil([&] { return crate->OwnerId() == m_Client->LocalClientId(); }, 3.0))
        << "the walk asked the server for the crate";
}

}  // namespace
}  // namespace qm::test
