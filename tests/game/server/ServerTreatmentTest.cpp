// Self-treatment through a real room: the rig's hands take supplies from the belt and press them on
// a wound, the server decides, and the bleeding that every peer sees drops. Calls whose hand or
// supply byte is none of its values never reach the rules.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "game/combat/HitResult.h"
#include "game/net/records/WireHand.h"
#include "game/net/records/WireSupply.h"
#include "support/TreatmentScene.h"

namespace qm::test {
namespace {

constexpr float k_WoundBleed = 3.0f;                   // HP/s of the test wound
constexpr double k_TreatTimeout = 8.0;                 // s of game time a treatment may take
constexpr eng::Vec3 k_ChestWound{0.0f, 0.15f, 0.12f};  // m in the chest's frame
constexpr eng::Vec3 k_ArmWound{0.0f, 0.12f, 0.0f};     // m in the upper arm's frame

// A slash by `attacker` on the victim's `bone` at world point `at` that bleeds steadily and never
// clots. The report names the bone's first hit volume, so every peer's avatar keeps the wound there.
void Wound(ServerCombat& combat, const NetworkPlayer& attacker, const NetworkPlayer& victim, Bone bone, eng::Vec3 local,
           eng::Vec3 at, RegionType region) {
    const auto& volumes = GameConfig::Instance().anatomy.volumes;
    const auto volume = std::find_if(volumes.begin(), volumes.end(), [bone](const auto& v) { return v.bone == bone; });
    HitResult hit;
    hit.contact.point = at;
    hit.contact.volumeIndex = volume != volumes.end() ? static_cast<int>(volume - volumes.begin()) : -1;
    hit.attackerId = attacker.CombatId();
    hit.victimId = victim.CombatId();
    hit.swordId = 0;
    hit.impactType = ImpactType::Slash;
    hit.contact.region = region;
    hit.contact.bone = bone;
    hit.contact.boneLocalPoint = local;
    hit.damage = 1.0f;
    hit.depthCm = 2.0f;
    hit.woundBleedRate = k_WoundBleed;
    hit.woundClotHalfLife = 0.0f;
    hit.organs = std::vector<OrganHit>{};
    combat.ApplyHit(hit, ItemKind::Sword, WoundFlags::None, 0, 1.0f);
}

struct TreatCase {
    const char* name;
    Bone bone;
    eng::Vec3 local;
    RegionType region;
    Hand hand;
    Supply supply;     // taken from the belt first; None presses with the bare hand
    float bleedShare;  // the published bleeding falls below this share of the wound's
};

class TreatmentCaseTest : public TreatmentTest, public ::testing::WithParamInterface<TreatCase> {};

TEST_P(TreatmentCaseTest, APressedWoundABandageAndATourniquetEachSlowThePublishedBleeding) {
    const TreatCase& c = GetParam();
    Wound(*m_Combat, *m_Bot, *m_Human, c.bone, c.local, ServerPoint(*m_Human, c.bone, c.local), c.region);
    ASSERT_TRUE(PumpUntil([&] { return m_Own->Health->bleedRate > 0.95f * k_WoundBleed; }));
    const float untreated = m_Own->Health->bleedRate;
    const uint8_t bandages = m_Own->Health->bandages;
    const uint8_t tourniquets = m_Own->Health->tourniquets;

    if (c.supply != Supply::None) {
        const AnatomyConfig& anatomy = GameConfig::Instance().anatomy;
        const eng::Vec3 pouch = c.supply == Supply::Bandage ? anatomy.bandagePouch : anatomy.tourniquetPouch;
        MoveHand(c.hand, ServerCombat::PouchPosition(m_Own->DisplayPose(), pouch));
        Grip(c.hand, 1.0f);
        ASSERT_TRUE(PumpUntil([&] { return m_Own->Health->SupplyIn(c.hand) == c.supply; }))
            << "the closed hand at the pouch holds the supply by the published health";
        // Taking does not use it up: it is still counted until it is on the wound.
        EXPECT_EQ(m_Own->Health->bandages + m_Own->Health->tourniquets + 1, bandages + tourniquets);
    }
    MoveHand(c.hand, ServerPoint(*m_Human, c.bone, c.local));
    Grip(c.hand, 1.0f);
    ASSERT_TRUE(PumpUntil([&] { return m_Own->Health->bleedRate < c.bleedShare * untreated; }, k_TreatTimeout))
        << "published bleeding " << m_Own->Health->bleedRate << " of " << untreated;

    if (c.supply == Supply::None) {
        // The press only lasts while the hand stays: open it and the wound bleeds fully again.
        Grip(c.hand, 0.0f);
        EXPECT_TRUE(PumpUntil([&] { return m_Own->Health->bleedRate > 0.95f * untreated; }));
    } else {
        EXPECT_EQ(m_Own->Health->SupplyIn(c.hand), Supply::None) << "the supply went onto the wound";
        EXPECT_EQ(m_Own->Health->bandages, bandages - (c.supply == Supply::Bandage ? 1 : 0));
        EXPECT_EQ(m_Own->Health->tourniquets, tourniquets - (c.supply == Supply::Tourniquet ? 1 : 0));
        // A dressed wound stays dressed with the hand gone.
        Grip(c.hand, 0.0f);
        PumpFor(0.5);
        EXPECT_LT(m_Own->Health->bleedRate, c.bleedShare * untreated);
    }
}

INSTANTIATE_TEST_SUITE_P(Treatments, TreatmentCaseTest,
                         ::testing::Values(TreatCase{"BareHand", Bone::Chest, k_ChestWound, RegionType::Torso,
                                                     Hand::Left, Supply::None, 0.6f},
                                           TreatCase{"Bandage", Bone::Chest, k_ChestWound, RegionType::Torso,
                                                     Hand::Left, Supply::Bandage, 0.2f},
                                           TreatCase{"Tourniquet", Bone::UpperArmL, k_ArmWound, RegionType::Arm,
                                                     Hand::Right, Supply::Tourniquet, 0.2f}),
                         [](const ::testing::TestParamInfo<TreatCase>& row) { return std::string(row.param.name); });

TEST_F(TreatmentTest, AHandOrSupplyByteOutsideItsValuesNeverReachesTheRules) {
    const AnatomyConfig& anatomy = GameConfig::Instance().anatomy;
    MoveHand(Hand::Left, ServerCombat::PouchPosition(m_Own->DisplayPose(), anatomy.bandagePouch));
    struct Row {
        uint8_t hand;
        uint8_t supply;
    };
    // Each would take a bandage into a hand if it reached the rules as it came.
    for (const Row row : {Row{1, 3}, Row{1, 255}, Row{3, 1}, Row{200, 1}}) {
        m_Own->TakeSupplyRpc(WireHand{static_cast<Hand>(row.hand)}, WireSupply{static_cast<Supply>(row.supply)});
        PumpFor(0.3);
        EXPECT_EQ(ServerState(*m_Human).supplyLeft, Supply::None) << int(row.hand) << " " << int(row.supply);
        EXPECT_EQ(ServerState(*m_Human).supplyRight, Supply::None) << int(row.hand) << " " << int(row.supply);
    }
    // The same pouch with honest bytes gives one. It goes into the right hand, which is where a hand
    // byte that is none of the values would land if it reached the rules.
    MoveHand(Hand::Right, ServerCombat::PouchPosition(m_Own->DisplayPose(), anatomy.bandagePouch));
    m_Own->TakeSupplyRpc(WireHand{Hand::Right}, WireSupply{Supply::Bandage});
    ASSERT_TRUE(PumpUntil([&] { return ServerState(*m_Human).supplyRight == Supply::Bandage; }));
    m_Own->StowSupplyRpc(WireHand{static_cast<Hand>(9)});
    PumpFor(0.3);
    EXPECT_EQ(ServerState(*m_Human).supplyRight, Supply::Bandage) << "a stow with a bad hand byte is dropped too";
    m_Own->StowSupplyRpc(WireHand{Hand::None});
    PumpFor(0.3);
    EXPECT_EQ(ServerState(*m_Human).supplyRight, Supply::Bandage) << "a stow with no hand puts nothing away";
    m_Own->StowSupplyRpc(WireHand{Hand::Right});
    EXPECT_TRUE(PumpUntil([&] { return ServerState(*m_Human).supplyRight == Supply::None; }));
}

}  // namespace
}  // namespace qm::test
