// Blades in bodies through a real room: a rig-held sword slashed into the opponent's chest cuts,
// stalls and wedges in the bone, every peer sees it stuck there, and a hard pull rips it out.

#include "game/weapons/SwordLodge.h"

#include <gtest/gtest.h>

#include <cmath>

#include "../../support/LodgeRoom.h"
#include "engine/tracking/ScriptedDevice.h"
#include "game/player/AvatarView.h"

namespace qm::test {
namespace {

constexpr float k_BladePoint = 0.8f;               // of the blade, the point laid on the chest's middle
constexpr float k_RunUp = 0.4f;                    // m in front of the chest the swing starts
constexpr float k_SwingSpeed = 7.0f;               // m/s of the hand
constexpr float k_RipHeight = 0.6f;                // m the hand is torn upward, out of the cutting plane
constexpr eng::Vec3 k_Stance{-0.55f, 0.0f, 0.5f};  // m, where the fighter stands
constexpr float k_BonePulse = 0.22f;               // s of the pulse of a blade wedged in bone
constexpr float k_RipPulse = 0.12f;                // s of the pulse of a rip-out

class SwordLodgeTest : public LodgeRoom {
protected:
    // The blade lies flat across the chest (axis sideways, flat facing up), its edge leading
    // toward the opponent.
    static eng::Quat EdgeFirst() {
        eng::Quat r = eng::LookRotation(eng::k_Up, eng::k_Right);
        if ((r * eng::k_Right).z < 0.0f) r = eng::LookRotation(-eng::k_Up, eng::k_Right);
        return r;
    }

    int PulsesOf(float seconds, float amplitude) const {
        int n = 0;
        for (const eng::HapticPulse& p : m_Device->Pulses()) {
            if (std::abs(p.duration - seconds) < 1e-4f && std::abs(p.amplitude - amplitude) < 1e-4f) ++n;
        }
        return n;
    }

    NetworkSword* SwordOnTheirs() const { return CopyOn<NetworkSword>(*Theirs(), m_HumanSword->NetId()); }
};

TEST_F(SwordLodgeTest, AnEdgeThatStallsInTheChestWedgesInBoneIsSeenStuckByEveryoneAndRipsOut) {
    // The fighter steps up beside the opponent, so the sword lies across the chest within reach.
    m_Rig->origin.Get()->GetTransform().SetPosition(k_Stance);
    PumpFor(1.0);
    ASSERT_TRUE(DrawSword());
    SwordLodge* lodge = m_Sword->lodge.Get();
    ASSERT_NE(lodge, nullptr);
    NetworkPlayer* bot = BotHere();
    ASSERT_NE(bot, nullptr);
    const WorldShape* chest = VolumeOf(*bot, Bone::Chest);
    ASSERT_NE(chest, nullptr);

    const eng::Vec3 middle = chest->center;
    const eng::Vec3 start = middle - eng::Vec3(0.0f, 0.0f, k_RunUp);
    const ItemPose ready = HoldBladeAt(start, k_BladePoint, EdgeFirst());
    const eng::Vec3 offset = ready.position - start;
    ASSERT_EQ(lodge->Current(), SwordLodge::State::Free);

    // The hand swings on to the chest's middle; the flesh stops the blade well short of it.
    SweepHand(ready, middle + offset, k_SwingSpeed);
    ASSERT_TRUE(PumpUntil([&] { return lodge->IsLodged(); }, 2.0));
    EXPECT_EQ(lodge->Target(), bot);
    EXPECT_EQ(lodge->AnchorBone(), static_cast<uint8_t>(Bone::Chest));
    EXPECT_TRUE(lodge->InBone()) << "a slash stuck " << lodge->Depth() << " m deep in the chest is in bone";
    EXPECT_GE(lodge->Depth(), GameConfig::Instance().handling.lodgeMinDepth);
    EXPECT_EQ(PulsesOf(k_BonePulse, 1.0f), 1);

    // The server's record and the opponent's own client both have it stuck in the opponent's chest.
    NetworkSword* seen = SwordOnTheirs();
    ASSERT_NE(seen, nullptr);
    NetworkPlayer* botThere = CopyOn<NetworkPlayer>(*Theirs(), m_Bot->NetId());
    ASSERT_TRUE(PumpUntil([&] {
        return m_Combat->Swords().at(m_HumanSword->CombatId()).lodgedIn == m_Bot->NetId() && seen->ViewLodged();
    }));
    EXPECT_EQ(seen->ViewAnchor(), botThere->avatar->DisplayBone(static_cast<int>(Bone::Chest)));
    PumpFor(0.3);
    EXPECT_TRUE(lodge->IsLodged()) << "it stays while the hand rests";

    // Torn upward out of its cutting plane the blade does not follow the hand: it rips out.
    m_Script = nullptr;
    SetHandWorld(Hand::Right, middle + offset + eng::Vec3(0.0f, k_RipHeight, 0.0f), ready.rotation);
    ASSERT_TRUE(PumpUntil([&] { return !lodge->IsLodged(); }, 1.0));
    EXPECT_EQ(PulsesOf(k_RipPulse, 1.0f), 1);
    EXPECT_TRUE(PumpUntil(
        [&] { return m_Combat->Swords().at(m_HumanSword->CombatId()).lodgedIn == 0 && !seen->ViewLodged(); }));
}

}  // namespace
}  // namespace qm::test
