// Pulling a weapon out of one's own body through a real room: the opponent's sword is flung point
// first into the rig's player and sticks; the rig's hand takes it by the blade, the server lends
// it, the player holds it for the hold time and it goes back to its owner, or, when that owner has
// left meanwhile, it is gone once the loan runs out.

#include <gtest/gtest.h>

#include <string>

#include "../../support/LodgeRoom.h"
#include "engine/system/Log.h"
#include "game/weapons/SwordLodge.h"

namespace qm::test {
namespace {

constexpr float k_FlightGap = 0.12f;   // m before the chest the point starts
constexpr float k_FlightSpeed = 8.0f;  // m/s
constexpr float k_HandOut = 0.3f;      // m before the chest the hand takes the blade

class NetworkSwordBorrowTest : public LodgeRoom {
protected:
    NetworkSword* BotSwordThere() const { return CopyOn<NetworkSword>(*Theirs(), m_BotSword->NetId()); }
    NetworkSword* BotSwordHere() const { return CopyOn<NetworkSword>(*m_Mine, m_BotSword->NetId()); }

    // The opponent lets its sword fly point first into the rig's player's chest, where it sticks.
    void FlingIntoPlayer() {
        ScriptedPoseSource* source = BotSource();
        ASSERT_NE(source, nullptr);
        source->holdSword = true;
        NetworkSword* item = BotSwordThere();
        ASSERT_NE(item, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return item->OwnerHeldHand() != Hand::None; }));
        NetworkPlayer* me = CopyOn<NetworkPlayer>(*Theirs(), m_Human->NetId());
        ASSERT_NE(me, nullptr);
        const WorldShape* chest = VolumeOf(*me, Bone::Chest);
        ASSERT_NE(chest, nullptr);
        // The chest's front, found along the way the point flies.
        const eng::Vec3 dir{0.0f, 0.0f, -1.0f};
        eng::Vec3 front = chest->center;
        while (chest->Depth(front) >= 0.0f) front -= dir * 0.005f;
        const SwordDefinition& def = item->Def();
        const eng::Quat rot = eng::LookRotation(eng::k_Up, dir);
        const eng::Vec3 tip = front - dir * k_FlightGap;
        const eng::Vec3 pos = tip - rot * eng::Vec3(def.bladeOffset.x, def.TipY(), def.bladeOffset.y);
        item->follower->Release();
        eng::Rigidbody* b = item->body.Get();
        b->SetPose(pos, rot);
        b->SetVelocity(dir * k_FlightSpeed);
        b->SetAngularVelocity(eng::Vec3(0.0f));
        SwordLodge* lodge = item->lodge.Get();
        ASSERT_NE(lodge, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return lodge->IsLodged(); }, 2.0));
        ASSERT_EQ(lodge->Target(), me);
        m_Front = front;
    }

    // The rig's right hand closes on the stuck blade, a little in front of the chest.
    void TakeTheBlade() {
        NetworkSword* here = BotSwordHere();
        ASSERT_TRUE(PumpUntil([&] { return here->CanPullLocally(); }));
        const eng::Rigidbody* b = here->body.Get();
        const eng::Quat turn = b->Rotation();
        SetHandWorld(Hand::Right, m_Front + eng::Vec3(0.0f, 0.0f, k_HandOut), turn);
        PumpFor(0.4);
        Grip(Hand::Right, 1.0f);
    }

    eng::Vec3 m_Front{0.0f};
};

TEST_F(NetworkSwordBorrowTest, AVictimPullsTheSwordOutHoldsItForTheHoldTimeAndItGoesBack) {
    eng::LogCapture log;
    FlingIntoPlayer();
    if (HasFatalFailure()) return;
    TakeTheBlade();
    NetworkSword* here = BotSwordHere();
    NetworkSword* server = m_BotSword;
    ASSERT_TRUE(PumpUntil([&] { return server->Borrower.Value() == m_Human->NetId() && here->IsOwner(); }));
    EXPECT_TRUE(log.Contains("pulls"));
    ASSERT_TRUE(PumpUntil([&] { return here->follower->IsHeld(); }));
    const double heldAt = eng::Time::Now();
    EXPECT_EQ(here->follower->HeldHand(), Hand::Right);

    // The loan ends when the hold time is up, and the owner's client simulates the item again.
    const float hold = GameConfig::Instance().handling.pulledOutHoldTime;
    ASSERT_TRUE(PumpUntil([&] { return server->Borrower.Value() == 0; }, hold + 2.0));
    EXPECT_NEAR(eng::Time::Now() - heldAt, hold, 0.5);
    EXPECT_TRUE(log.Contains("back to its owner (let go)"));
    EXPECT_FALSE(here->follower->IsHeld());
    NetworkSword* there = BotSwordThere();
    EXPECT_TRUE(PumpUntil([&] { return there->IsOwner() && !here->IsOwner() && there->Player(); }));
}

TEST_F(NetworkSwordBorrowTest, ALoanWhoseLenderLeftEndsWithTheHoldTimeAndTheItemGoes) {
    eng::LogCapture log;
    FlingIntoPlayer();
    if (HasFatalFailure()) return;
    TakeTheBlade();
    NetworkSword* server = m_BotSword;
    const eng::NetObjectId id = server->NetId();
    ASSERT_TRUE(PumpUntil([&] { return server->Borrower.Value() == m_Human->NetId(); }));
    const double lentAt = eng::Time::Now();

    // The lender's client leaves; its player goes with it, the lent item stays.
    const eng::NetObjectId lender = m_Bot->NetId();
    m_Bot = nullptr;
    Theirs()->Shutdown();
    ASSERT_TRUE(PumpUntil([&] { return !CopyOn<NetworkPlayer>(*m_Mine, lender); }));
    ASSERT_NE(CopyOn<NetworkSword>(*m_Mine, id), nullptr);

    const float hold = GameConfig::Instance().handling.pulledOutHoldTime;
    ASSERT_TRUE(PumpUntil([&] { return !CopyOn<NetworkSword>(*m_Mine, id); }, hold + 3.0));
    EXPECT_GT(eng::Time::Now() - lentAt, hold);
    EXPECT_TRUE(log.Contains("back to its owner (hold time over)"));
}

// A pull needs a real hand: hand None and a byte that is no hand are dropped before any rule is
// asked, while a proper hand is refused by the rules and logged.
TEST_F(NetworkSwordBorrowTest, APullWithoutARealHandIsIgnored) {
    eng::LogCapture log;
    NetworkSword* here = BotSwordHere();
    ASSERT_NE(here, nullptr);
    here->RequestPullRpc(WireHand{Hand::None});
    here->RequestPullRpc(WireHand{static_cast<Hand>(3)});
    here->RequestPullRpc(WireHand{Hand::Right});
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("refused: it is not stuck in you"); }));
    PumpFor(0.2);
    EXPECT_EQ(log.Count("pull of"), 1);
    EXPECT_EQ(m_BotSword->Borrower.Value(), 0u);
}

}  // namespace
}  // namespace qm::test
