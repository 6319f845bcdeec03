// The server's combat intake over real loopback sessions: a blade lodged in a body is forgotten
// when that body begins a new life, the refusals of a lent item count against whoever sent its
// samples, and a crate that bursts on the body it struck still lands its blow.

#include "ServerDuelFixture.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "game/phys/NetworkProp.h"
#include "game/phys/PhysProp.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/SwordPhysicsFollower.h"
#include "support/PoseBuilder.h"

namespace qm::test {
namespace {

// Each test feeds ServerCombat either directly, through OnBlade and BeginLife, or by remote calls
// from a client's copy of an object, and then reads what the server kept: lodged blades, cheat
// counts, health. SetUp registers two templates by name, and the tests build swords and crates
// from them beside the players that ServerDuelTest spawns. What crosses between sessions needs
// pumping to arrive, so a wait stands between such a step and the code that relies on it.
constexpr const char* k_Sword = "server-test-sword";
constexpr const char* k_Crate = "server-test-crate";

class ServerCombatTest : public ServerDuelTest {
protected:
    void SetUp() override {
        ServerDuelTest::SetUp();
        eng::Templates::Register(k_Sword, [](eng::GameObject& root) {
            root.AddComponent<eng::NetEntity>();
            eng::GameObject& blade = eng::GameObject::Create("Blade", &root.GetTransform());
            blade.GetTransform().SetLocalPosition({0.0f, 0.5f, 0.0f});
            blade.AddComponent<eng::BoxCollider>().SetSize({0.045f, 0.84f, 0.008f});
            root.AddComponent<eng::Rigidbody>();
            root.AddComponent<SwordPhysicsFollower>();
            root.AddComponent<NetworkSword>().kind = ItemKind::Sword;
        });
        eng::Templates::Register(k_Crate, [](eng::GameObject& root) {
            root.AddComponent<eng::NetEntity>();
            root.AddComponent<eng::Rigidbody>().SetKinematic(true);
            root.AddComponent<eng::BoxCollider>();
            PhysProp& prop = root.AddComponent<PhysProp>();
            prop.mass = 10.0f;
            prop.breakImpulse = 45.0f;
            root.AddComponent<NetworkProp>();
        });
    }

    // The player's primary item, simulated by `owner`, once the server has registered it.
    NetworkSword& SpawnSword(eng::NetSession& server, const NetworkPlayer& player, eng::ClientId owner) {
        eng::NetEntity* object = server.Instantiate(k_Sword, player.GetTransform().Position(), eng::Quat::Identity());
        EXPECT_NE(object, nullptr);
        NetworkSword& item = *object->GetComponent<NetworkSword>();
        // Player and slot are set between Instantiate and Spawn, so the item already names its
        // holder when the spawn takes effect.
        item.PlayerObjectId.Set(player.NetId());
        item.Slot.Set(static_cast<uint8_t>(LoadoutSlot::Primary));
        EXPECT_TRUE(server.Spawn(*object, owner));
        // Tests look the item up with Swords().at(), which throws for a missing key, so the helper
        // waits for the entry first.
        EXPECT_TRUE(PumpUntil([&] { return m_Combat->Swords().count(item.CombatId()) == 1; }));
        return item;
    }

    // One sample of the item's first life, stamped now.
    static BladeSampleBatch One(eng::NetSession& server, BladeSample sample) {
        // The sample is a copy, so a caller can send the same one again and each batch still gets
        // a fresh time and life 1, the life SpawnHuman gives.
        sample.time = server.ServerTime();
        sample.lifeId = 1;
        BladeSampleBatch batch;
        batch.samples[0] = sample;
        batch.count = 1;
        return batch;
    }

    int32_t BoundsRefusals(const NetworkPlayer& player) {
        const CheatMonitor* monitor = m_Combat->MonitorOf(&player);
        // A player without a monitor gives -1, which cannot pass for the zero refusals that a case
        // below expects.
        return monitor ? monitor->counts[static_cast<size_t>(CheatKind::Bounds)] : -1;
    }
};

TEST_F(ServerCombatTest, ANewLifeForgetsTheBladesLodgedInThatBodyOnly) {
    eng::NetSession& server = Server();
    eng::NetSession& peer = Client("fighters", server.Port());
    NetworkPlayer& attacker = SpawnHuman(server, peer.LocalClientId(), {0, 0, 0});
    NetworkPlayer& victim = SpawnHuman(server, peer.LocalClientId(), {1, 0, 0});
    NetworkPlayer& bystander = SpawnHuman(server, peer.LocalClientId(), {2, 0, 0});
    NetworkSword& item = SpawnSword(server, attacker, peer.LocalClientId());

    BladeSample lodged;
    lodged.flags = BladeFlags::Lodged;
    lodged.position = {1.0f, 1.3f, 0.2f};
    lodged.rotation = eng::Quat::Identity();
    lodged.lodgeTarget = victim.NetId();
    lodged.lodgeBone = static_cast<uint8_t>(Bone::Chest);
    lodged.lodgePos = {0.0f, 0.1f, 0.15f};
    lodged.lodgeRot = eng::Quat::Identity();
    m_Combat->OnBlade(item, One(server, lodged), peer.LocalClientId());
    // Without a blade lodged first, the final check for 0 would pass with nothing forgotten.
    ASSERT_EQ(m_Combat->Swords().at(item.CombatId()).lodgedIn, victim.NetId());

    PlayerLifeState next;
    next.lifeId = 2;
    // The bystander goes first: once the victim's new life has cleared lodgedIn, nothing would be
    // left to show that another body's life keeps it.
    m_Combat->BeginLife(bystander, next);
    EXPECT_EQ(m_Combat->Swords().at(item.CombatId()).lodgedIn, victim.NetId()) << "another body's new life";
    m_Combat->BeginLife(victim, next);
    EXPECT_EQ(m_Combat->Swords().at(item.CombatId()).lodgedIn, 0u);
}

TEST_F(ServerCombatTest, ALentItemsRefusalsCountAgainstWhoeverSentItsSamples) {
    eng::NetSession& server = Server();
    eng::NetSession& lender = Client("lender", server.Port());
    eng::NetSession& borrower = Client("borrower", server.Port());
    NetworkPlayer& owner = SpawnHuman(server, lender.LocalClientId(), {0, 0, 0});
    NetworkPlayer& other = SpawnHuman(server, borrower.LocalClientId(), {1, 0, 0});
    NetworkSword& item = SpawnSword(server, owner, lender.LocalClientId());

    // Far outside the arena: refused as out of bounds.
    BladeSample outside;
    outside.position = {500.0f, 1.0f, 0.0f};
    outside.rotation = eng::Quat::Identity();
    struct Case {
        eng::ClientId sender;
        int32_t owner;  // refusals scored against each player after the batch
        int32_t other;
    };
    // Counts add up over the rows, so their order matters: the borrower's batch gives 0 and 1,
    // then the lender's adds one to the owner and leaves the other at 1. The item stays the
    // lender's; only the sender differs.
    for (const Case& c : {Case{borrower.LocalClientId(), 0, 1}, Case{lender.LocalClientId(), 1, 1}}) {
        m_Combat->OnBlade(item, One(server, outside), c.sender);
        EXPECT_EQ(BoundsRefusals(owner), c.owner) << "sender " << c.sender;
        EXPECT_EQ(BoundsRefusals(other), c.other) << "sender " << c.sender;
    }
    EXPECT_EQ(m_Combat->RejectedBlades(), 2);
}

TEST_F(ServerCombatTest, ACrateThatBurstsOnTheBodyItStruckStillLandsItsBlow) {
    eng::NetSession& server = Server();
    eng::NetSession& thrower = Client("thrower", server.Port());
    eng::NetSession& struck = Client("struck", server.Port());
    SpawnHuman(server, thrower.LocalClientId(), {0, 0, 0});
    NetworkPlayer& victim = SpawnHuman(server, struck.LocalClientId(), {1, 0, 2});
    NetworkPlayer* victimOwn = nullptr;
    // The pose has to be sent from the struck client's own copy, which is null until the spawn has
    // reached that session.
    ASSERT_TRUE(PumpUntil([&] { return (victimOwn = CopyOn(struck, victim.NetId())) != nullptr; }));
    victimOwn->SubmitPoseRpc(PoseBuilder().Standing({1, 0, 2}, 0).Time(server.ServerTime()).LifeId(1).Build());
    ASSERT_TRUE(PumpUntil([&] { return m_Combat->Players().at(victim.CombatId()).body.accepted == 1; }));

    eng::NetEntity* object = server.Spawn(k_Crate, {1.0f, 1.2f, 1.6f}, eng::Quat::Identity());
    ASSERT_NE(object, nullptr);
    NetworkProp& served = *object->GetComponent<NetworkProp>();
    const auto mineOn = [&]() -> NetworkProp* {
        eng::NetEntity* copy = thrower.FindObject(served.NetId());
        return copy ? copy->GetComponent<NetworkProp>() : nullptr;
    };
    ASSERT_TRUE(PumpUntil([&] { return mineOn() != nullptr; }));
    // Ownership moves only once the thrower has a copy, and the wait for Simulates() below shows
    // that the change has arrived there.
    ASSERT_TRUE(server.ChangeOwnership(*object, thrower.LocalClientId()));
    NetworkProp& mine = *mineOn();
    ASSERT_TRUE(PumpUntil([&] { return mine.Simulates(); }));

    // One physics step found both: the blow on the chest, and the impulse that burst the crate.
    const eng::Vec3 chest{1.0f, 1.2f, 1.85f};
    const eng::Vec3 blow{0.0f, 0.0f, 9.0f};
    // The break goes out before the hit, so the blow comes from a crate already reported as burst;
    // swapped, the case under test would not arise.
    mine.ReportBreak(chest, blow);
    mine.HitRpc(victim.NetId(), chest, blow);
    ASSERT_TRUE(PumpUntil([&] { return served.Broken(); }));
    // Broken() can turn true before the hit has been handled, so a little more pumping comes
    // before health is read.
    PumpFor(0.1);
    EXPECT_LT(victim.Health->health, 100.0f) << m_Combat->LastRejectReason();
}

}  // namespace
}  // namespace qm::test
