// Kill rewards over real loopback sessions: a kill post that the service cannot answer is tried
// again and paid once, and a player who leaves takes every wound memory of theirs along.

#include <algorithm>

#include "../accounts/ScriptedHttpServer.h"
#include "ServerDuelFixture.h"

namespace qm::test {
namespace {

constexpr const char* k_Key = "progression-test-key";
constexpr double k_Retries = 15.0;  // s: the two retries wait 1 and 2 s of real time

class ServerProgressionTest : public ServerDuelTest {
protected:
    // A signed-in human on its own client.
    NetworkPlayer& Fighter(eng::NetSession& server, const std::string& label, const std::string& account, eng::Vec3 at,
                           eng::NetSession*& peer) {
        peer = &Client(label, server.Port());
        SignedIn(peer->LocalClientId(), account, k_Key);
        return SpawnHuman(server, peer->LocalClientId(), at);
    }
};

TEST_F(ServerProgressionTest, AKillAnswered502TwiceIsPostedThreeTimesAndPaidOnce) {
    ScriptedHttpServer service;
    service.Script(std::string(ServerProgression::k_KillPath),
                   {{502, "{}"}, {502, "{}"}, {200, R"({"granted":true,"coins":120,"amount":20,"reason":""})"}});
    RoomArguments(k_Key, service.BaseUrl(), "");

    eng::NetSession& server = Server();
    eng::NetSession* killerPeer = nullptr;
    eng::NetSession* victimPeer = nullptr;
    NetworkPlayer& killer = Fighter(server, "killer", "acct-killer", {0, 0, 0}, killerPeer);
    NetworkPlayer& victim = Fighter(server, "victim", "acct-victim", {2, 0, 0}, victimPeer);
    ASSERT_TRUE(PumpUntil([&] { return CopyOn(*killerPeer, killer.NetId()) != nullptr; }));
    const int32_t awardsBefore = NetworkPlayer::AwardCount();

    m_Progression->RecordWound(&victim, &killer, ItemKind::Axe);
    FatalWound wound = FatalWound::From(DeathCause::HealthDepleted);
    wound.weapon = static_cast<uint8_t>(ItemKind::Axe);
    wound.killerObjectId = killer.NetId();
    m_Progression->OnKill(&victim, wound);

    ASSERT_TRUE(PumpUntil([&] { return m_Progression->Awarded() == 1; }, k_Retries)) << m_Progression->LastResult();
    EXPECT_EQ(m_Progression->Refused(), 0);
    EXPECT_EQ(m_Progression->LastResult(), "+20 coins to acct-killer (balance 120)");
    ASSERT_TRUE(PumpUntil([&] { return NetworkPlayer::AwardCount() == awardsBefore + 1; }));
    EXPECT_EQ(NetworkPlayer::LastAward(), 20);

    // Nothing more goes out, and the three posts are one kill, told alike each time.
    PumpFor(1.5);
    const std::vector<ReceivedRequest> posts = service.Received();
    ASSERT_EQ(posts.size(), 3u);
    const std::string killId = m_Progression->Session() + ":" + std::to_string(victim.NetId()) + ":1";
    for (const ReceivedRequest& post : posts) {
        EXPECT_EQ(post.path, ServerProgression::k_KillPath);
        EXPECT_NE(post.body.find("\"killId\":\"" + killId + "\""), std::string::npos) << post.body;
        EXPECT_NE(post.body.find("\"weapon\":\"Axe\""), std::string::npos) << post.body;
        EXPECT_EQ(posts.front().body, post.body);
    }
    EXPECT_EQ(NetworkPlayer::AwardCount(), awardsBefore + 1);
}

TEST_F(ServerProgressionTest, APlayerWhoLeavesTakesItsWoundMemoriesAlong) {
    ScriptedHttpServer service;
    RoomArguments(k_Key, service.BaseUrl(), "");
    eng::NetSession& server = Server();
    eng::NetSession* peerA = nullptr;
    eng::NetSession* peerB = nullptr;
    NetworkPlayer& a = Fighter(server, "a", "acct-a", {0, 0, 0}, peerA);
    NetworkPlayer& b = Fighter(server, "b", "acct-b", {2, 0, 0}, peerB);
    ASSERT_EQ(m_Combat->Players().size(), 2u);

    // A counted blow of an item of a's on b, and one of b's fists on a.
    HitResult blow;
    blow.attackerId = a.CombatId();
    blow.victimId = b.CombatId();
    blow.swordId = 991;
    blow.impactType = ImpactType::Flat;
    blow.contact.region = RegionType::Torso;
    blow.damage = 3.0f;
    blow.organs = std::vector<OrganHit>{};
    m_Combat->ApplyHit(blow, ItemKind::Mace, WoundFlags::None, 0, 5.0f);
    HitResult back = blow;
    back.attackerId = b.CombatId();
    back.victimId = a.CombatId();
    back.swordId = CombatSimulation::FistId(b.CombatId(), Hand::Left);
    m_Combat->ApplyHit(back, ItemKind::Fist, WoundFlags::Unarmed, 0, 5.0f);
    EXPECT_EQ(m_Combat->WoundMemoryCount(), 2u);
    EXPECT_EQ(m_Progression->RememberedCount(), 2u);
    EXPECT_LT(m_Combat->Players().at(b.CombatId()).health.Health(),
              m_Combat->Players().at(b.CombatId()).health.MaxHealth());

    // b leaves: the blow on it and the blow of its fist are forgotten, and so is its own entry as a
    // victim; a's entry, which names b as attacker, stays and counts as no killer from now on.
    const int32_t bId = b.CombatId();
    ASSERT_TRUE(server.Despawn(*b.Entity()));
    EXPECT_EQ(m_Combat->Players().count(bId), 0u);
    EXPECT_EQ(m_Combat->WoundMemoryCount(), 0u);
    EXPECT_EQ(m_Progression->RememberedCount(), 1u);

    Pump();  // the object itself goes at the end of the frame
    m_Progression->OnKill(&a, FatalWound::From(DeathCause::HealthDepleted));
    EXPECT_EQ(m_Progression->LastResult(),
              "no reward for " + a.Object().Name() + "'s death: " + KillRewardRules::k_NoKiller);
    EXPECT_EQ(m_Progression->RememberedCount(), 0u);

    // A server stop forgets every wound memory left, whoever stays.
    eng::NetSession* peerC = nullptr;
    NetworkPlayer& c = Fighter(server, "c", "acct-c", {4, 0, 0}, peerC);
    blow.victimId = c.CombatId();
    m_Combat->ApplyHit(blow, ItemKind::Mace, WoundFlags::None, 0, 5.0f);
    EXPECT_EQ(m_Combat->WoundMemoryCount(), 1u);
    m_Combat->ResetAll();
    EXPECT_EQ(m_Combat->WoundMemoryCount(), 0u);
    EXPECT_TRUE(m_Combat->Players().empty());
}

}  // namespace
}  // namespace qm::test
