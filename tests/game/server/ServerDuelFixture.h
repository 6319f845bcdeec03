/*
 * Builds the server side of a duel for tests derived from ServerDuelTest: SetUp registers a player
 * template and puts the combat and progression components in the scene, and the helpers then admit
 * clients and spawn players into a session. Frame phases and routines run through m_AlsoPump, so
 * game code advances as the test pumps. A test that signs clients in sets the room arguments
 * first, then starts its sessions, calls SignedIn and spawns.
 */
#pragma once
// Real loopback sessions with the server's combat authority, its kill rewards and replicated
// players, and the account records a room keeps for signed-in clients.

#include <gtest/gtest.h>

#include <string>

#include "../../engine/replication/NetFixture.h"
#include "engine/scene/Routine.h"
#include "engine/scene/Template.h"
#include "engine/system/ProcessState.h"
#include "game/accounts/JoinTicket.h"
#include "game/accounts/ServerAccounts.h"
#include "game/config/GameConfig.h"
#include "game/player/AvatarView.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/ServerCombat.h"
#include "game/server/ServerModeration.h"
#include "game/server/ServerProgression.h"
#include "game/ui/HealthBar.h"

namespace qm::test {

inline constexpr const char* k_DuelPlayer = "server-test-player";

class ServerDuelTest : public eng::test::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        GameConfig::SetInstance(GameConfig::CreateDefault());
        eng::Templates::Register(k_DuelPlayer, [](eng::GameObject& root) {
            root.AddComponent<eng::NetEntity>();
            NetworkPlayer& player = root.AddComponent<NetworkPlayer>();
            player.avatar = &root.AddComponent<AvatarView>();
            eng::GameObject& bar = eng::GameObject::Create("Overhead", &root.GetTransform());
            player.overheadBar = &bar.AddComponent<HealthBar>();
        });
        eng::GameObject& rules = eng::GameObject::Create("Rules");
        m_Combat = &rules.AddComponent<ServerCombat>();
        m_Progression = &rules.AddComponent<ServerProgression>();
        // Each call moves game time on by 1/90 s, so 90 calls make one second however long they
        // really take.
        m_AlsoPump = [] {
            eng::Time::BeginFrame(1.0 / 90.0);
            eng::Scene::RunPhase(eng::Phase::Frame);
            eng::Scene::RunPhase(eng::Phase::LateFrame);
            eng::Routines::ResumeDue();
        };
    }

    void TearDown() override {
        // Cleared before the base teardown, so a pump during it cannot run scene phases.
        m_AlsoPump = nullptr;
        // Admissions are static state and would otherwise carry over into the next test.
        ServerAccounts::Clear();
        NetTest::TearDown();
    }

    // The room's process arguments: its key and where the account service is.
    static void RoomArguments(const std::string& key, const std::string& backend, const std::string& pin) {
        eng::SetProcessArguments({"quillmarch", "-serverKey", key, "-backend", backend, "-backendPin", pin});
    }

    // Admits a client as the signed-in holder of `account`, as a valid join ticket would.
    static void SignedIn(eng::ClientId client, const std::string& account, const std::string& key) {
        TicketPayload payload;
        payload.acc = account;
        payload.name = account;
        payload.pri = "sword";
        payload.sec = "shield";
        payload.owned = {"sword", "shield"};
        payload.exp = JoinTicket::UnixNow() + 60;
        payload.nonce = "nonce-" + account;
        // Admit gives nullopt on success. The key has to match the one passed to RoomArguments,
        // and a failed ASSERT leaves only this helper, not the calling test.
        ASSERT_EQ(ServerAccounts::Admit(client, JoinTicket::Sign(payload, key), JoinTicket::UnixNow()), std::nullopt);
    }

    // A human of `owner`, alive in its first life at `at`.
    NetworkPlayer& SpawnHuman(eng::NetSession& server, eng::ClientId owner, eng::Vec3 at) {
        eng::NetEntity* object = server.Instantiate(k_DuelPlayer, at, eng::Quat::Identity());
        EXPECT_NE(object, nullptr);
        NetworkPlayer& player = *object->GetComponent<NetworkPlayer>();
        PlayerLifeState life;
        life.lifeId = 1;
        life.spawnPos = at;
        // Life is set before Spawn, so the player is spawned already in life 1, the number that
        // poses and blade samples in the tests carry.
        player.Life.Set(life);
        EXPECT_TRUE(server.Spawn(*object, owner));
        return player;
    }

    // Null until the spawn has reached that session, so callers look the copy up inside PumpUntil
    // before using it.
    static NetworkPlayer* CopyOn(eng::NetSession& session, eng::NetObjectId id) {
        eng::NetEntity* object = session.FindObject(id);
        return object ? object->GetComponent<NetworkPlayer>() : nullptr;
    }

    ServerCombat* m_Combat = nullptr;
    ServerProgression* m_Progression = nullptr;
};

}  // namespace qm::test
