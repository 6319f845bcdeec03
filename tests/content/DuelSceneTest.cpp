// The duel in the first scene, one process: the scene as a dedicated room on loopback, a player who
// joins alone and streams a standing pose as its headset would, the training dummy it is given,
// set on it as a scripted attacker, and a second player who joins while the first lies dead.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "../game/session/SessionFixture.h"
#include "content/FirstScene.h"
#include "engine/physics/Colliders.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/core/Layers.h"
#include "game/core/startup/AppBootstrap.h"
#include "game/net/NetClock.h"
#include "game/player/AvatarView.h"
#include "game/player/NetworkPlayer.h"
#include "game/player/ScriptedPoseSource.h"
#include "game/session/GameSession.h"
#include "game/session/SpawnPoint.h"
#include "game/ui/HealthBar.h"
#include "game/ui/WorldText.h"
#include "game/weapons/NetworkSword.h"
#include "support/PoseBuilder.h"
#include "support/RoomPorts.h"

namespace qm::test {
namespace {

constexpr double k_JoinTimeout = 10;   // s
constexpr double k_FightTimeout = 60;  // s of scripted swings before the dummy must have killed
constexpr float k_Near = 0.01f;        // m

// The copy of a player that a session holds: the human that `owner` owns, or the bot.
NetworkPlayer* CopyOn(const eng::NetSession& session, eng::ClientId owner, bool bot = false) {
    for (NetworkPlayer* player : NetworkPlayer::All()) {
        if (player->Session() != &session || player->IsBot.Value() != bot) continue;
        if (bot || player->OwnerClientId() == owner) return player;
    }
    return nullptr;
}

bool AnyRendererOn(const eng::GameObject& object) {
    for (const eng::Renderer* r : object.GetComponentsInChildren<eng::Renderer>(true)) {
        if (r->Enabled()) return true;
    }
    return false;
}

const eng::CapsuleCollider& Blocker(const NetworkPlayer& player) { return *player.avatar.Get()->bodyBlocker.Get(); }

class DuelSceneTest : public SessionTest {
protected:
    // The room serves from a program that also draws, since the peers that watch it live in the
    // same process; a dedicated server would build no view of its players for them to look at.
    void StartRoom(uint16_t port) {
        Start({"-headless", "-port", std::to_string(port)}, GameConfig::CreateDefault().net, [] {
            AppBootstrap::Init();
            BuildFirstScene();
        });
        ASSERT_TRUE(Network().StartServer());
        ASSERT_TRUE(PumpUntil([] { return Session().IsRunning() && Session().IsServer(); }, k_JoinTimeout));
    }

    eng::NetSession& Join(uint16_t port) {
        eng::NetSession& client = ExtraSession();
        client.SetConnectionPayload(Network().Payload(Network().Password()));
        EXPECT_TRUE(client.StartClient("127.0.0.1", port));
        return client;
    }

    // The headset of the first player, as the owner's pose step would send it: standing where
    // its life began, one pose per network tick.
    void StreamPose(const eng::NetSession& client) {
        NetworkPlayer* own = CopyOn(client, client.LocalClientId());
        if (!own || own->IsDead() || !own->IsSpawned()) return;
        const double now = NetClock::Now();
        if (now - m_LastPose < 1.0 / GameConfig::Instance().net.tickRate) return;
        m_LastPose = now;
        m_Sent = PoseBuilder()
                     .Standing(own->Life->spawnPos, own->Life->spawnYaw)
                     .HandLocal(Hand::Left, {-0.25f, 1.05f, 0.25f})
                     .HandLocal(Hand::Right, {0.25f, 1.05f, 0.25f})
                     .Time(now)
                     .LifeId(own->Life->lifeId)
                     .Flags(PoseFlags::HeadTracked | PoseFlags::LeftTracked | PoseFlags::RightTracked |
                            PoseFlags::LeftTrusted | PoseFlags::RightTrusted)
                     .Build();
        own->SubmitPoseRpc(m_Sent);
    }

    double m_LastPose = -1.0;
    PoseSnapshot m_Sent;
};

TEST_F(DuelSceneTest, ALonePlayerFightsTheDummyDiesAndRespawnsWhileALateJoinerSeesItAll) {
    const std::optional<uint16_t> port = eng::test::FreeRoomPorts(1, 100);
    ASSERT_TRUE(port);
    StartRoom(*port);
    eng::NetSession& room = Session();
    const NetConfig& net = GameConfig::Instance().net;

    // The first player joins a room of its own and is given a life at a player spawn point with its
    // loadout in the holsters.
    eng::NetSession& first = Join(*port);
    m_EachFrame = [this, &first] { StreamPose(first); };
    ASSERT_TRUE(PumpUntil([&] { return CopyOn(first, first.LocalClientId()) != nullptr; }, k_JoinTimeout));
    const eng::ClientId firstId = first.LocalClientId();
    NetworkPlayer& own = *CopyOn(first, firstId);
    NetworkPlayer& served = *CopyOn(room, firstId);
    EXPECT_EQ(served.Life->lifeId, 1);
    EXPECT_FALSE(served.Life->dead);
    bool atPlayerSpawn = false;
    for (const SpawnPoint* point : eng::Scene::FindAll<SpawnPoint>()) {
        if (!point->dummy && eng::Distance(point->GetTransform().Position(), served.Life->spawnPos) < k_Near) {
            atPlayerSpawn = true;
        }
    }
    EXPECT_TRUE(atPlayerSpawn);
    ASSERT_TRUE(PumpUntil([&] { return own.Primary() && own.Secondary(); }, k_JoinTimeout));
    ASSERT_TRUE(PumpUntil(
        [&] {
            for (const NetworkSword* item : {own.Primary(), own.Secondary()}) {
                const ItemPose holster = own.HolsterPose(item);
                if (eng::Distance(item->GetTransform().Position(), holster.position) > k_Near) return false;
            }
            return true;
        },
        k_JoinTimeout));
    EXPECT_EQ(own.Primary()->OwnerHeldHand(), Hand::None);
    EXPECT_EQ(own.Secondary()->OwnerHeldHand(), Hand::None);

    // A player sees its wrist bar but never its own bar over the head or its name; its body does
    // not block it. The room's copy is someone else's body.
    EXPECT_TRUE(own.wristBar.Get()->Object().ActiveSelf());
    EXPECT_FALSE(AnyRendererOn(own.overheadBar.Get()->Object()));
    EXPECT_EQ(own.nameLabel.Get()->Object().Layer(), Layers::LocalHidden);
    EXPECT_FALSE(Blocker(own).Enabled());
    EXPECT_FALSE(served.wristBar.Get()->Object().ActiveSelf());
    EXPECT_TRUE(Blocker(served).Enabled());
    EXPECT_EQ(Blocker(served).Object().Layer(), Layers::RemoteBody);

    // Alone, it gets the training dummy at full dummy health, named over its head.
    ASSERT_TRUE(PumpUntil([&] { return CopyOn(first, 0, true) != nullptr; }, k_JoinTimeout));
    NetworkPlayer& dummySeen = *CopyOn(first, 0, true);
    ASSERT_TRUE(PumpUntil([&] { return dummySeen.Health->maxHealth > 0.0f; }, k_JoinTimeout));
    EXPECT_FLOAT_EQ(dummySeen.Health->maxHealth, net.dummyHealth);
    EXPECT_FLOAT_EQ(dummySeen.Health->health, net.dummyHealth);
    EXPECT_FLOAT_EQ(dummySeen.overheadBar.Get()->Fraction(), 1.0f);
    ASSERT_TRUE(PumpUntil([&] { return !dummySeen.nameLabel.Get()->Text().empty(); }, k_JoinTimeout));
    EXPECT_EQ(dummySeen.nameLabel.Get()->Text(), dummySeen.Name());

    // The streamed pose reaches the room, which shows it.
    ASSERT_TRUE(PumpUntil([&] { return served.HasDisplayPose(); }, k_JoinTimeout));
    EXPECT_LT(eng::Distance(served.DisplayPose().headPos, m_Sent.headPos), 0.05f);

    // The dummy walks up and swings: a wound first, then the kill, written into the life record
    // with the 5 s respawn.
    NetworkPlayer* dummy = CopyOn(room, 0, true);
    ASSERT_NE(dummy, nullptr);
    const eng::NetObjectId dummyId = dummy->NetId();
    ScriptedPoseSource* attacker = dummy->Object().GetComponent<ScriptedPoseSource>();
    ASSERT_NE(attacker, nullptr);
    attacker->approachTarget = true;
    attacker->SetMode(ScriptedPoseSource::Mode::Attack);
    const float fullHealth = served.Health->maxHealth;
    ASSERT_TRUE(PumpUntil([&] { return served.Health->health < fullHealth || served.IsDead(); }, k_FightTimeout));
    EXPECT_TRUE(PumpUntil([&] { return own.Health->health < fullHealth; }, k_JoinTimeout));
    ASSERT_TRUE(PumpUntil([&] { return served.IsDead(); }, k_FightTimeout));
    const PlayerLifeState death = served.Life.Value();
    EXPECT_EQ(death.lifeId, 1);
    EXPECT_EQ(death.wound.killerObjectId, dummyId);
    EXPECT_NEAR(death.respawnTime - death.deathTime, net.respawnDelay, 1e-6);
    ASSERT_TRUE(PumpUntil([&] { return own.IsDead(); }, k_JoinTimeout));
    EXPECT_EQ(own.Life.Value(), death);

    // The body carries a cut, as the room's combat writes one, before the second player comes.
    DismemberState cuts = served.Dismember.Value();
    (void)cuts.ApplyCut(Bone::ForearmL, 0.5f, eng::k_Up, false);
    served.Dismember.Set(cuts);
    ASSERT_TRUE(cuts.Any());

    // A second player arrives while the first lies dead; the dummy leaves at the room's next look,
    // at most 0.2 s later.
    eng::NetSession& late = Join(*port);
    std::optional<double> arrived;
    std::optional<double> dummyGone;
    double goneFrame = 0.0;
    m_EachFrame = [&] {
        StreamPose(first);
        const double now = eng::Time::UnscaledNow();
        if (!arrived && late.LocalClientId() != 0 && CopyOn(room, late.LocalClientId())) arrived = now;
        if (arrived && !dummyGone && !CopyOn(room, 0, true)) {
            dummyGone = now;
            goneFrame = eng::Time::UnscaledDelta();
        }
    };
    ASSERT_TRUE(PumpUntil([&] { return dummyGone.has_value(); }, k_JoinTimeout));
    ASSERT_TRUE(arrived);
    EXPECT_LE(*dummyGone - *arrived, GameSession::k_DummyCheckEvery + goneFrame);
    EXPECT_TRUE(served.IsDead()) << "the second player must have come within the first's 5 s";

    // The late joiner sees the death as a dead body that blocks nothing, with its cut, its bar and
    // its name gone.
    ASSERT_TRUE(PumpUntil([&] { return CopyOn(late, firstId) != nullptr; }, k_JoinTimeout));
    NetworkPlayer& seen = *CopyOn(late, firstId);
    ASSERT_TRUE(PumpUntil([&] { return seen.Dismember.Value() == cuts; }, k_JoinTimeout));
    EXPECT_TRUE(seen.IsDead());
    EXPECT_EQ(seen.Life.Value(), death);
    EXPECT_TRUE(seen.avatar.Get()->Dead());
    EXPECT_FALSE(Blocker(seen).Enabled());
    EXPECT_FALSE(seen.overheadBar.Get()->Object().ActiveSelf());
    EXPECT_FALSE(seen.nameLabel.Get()->Object().ActiveSelf());
    EXPECT_FALSE(seen.wristBar.Get()->Object().ActiveSelf());

    // The respawn comes when its time does, in a new life without the old cuts.
    // The room's clock is read after each frame's rules ran. Once a frame has ended past the time,
    // the rules of the next frame see it too, so the player must be alive by the end of that one.
    double respawnedAt = 0.0;
    int frame = 0;
    int firstFramePastDue = -1;
    int aliveFrame = -1;
    m_EachFrame = [&] {
        StreamPose(first);
        ++frame;
        if (aliveFrame >= 0) return;
        if (!served.IsDead()) {
            respawnedAt = GameSession::ServerNow();
            aliveFrame = frame;
        } else if (firstFramePastDue < 0 && GameSession::ServerNow() >= death.respawnTime) {
            firstFramePastDue = frame;
        }
    };
    ASSERT_TRUE(PumpUntil([&] { return aliveFrame >= 0; }, net.respawnDelay + k_JoinTimeout));
    EXPECT_GE(respawnedAt, death.respawnTime);
    if (firstFramePastDue >= 0) {
        EXPECT_LE(aliveFrame, firstFramePastDue + 1);
    }
    EXPECT_EQ(served.Life->lifeId, 2);
    EXPECT_FALSE(served.Dismember->Any());

    // The other player sees the new life standing where the owner streams it: the bones, the
    // blocker under the pelvis, the bar over the head and the name on it.
    ASSERT_TRUE(PumpUntil(
        [&] {
            return !seen.IsDead() && seen.HasDisplayPose() && seen.DisplayPose().lifeId == 2 && !seen.Dismember->Any();
        },
        k_JoinTimeout));
    EXPECT_LT(eng::Distance(seen.DisplayPose().headPos, m_Sent.headPos), 0.05f);
    EXPECT_FALSE(seen.avatar.Get()->Dead());
    const AvatarView& body = *seen.avatar.Get();
    const eng::Transform* head = body.BoneTransform(Bone::Head);
    ASSERT_NE(head, nullptr);
    EXPECT_LT(eng::Distance(head->Position(), seen.DisplayPose().headPos), 0.3f);
    const float feetY =
        0.5f * (body.BoneTransform(Bone::FootL)->Position().y + body.BoneTransform(Bone::FootR)->Position().y);
    const eng::CapsuleCollider& blocker = Blocker(seen);
    ASSERT_TRUE(blocker.Enabled());
    const eng::Vec3 pelvis = body.BoneTransform(Bone::Pelvis)->Position();
    const eng::Vec3 base = blocker.GetTransform().Position();
    EXPECT_LT(eng::Length(eng::Vec3(base.x - pelvis.x, 0.0f, base.z - pelvis.z)), 1e-4f);
    EXPECT_NEAR(base.y, feetY - AvatarView::k_BlockerSink, 1e-4f);
    EXPECT_NEAR(base.y + blocker.Height(),
                head->Position().y + AvatarView::k_BlockerHeadroom - AvatarView::k_BlockerSink, 1e-4f);
    ASSERT_TRUE(seen.overheadBar.Get()->Object().ActiveInHierarchy());
    EXPECT_GT(seen.overheadBar.Get()->GetTransform().Position().y, seen.DisplayPose().headPos.y);
    EXPECT_FLOAT_EQ(seen.overheadBar.Get()->Fraction(), seen.Health->health / seen.Health->maxHealth);
    EXPECT_TRUE(AnyRendererOn(seen.overheadBar.Get()->Object()));
    EXPECT_EQ(seen.nameLabel.Get()->Text(), served.Name());
}

}  // namespace
}  // namespace qm::test
