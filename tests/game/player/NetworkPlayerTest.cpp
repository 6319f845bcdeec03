// The replicated player over real loopback sessions in one process: life changes as a late joiner
// and as the owner sees them, knock-downs of earlier lives, the scripted body's holds across lives,
// and poses relayed by the server to the other peers.

#include <gtest/gtest.h>

#include "../../engine/replication/NetFixture.h"
#include "engine/scene/Template.h"
#include "game/config/GameConfig.h"
#include "game/net/NetClock.h"
#include "game/player/AvatarView.h"
#include "game/player/NetworkPlayer.h"
#include "game/player/ScriptedPoseSource.h"
#include "game/ui/HealthBar.h"

namespace qm::test {
namespace {

constexpr const char* k_Template = "test-player";

class NetworkPlayerTest : public eng::test::NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        GameConfig::SetInstance(GameConfig::CreateDefault());
        eng::Templates::Register(k_Template, [](eng::GameObject& root) {
            root.AddComponent<eng::NetEntity>();
            NetworkPlayer& player = root.AddComponent<NetworkPlayer>();
            player.avatar = &root.AddComponent<AvatarView>();
            eng::GameObject& bar = eng::GameObject::Create("Overhead", &root.GetTransform());
            player.overheadBar = &bar.AddComponent<HealthBar>();
        });
        // The frame's scene work between receiving and sending, as the frame loop runs it.
        m_AlsoPump = [] {
            eng::Time::BeginFrame(1.0 / 90.0);
            eng::Scene::RunPhase(eng::Phase::Frame);
            eng::Scene::RunPhase(eng::Phase::LateFrame);
        };
    }

    void TearDown() override {
        m_AlsoPump = nullptr;
        NetTest::TearDown();
    }

    // Game time well past zero, so that a knock-down can start in the past.
    void LetTimePass() {
        while (NetClock::Now() < 1.0) m_AlsoPump();
    }

    static PlayerLifeState Alive(uint16_t lifeId, eng::Vec3 at) {
        PlayerLifeState life;
        life.lifeId = lifeId;
        life.spawnPos = at;
        return life;
    }

    // A bot the server owns and drives, alive in its first life at `at`.
    NetworkPlayer& SpawnBot(eng::NetSession& server, eng::Vec3 at) {
        eng::NetEntity* object = server.Instantiate(k_Template, at, eng::Quat::Identity());
        EXPECT_NE(object, nullptr);
        NetworkPlayer& player = *object->GetComponent<NetworkPlayer>();
        player.IsBot.Set(true);
        player.Life.Set(Alive(1, at));
        EXPECT_TRUE(server.Spawn(*object, eng::k_ServerClientId));
        return player;
    }

    static NetworkPlayer* CopyOn(eng::NetSession& session, eng::NetObjectId id) {
        eng::NetEntity* object = session.FindObject(id);
        return object ? object->GetComponent<NetworkPlayer>() : nullptr;
    }

    static ScriptedPoseSource& Scripted(NetworkPlayer& player) {
        return *player.Object().GetComponent<ScriptedPoseSource>();
    }
};

TEST_F(NetworkPlayerTest, ALateJoinerSeesAnExistingDeathAsADeadBodyWithItsCuts) {
    eng::NetSession& server = Server();
    NetworkPlayer& bot = SpawnBot(server, {2, 0, 0});
    DismemberState cut;
    cut.Set(LimbChain::RightArm, LimbCut::Make(Bone::ForearmR, 0.5f, {1, 0, 0}, false));
    bot.Dismember.Set(cut);
    PlayerLifeState dead = bot.Life.Value();
    dead.dead = true;
    dead.cause = DeathCause::Debug;
    bot.Life.Set(dead);
    ASSERT_TRUE(bot.avatar->Dead()) << "the server finishes a death at once";

    eng::NetSession& late = Client("late", server.Port());
    NetworkPlayer* copy = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (copy = CopyOn(late, bot.NetId())) != nullptr; }));
    // Dead from the spawn on, without a late frame in between, and the overhead bar is hidden.
    EXPECT_TRUE(copy->IsDead());
    EXPECT_TRUE(copy->avatar->Dead());
    EXPECT_FALSE(copy->overheadBar->Object().ActiveSelf());
    EXPECT_EQ(copy->Dismember.Value(), cut);
    EXPECT_FALSE(copy->Dismember->HandUsable(Hand::Right));

    // No respawn reaction runs until the dead flag clears.
    PumpFor(0.1);
    EXPECT_TRUE(copy->avatar->Dead());
    bot.Life.Set(Alive(2, {4, 0, 0}));
    ASSERT_TRUE(PumpUntil([&] { return !copy->IsDead(); }));
    EXPECT_FALSE(copy->avatar->Dead());
    EXPECT_TRUE(copy->overheadBar->Object().ActiveSelf());
}

TEST_F(NetworkPlayerTest, ANewLifeRespawnsOnceWhetherOrNotItsDeathWasSeen) {
    eng::NetSession& server = Server();
    NetworkPlayer& bot = SpawnBot(server, {2, 0, 3});
    // Alive at spawn: the owner's scripted body stands at the spawn point.
    ScriptedPoseSource& body = Scripted(bot);
    EXPECT_EQ(body.Feet(), eng::Vec3(2, 0, 3));
    PumpUntil([&] { return bot.HasDisplayPose(); });
    ASSERT_TRUE(bot.HasDisplayPose());

    // The same life with another field changed is no respawn.
    PlayerLifeState same = bot.Life.Value();
    same.spawnPos = {9, 0, 9};
    bot.Life.Set(same);
    EXPECT_EQ(body.Feet(), eng::Vec3(2, 0, 3));
    EXPECT_TRUE(bot.HasDisplayPose());

    // Alive to alive with a new life id, no dead state in between: a respawn all the same.
    bot.Life.Set(Alive(2, {-1, 0, 5}));
    EXPECT_EQ(body.Feet(), eng::Vec3(-1, 0, 5));
    EXPECT_FALSE(bot.HasDisplayPose()) << "the new life shows no pose of the old one";
}

TEST_F(NetworkPlayerTest, AKnockDownOfAnEarlierLifeNeverCounts) {
    eng::NetSession& server = Server();
    LetTimePass();
    NetworkPlayer& bot = SpawnBot(server, {0, 0, 0});
    ScriptedPoseSource& body = Scripted(bot);
    body.holdSword = true;
    body.holdShield = true;
    bot.Life.Set(Alive(2, {0, 0, 0}));

    KnockState old;
    old.start = NetClock::Now() - 0.1;
    old.downFor = 5.0f;
    old.lifeId = 1;
    bot.Knock.Set(old);
    EXPECT_FALSE(bot.Knocked());
    EXPECT_EQ(bot.LiveKnock(), KnockState{});
    EXPECT_TRUE(body.holdSword) << "an earlier life's knock-down takes nothing from the hands";

    KnockState live = old;
    live.start = old.start + 0.05;  // a knock-down with the earlier one's start would count as that one
    live.lifeId = 2;
    bot.Knock.Set(live);
    EXPECT_TRUE(bot.Knocked());
    EXPECT_FALSE(body.holdSword);
    EXPECT_FALSE(body.holdShield);
    // The same knock-down again changes nothing.
    body.holdSword = true;
    KnockState again = live;
    again.yaw = 90.0f;
    bot.Knock.Set(again);
    EXPECT_TRUE(body.holdSword);
}

TEST_F(NetworkPlayerTest, ABotGetsItsHoldsBackAtTheNextLife) {
    struct Case {
        const char* name;
        bool knockedThenKilled;
        bool armCut;
    };
    for (const Case& c : {Case{"died knocked down", true, false}, Case{"lost its sword arm", false, true},
                          Case{"lost its arm while down", true, true}}) {
        SCOPED_TRACE(c.name);
        eng::NetSession& server = m_Sessions.empty() ? Server() : *m_Sessions.front();
        LetTimePass();
        NetworkPlayer& bot = SpawnBot(server, {0, 0, 0});
        ScriptedPoseSource& body = Scripted(bot);
        body.holdSword = true;
        body.holdShield = true;
        if (c.knockedThenKilled) {
            KnockState knock;
            knock.start = NetClock::Now();
            knock.downFor = 5.0f;
            knock.lifeId = 1;
            bot.Knock.Set(knock);
        }
        if (c.armCut) {
            DismemberState cut;
            cut.Set(LimbChain::RightArm, LimbCut::Make(Bone::UpperArmR, 0.5f, {1, 0, 0}, false));
            bot.Dismember.Set(cut);
        }
        EXPECT_FALSE(body.holdSword);
        PlayerLifeState dead = bot.Life.Value();
        dead.dead = true;
        bot.Life.Set(dead);
        bot.Dismember.Set(DismemberState{});
        bot.Life.Set(Alive(2, {1, 0, 0}));
        EXPECT_TRUE(body.holdSword);
        EXPECT_EQ(body.holdShield, true);
    }
}

TEST_F(NetworkPlayerTest, AcceptedPosesReachTheOtherPeersButNotTheOwner) {
    eng::NetSession& server = Server();
    eng::NetSession& viewer = Client("viewer", server.Port());
    NetworkPlayer& bot = SpawnBot(server, {1, 0, 2});
    NetworkPlayer* copy = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return (copy = CopyOn(viewer, bot.NetId())) != nullptr; }));

    // The server's combat authority accepts each pose the owner builds; here every one is accepted.
    int stale = 0;
    m_AlsoPump = [&] {
        eng::Time::BeginFrame(1.0 / 90.0);
        eng::Scene::RunPhase(eng::Phase::Frame);
        eng::Scene::RunPhase(eng::Phase::LateFrame);
        if (!bot.HasDisplayPose()) return;
        PoseSnapshot s = bot.DisplayPose();
        bot.ServerAcceptPose(s);
        // A pose of another life, sent alongside, never enters the viewer's buffer.
        s.lifeId = 7;
        s.headPos = {50, 50, 50};
        bot.ServerAcceptPose(s);
        ++stale;
    };
    ASSERT_TRUE(PumpUntil([&] { return copy->HasDisplayPose(); }));
    PumpFor(0.2);
    EXPECT_GT(stale, 0);
    EXPECT_EQ(copy->DisplayPose().lifeId, 1);
    EXPECT_LT(eng::Length(copy->DisplayPose().headPos - bot.DisplayPose().headPos), 0.5f);
    eng::Vec3 flat = copy->DisplayPose().pelvisPos - eng::Vec3(1, 0, 2);
    flat.y = 0.0f;
    EXPECT_LT(eng::Length(flat), 0.3f) << "the shown body stands where the bot was placed";
    m_AlsoPump = nullptr;
}

}  // namespace
}  // namespace qm::test
