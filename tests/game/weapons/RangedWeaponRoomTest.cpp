// A bow and a crossbow worked by the rig's hands in a room on loopback: the owner's steps, the
// requests the server checks against its history, the projectile it flies and where it sticks.

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "../../support/TreatmentScene.h"
#include "content/items/ContentTemplates.h"
#include "engine/physics/Colliders.h"
#include "engine/system/Log.h"
#include "game/combat/Ballistics.h"
#include "game/net/NetClock.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/PredictedProjectile.h"
#include "game/weapons/Projectile.h"
#include "game/weapons/RangedWeapon.h"

namespace qm::test {
namespace {

constexpr double k_Settle = 0.4;  // s for the hands, the owner's samples and the server's history

class RangedRoomTest : public TreatmentTest {
protected:
    GameConfig Config() const override {
        GameConfig config = GameConfig::CreateDefault();
        WeaponCatalog catalog;
        catalog.arrowTemplate = std::string(templates::k_Arrow);
        catalog.boltTemplate = std::string(templates::k_Bolt);
        config.catalog = catalog;
        return config;
    }

    void SetUp() override {
        TreatmentTest::SetUp();
        RegisterContentTemplates();
        // A wall across the line of fire, beyond the room's two players.
        eng::GameObject& wall = eng::GameObject::Create("Wall");
        wall.SetLayer(Layers::Default);
        wall.GetTransform().SetPosition({4.0f, 1.0f, 0.0f});
        wall.AddComponent<eng::BoxCollider>().SetSize({0.3f, 6.0f, 8.0f});
    }

    // The weapon of that template, owned by the rig's player and held in its left hand at `at`; a
    // hand without a turn points it along the world's +x.
    void HoldWeapon(std::string_view name, eng::Vec3 at) {
        eng::NetEntity* object = m_ServerSession->Instantiate(name, {0.0f, 1.0f, 0.3f}, eng::Quat::Identity());
        ASSERT_NE(object, nullptr);
        m_Served = object->GetComponent<NetworkSword>();
        m_Served->PlayerObjectId.Set(m_Human->NetId());
        m_Served->Slot.Set(static_cast<uint8_t>(LoadoutSlot::Primary));
        ASSERT_TRUE(m_ServerSession->Spawn(*object, m_Own->OwnerClientId()));
        ASSERT_TRUE(PumpUntil([&] {
            eng::NetEntity* copy = m_Own->Session()->FindObject(m_Served->NetId());
            m_Item = copy ? copy->GetComponent<NetworkSword>() : nullptr;
            return m_Item && m_Item->Player() == m_Own;
        }));
        m_Weapon = m_Item->GetComponent<RangedWeapon>();
        m_ServerWeapon = m_Served->GetComponent<RangedWeapon>();
        ASSERT_TRUE(m_Weapon && m_ServerWeapon);
        MoveHand(Hand::Left, at);
        // Both copies share this process's physics world: the server's must not push the owner's.
        m_Item->SetCollisionWith(m_Served, false);
        m_Item->follower->Hold(m_Rig->GetHandAttach(Hand::Left), Hand::Left);
        PumpFor(k_Settle);
        ASSERT_EQ(m_Item->OwnerHeldHand(), Hand::Left);
    }

    // A point of the weapon, as the owner's body of it stands now.
    eng::Vec3 WeaponPoint(eng::Vec3 local) const {
        const ItemPose w = m_Weapon->WeaponPose();
        return w.position + w.rotation * local;
    }
    eng::Vec3 WeaponForward() const { return m_Weapon->WeaponPose().rotation * eng::k_Forward; }

    // Over the right shoulder, where the quiver is.
    void TakeFromQuiver() {
        MoveHand(Hand::Right, {0.15f, 1.8f, -0.12f});
        Grip(Hand::Right, 1.0f);
        PumpFor(0.1);
    }

    // The string taken at the front and pulled back to the latch, then let go.
    void Span() {
        const SwordDefinition& d = m_Weapon->Def();
        MoveHand(Hand::Right, WeaponPoint(d.nockLocal));
        Grip(Hand::Right, 1.0f);
        PumpFor(0.1);
        MoveHand(Hand::Right, WeaponPoint(d.latchLocal), 0.6);
        ASSERT_EQ(m_Weapon->OwnerState(), RangedWeapon::k_CrossbowCocked);
        ASSERT_TRUE(PumpUntil([&] { return m_ServerWeapon->ServerCocked(); }));
        Grip(Hand::Right, 0.0f);
        PumpFor(0.1);
    }

    NetworkSword* m_Served = nullptr;  // the server's copy
    NetworkSword* m_Item = nullptr;    // the owner's copy
    RangedWeapon* m_Weapon = nullptr;
    RangedWeapon* m_ServerWeapon = nullptr;
};

TEST_F(RangedRoomTest, AFullDrawLoosesAnArrowThatTakesOverFromThePredictionAndSticks) {
    // Held out to the right, the string drawn back across the chest.
    HoldWeapon(templates::k_Bow, {0.45f, 1.45f, 0.0f});
    const SwordDefinition& d = m_Weapon->Def();
    TakeFromQuiver();
    ASSERT_EQ(m_Weapon->OwnerState(), RangedWeapon::k_BowInHand);

    MoveHand(Hand::Right, WeaponPoint(d.nockLocal));
    ASSERT_EQ(m_Weapon->OwnerState(), RangedWeapon::k_BowNocked);
    ASSERT_TRUE(PumpUntil([&] { return m_ServerWeapon->ServerNocked(); }));

    // Straight back along the bow's forward axis, a little past the full draw.
    MoveHand(Hand::Right, WeaponPoint(d.nockLocal) - WeaponForward() * (d.maxDraw + 0.03f), 0.6);
    ASSERT_EQ(m_Weapon->OwnerState(), RangedWeapon::k_BowNocked);
    EXPECT_FLOAT_EQ(m_Weapon->OwnerDraw(), d.maxDraw);
    EXPECT_EQ(m_Weapon->View->draw, 255) << "every peer sees the full draw";

    eng::LogCapture log;
    Grip(Hand::Right, 0.0f);
    ASSERT_TRUE(PumpUntil([&] { return m_Weapon->ShotCount() == 1; }));
    EXPECT_EQ(m_Weapon->OwnerState(), RangedWeapon::k_BowEmpty);
    ASSERT_EQ(PredictedProjectile::Live().size(), 1u) << "the shooter sees its arrow at once";

    ASSERT_TRUE(PumpUntil([&] { return m_Combat->ProjectilesLaunched() == 1; }));
    ASSERT_EQ(m_Combat->Projectiles().size(), 1u);
    const ServerCombat::FlyingProjectile& fp = m_Combat->Projectiles().front();
    EXPECT_NEAR(eng::Length(fp.velocity), 49.7f, 0.05f);
    EXPECT_FALSE(fp.bolt);
    EXPECT_EQ(fp.shooter.Get(), m_Human);
    const Projectile* served = fp.projectile.Get();
    ASSERT_NE(served, nullptr);
    EXPECT_EQ(served->State->shotId, 1);

    // The owner's copy of the server's arrow replaces the prediction.
    const Projectile* shown = nullptr;
    ASSERT_TRUE(PumpUntil([&] {
        for (const Projectile* p : Projectile::All()) {
            if (p->Session() == m_Own->Session() && p->State->shotId == 1) shown = p;
        }
        return shown != nullptr;
    }));
    EXPECT_TRUE(PredictedProjectile::Live().empty());

    // It flies past the bot into the wall and stays there, on the server and on the owner's peer.
    ASSERT_TRUE(PumpUntil([&] { return shown->State->Stuck(); }, 3.0));
    EXPECT_EQ(served->State->phase, ProjectilePhase::InWorld);
    EXPECT_EQ(shown->State->phase, ProjectilePhase::InWorld);
    EXPECT_NEAR(shown->GetTransform().Position().x, 4.0f - 0.15f, 0.15f) << "sunk into the wall's face";
    EXPECT_GE(m_Combat->Projectiles().front().stuckAt, 0.0f);

    // A second release of the same nock, as a tampered client might send it.
    m_Weapon->ReleaseRpc(PackedU16{2}, NetClock::Now());
    const std::string refusal = m_Human->Object().Name() + " Bow Release rejected: no arrow nocked";
    ASSERT_TRUE(PumpUntil([&] { return log.Contains(refusal); }, 2.0));
    EXPECT_EQ(m_Combat->ProjectilesLaunched(), 1);
}

TEST_F(RangedRoomTest, ACrossbowIsCockedLoadedAndShot) {
    // Beside the bot, so that the bolt flies into its body.
    HoldWeapon(templates::k_Crossbow, {-0.6f, 1.3f, 0.75f});
    const SwordDefinition& d = m_Weapon->Def();

    Span();

    TakeFromQuiver();
    ASSERT_EQ(m_Weapon->OwnerState(), RangedWeapon::k_CrossbowInHand);
    MoveHand(Hand::Right, WeaponPoint(d.restLocal));
    ASSERT_EQ(m_Weapon->OwnerState(), RangedWeapon::k_CrossbowLoaded);
    ASSERT_TRUE(PumpUntil([&] { return m_ServerWeapon->ServerLoaded(); }));

    eng::LogCapture log;
    const float health = ServerState(*m_Bot).health.Health();
    m_Device->SetControl(eng::InputControl::LeftTrigger, 1.0f);
    ASSERT_TRUE(PumpUntil([&] { return m_Combat->ProjectilesLaunched() == 1; }));
    EXPECT_EQ(m_Weapon->OwnerState(), RangedWeapon::k_CrossbowUncocked);
    const ServerCombat::FlyingProjectile& fp = m_Combat->Projectiles().front();
    EXPECT_TRUE(fp.bolt);
    EXPECT_NEAR(eng::Length(fp.velocity), d.LaunchSpeed(0.0f), 0.01f);
    EXPECT_FALSE(m_ServerWeapon->ServerCocked()) << "the shot spends the span";
    EXPECT_FALSE(m_ServerWeapon->ServerLoaded());

    // The bolt goes into the bot's body, and the hit is logged and wounds it.
    const Projectile* served = fp.projectile.Get();
    ASSERT_NE(served, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return served->State->Stuck(); }, 3.0));
    EXPECT_EQ(served->State->phase, ProjectilePhase::InBody);
    EXPECT_EQ(served->State->target, m_Bot->NetId());
    EXPECT_TRUE(log.Contains("[Quillmarch] BOLT " + m_Human->Object().Name() + " -> " + m_Bot->Object().Name()));
    EXPECT_LT(ServerState(*m_Bot).health.Health(), health);

    // When the bot begins a new life the bolt in its old body goes at the next frame step.
    PlayerLifeState next = m_Bot->Life.Value();
    next.lifeId = 2;
    m_Bot->Life.Set(next);
    m_Combat->BeginLife(*m_Bot, next);
    ASSERT_TRUE(PumpUntil([&] { return m_Combat->Projectiles().empty(); }));
    EXPECT_TRUE(PumpUntil([&] {
        for (const Projectile* p : Projectile::All()) {
            if (p->Session() == m_Own->Session()) return false;
        }
        return true;
    })) << "it is gone from every peer";
}

// Requests stamped with a time that is not a number pass no window and reach no history.
TEST_F(RangedRoomTest, StampsThatAreNotNumbersAreRefusedAsOutOfRange) {
    HoldWeapon(templates::k_Bow, {0.45f, 1.45f, 0.0f});
    eng::LogCapture log;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const std::string who = m_Human->Object().Name() + " Bow ";
    m_Weapon->NockRpc(nan);
    m_Weapon->CockRpc(nan, NetClock::Now());
    m_Weapon->ReleaseRpc(PackedU16{1}, nan);
    for (const char* kind : {"Nock", "Cock", "Release"}) {
        SCOPED_TRACE(kind);
        EXPECT_TRUE(PumpUntil([&] { return log.Contains(who + kind + " rejected: timestamp out of range"); }, 2.0));
    }
    EXPECT_FALSE(m_ServerWeapon->ServerNocked());
    EXPECT_EQ(m_Combat->ProjectilesLaunched(), 0);
}

TEST_F(RangedRoomTest, AtDeathTheOwnersCrossbowIsUnspannedAsTheServersIs) {
    HoldWeapon(templates::k_Crossbow, {-0.6f, 1.3f, 0.75f});
    Span();
    PlayerLifeState dead = m_Human->Life.Value();
    dead.dead = true;
    m_Human->Life.Set(dead);
    m_Combat->MarkDead(*m_Human, DeathCause::HealthDepleted);
    ASSERT_TRUE(PumpUntil([&] { return m_Own->IsDead(); }));
    PumpFor(0.1);
    EXPECT_EQ(m_Weapon->OwnerState(), RangedWeapon::k_CrossbowUncocked);
    EXPECT_EQ(m_Weapon->View->state, RangedWeapon::k_CrossbowUncocked) << "every peer sees it unspanned";
    EXPECT_FALSE(m_ServerWeapon->ServerCocked());
}

// The shooter leaves while its bolt flies: the hit is still logged, with an empty name.
TEST_F(RangedRoomTest, AHitByAShooterWhoHasLeftIsLoggedWithAnEmptyName) {
    HoldWeapon(templates::k_Crossbow, {-0.6f, 1.3f, 0.75f});
    eng::LogCapture log;
    m_Combat->LaunchProjectile(*m_Served, {-1.5f, 1.35f, 0.75f}, {8.0f, 0.8f, 0.0f}, ServerCombat::ServerNow(), 1,
                               true);
    ASSERT_EQ(m_Combat->Projectiles().size(), 1u);
    const std::string victim = m_Bot->Object().Name();
    m_ServerSession->Despawn(*m_Human->GetComponent<eng::NetEntity>());
    m_Human = nullptr;
    ASSERT_TRUE(PumpUntil([&] { return log.Contains("[Quillmarch] BOLT  -> " + victim + ": "); }, 3.0));
    ASSERT_FALSE(m_Combat->Projectiles().empty());
    EXPECT_EQ(m_Combat->Projectiles().front().projectile->State->phase, ProjectilePhase::InBody);
}

}  // namespace
}  // namespace qm::test
