// Blades in bodies through a real room: a rig-held sword slashed into the opponent's chest cuts,
// stalls and wedges in the bone, every peer sees it stuck there and bleeding, and a hard pull rips
// it out and leaves a wound.

#include "game/weapons/SwordLodge.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "../../support/LodgeRoom.h"
#include "content/items/ContentTemplates.h"
#include "engine/math/Scalar.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tracking/ScriptedDevice.h"
#include "game/combat/BodyVolumes.h"
#include "game/combat/ShieldModel.h"
#include "game/gore/BloodStream.h"
#include "game/player/AvatarView.h"
#include "support/GoreScene.h"

namespace qm::test {
namespace {

// Of the blade, the point laid on the chest's middle: far enough out that the tip stops short of the
// opponent's upper arm beside the chest, so the slash cuts the chest alone.
constexpr float k_BladePoint = 0.9f;
constexpr float k_RunUp = 0.4f;              // m in front of the chest the swing starts
constexpr float k_SwingSpeed = 7.0f;         // m/s of the hand
constexpr float k_RipHeight = 0.6f;          // m the hand is torn upward, out of the cutting plane
constexpr float k_AboveHand = 0.14f;         // m up the shield's face from its middle
constexpr float k_ShieldRunUp = 0.3f;        // m before the shield's face the swing starts
constexpr float k_ShieldPush = 0.1f;         // m past the face the hand goes on to
constexpr float k_ShieldPoint = 0.97f;       // of the blade, the point aimed at the face's middle
constexpr float k_ShieldSwingSpeed = 10.0f;  // m/s of the hand; the blade meets the plate past the bite speed
constexpr float k_SlowSwingSpeed = 2.0f;     // m/s, well below it
constexpr float k_BonePulse = 0.22f;         // s of the pulse of a blade wedged in bone
constexpr float k_RipPulse = 0.12f;          // s of the pulse of a rip-out
constexpr float k_MostSag = 1.0f;            // m/s of a stuck blade the hand has let go of, a step later

constexpr eng::Vec3 k_Stance{-0.55f, 0.0f, 0.5f};  // m, where the fighter stands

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

    // Steps up beside the opponent, draws and slashes the sword into its chest until it sticks.
    void SlashIntoChest() {
        // The fighter stands beside the opponent, so the sword lies across the chest within reach.
        m_Rig->origin.Get()->GetTransform().SetPosition(k_Stance);
        PumpFor(1.0);
        ASSERT_TRUE(DrawSword());
        m_Lodge = m_Sword->lodge.Get();
        ASSERT_NE(m_Lodge, nullptr);
        NetworkPlayer* bot = BotHere();
        ASSERT_NE(bot, nullptr);
        const WorldShape* chest = VolumeOf(*bot, Bone::Chest);
        ASSERT_NE(chest, nullptr);
        m_Middle = chest->center;
        const eng::Vec3 start = m_Middle - eng::Vec3(0.0f, 0.0f, k_RunUp);
        m_Ready = HoldBladeAt(start, k_BladePoint, EdgeFirst());
        m_Offset = m_Ready.position - start;
        ASSERT_EQ(m_Lodge->Current(), SwordLodge::State::Free);
        // The hand swings on to the chest's middle; the flesh stops the blade well short of it.
        SweepHand(m_Ready, m_Middle + m_Offset, k_SwingSpeed);
        ASSERT_TRUE(PumpUntil([&] { return m_Lodge->IsLodged(); }, 2.0));
    }

    // Tears the hand upward out of the cutting plane: the blade does not follow, it rips out.
    void RipOut() {
        m_Script = nullptr;
        SetHandWorld(Hand::Right, m_Middle + m_Offset + eng::Vec3(0.0f, k_RipHeight, 0.0f), m_Ready.rotation);
        ASSERT_TRUE(PumpUntil([&] { return !m_Lodge->IsLodged(); }, 1.0));
    }

    SwordLodge* m_Lodge = nullptr;
    eng::Vec3 m_Middle{0.0f};
    eng::Vec3 m_Offset{0.0f};
    ItemPose m_Ready;
};

TEST_F(SwordLodgeTest, AnEdgeThatStallsInTheChestWedgesInBoneIsSeenStuckByEveryoneAndRipsOut) {
    SlashIntoChest();
    if (HasFatalFailure()) return;
    SwordLodge* lodge = m_Lodge;
    NetworkPlayer* bot = BotHere();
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
    EXPECT_FALSE(m_Bot->Dismember.Value().Any()) << "the slash cut no limb beside the chest";

    RipOut();
    if (HasFatalFailure()) return;
    EXPECT_EQ(PulsesOf(k_RipPulse, 1.0f), 1);
    EXPECT_TRUE(PumpUntil(
        [&] { return m_Combat->Swords().at(m_HumanSword->CombatId()).lodgedIn == 0 && !seen->ViewLodged(); }));
}

TEST_F(SwordLodgeTest, ADisarmLetsGoOfABladeStuckInTheChestWithoutFlingingItOut) {
    SlashIntoChest();
    if (HasFatalFailure()) return;
    // A hard blow on the sword hand, back along the way the blade went in.
    m_Sword->OwnerDisarm(Hand::Right, eng::Vec3(0.0f, 0.0f, -12.0f));
    EXPECT_EQ(m_Sword->OwnerHeldHand(), Hand::None) << "the struck hand lets go";
    PumpFor(k_RoomStep);
    // Flung, the blade would leave at about 2 m/s; let go, it only sags in the wound.
    EXPECT_LT(eng::Length(m_Sword->body->Velocity()), k_MostSag);
    PumpFor(0.3);
    EXPECT_TRUE(m_Lodge->IsLodged()) << "it stays in the body";
}

// The streams a lodging hangs on the bone it is stuck in, drip (steady) or bleeding (pulsing):
// the wound's own streams beside them beat with the body's heart.
std::vector<const BloodStream*> LodgeStreams(const eng::Transform& anchor, bool pulsing) {
    std::vector<const BloodStream*> found;
    for (const BloodStream* s : anchor.Object().GetComponentsInChildren<BloodStream>()) {
        if (!s->source.Get() && s->pulse == pulsing) found.push_back(s);
    }
    return found;
}

// How far inside the body a point lies, by the region it is deepest in (negative outside).
float DeepestIn(const BodyVolumes& volumes, eng::Vec3 point) {
    float deepest = -1e9f;
    for (size_t j = 0; j < volumes.regions.size() && j < volumes.regionActive.size(); ++j) {
        if (volumes.regionActive[j] != 0) deepest = std::max(deepest, volumes.regions[j].Depth(point));
    }
    return deepest;
}

constexpr float k_SkinBand = 0.03f;  // m either side of the skin that counts as on it

TEST_F(SwordLodgeTest, EveryPeerSeesTheBladeBleedGoingInAndLeaveAWoundWhereItCameOut) {
    AddGoreHub();
    SlashIntoChest();
    if (HasFatalFailure()) return;
    NetworkSword* seen = SwordOnTheirs();
    ASSERT_NE(seen, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return seen->ViewLodged(); }));

    // Each peer's view: the item as it is shown there and the victim's avatar there.
    struct View {
        const char* peer;
        NetworkSword* item;
        NetworkPlayer* body;
        AvatarView* victim;
        eng::Vec3 entryL{0.0f};  // where its drip runs from, in the anchor's space
        size_t sites = 0;        // the victim's wound sites before the blade comes out
    };
    NetworkPlayer* botThere = CopyOn<NetworkPlayer>(*Theirs(), m_Bot->NetId());
    std::array<View, 2> views{View{"the owner's", m_Sword, BotHere(), BotHere()->avatar.Get()},
                              View{"the victim's", seen, botThere, botThere->avatar.Get()}};
    for (View& v : views) {
        const eng::Transform* anchor = v.item->ViewAnchor();
        ASSERT_NE(anchor, nullptr) << v.peer;
        ASSERT_NE(v.victim, nullptr) << v.peer;
        const std::vector<const BloodStream*> drips = LodgeStreams(*anchor, false);
        ASSERT_EQ(drips.size(), 1u) << v.peer << " view shows one drip from the entry";
        EXPECT_TRUE(LodgeStreams(*anchor, true).empty()) << v.peer;
        // The drip runs from where the blade enters, on the body's skin: the bone it hangs from lies
        // a hand's breadth deeper.
        const eng::Vec3 from = drips[0]->GetTransform().Position();
        const BodyVolumes* volumes = v.body->GetDisplayVolumes();
        ASSERT_NE(volumes, nullptr) << v.peer;
        EXPECT_LT(std::abs(DeepestIn(*volumes, from)), k_SkinBand) << v.peer;
        v.entryL = anchor->InverseTransformPoint(from);
        v.sites = v.victim->Sites().size();
    }

    RipOut();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(PumpUntil([&] { return !seen->ViewLodged(); }));
    PumpFor(0.1);
    for (const View& v : views) {
        // The view let go of its anchor; the bone it was stuck in is the victim's displayed chest.
        const eng::Transform* anchor = v.victim->DisplayBone(static_cast<int>(Bone::Chest));
        ASSERT_NE(anchor, nullptr) << v.peer;
        const eng::Vec3 exit = anchor->TransformPoint(v.entryL);
        EXPECT_TRUE(LodgeStreams(*anchor, false).empty()) << v.peer << " view stopped the drip";
        const std::vector<const BloodStream*> bleeding = LodgeStreams(*anchor, true);
        ASSERT_EQ(bleeding.size(), 1u) << v.peer << " view bleeds from the way out";
        EXPECT_LT(eng::Distance(bleeding[0]->GetTransform().Position(), exit), 0.001f) << v.peer;
        // A new wound where the blade came out, for treatment to find.
        bool found = false;
        for (size_t i = v.sites; i < v.victim->Sites().size(); ++i) {
            const WoundSite& site = v.victim->Sites()[i];
            const eng::Transform* bone = v.victim->BoneTransform(site.bone);
            if (bone && eng::Distance(bone->TransformPoint(site.local), exit) < 0.001f) found = true;
        }
        EXPECT_TRUE(found) << v.peer << " view shows no wound where the blade came out";
    }
}

// The opponent also carries a shield and raises it when told.
class SwordLodgeShieldTest : public SwordLodgeTest {
protected:
    void SetUp() override {
        SwordLodgeTest::SetUp();
        if (HasFatalFailure()) return;
        eng::NetSession& server = *m_HumanSword->Session();
        eng::NetEntity* object = server.Instantiate(std::string(templates::k_Shield), m_Bot->GetTransform().Position(),
                                                    eng::Quat::Identity());
        ASSERT_NE(object, nullptr);
        m_Shield = object->GetComponent<NetworkSword>();
        m_Shield->PlayerObjectId.Set(m_Bot->NetId());
        m_Shield->Slot.Set(static_cast<uint8_t>(LoadoutSlot::Secondary));
        ASSERT_TRUE(server.Spawn(*object, Theirs()->LocalClientId()));
        ASSERT_TRUE(PumpUntil([&] {
            m_ShieldHere = CopyOn<NetworkSword>(*m_Mine, m_Shield->NetId());
            NetworkSword* there = CopyOn<NetworkSword>(*Theirs(), m_Shield->NetId());
            return m_ShieldHere && there && m_ShieldHere->Player() && there->Player();
        }));
        KeepPeersApart();
    }

    void RaiseShield() {
        BotSource()->SetMode(ScriptedPoseSource::Mode::Shield);
        BotSource()->holdSword = false;
        ASSERT_TRUE(PumpUntil([&] { return m_ShieldHere->ViewHeldHand() == Hand::Left; }));
        PumpFor(0.5);  // the relayed shield settles in the raised hand
    }

    // The blade's tip end leads with its edge into the middle of the shield's face, the blade
    // tilted back so that only its far end meets the plate.
    void SlashIntoShield(float speed) {
        const ShieldDefinition& sd = GameConfig::Instance().shield;
        const eng::Transform& t = m_ShieldHere->GetTransform();
        const eng::Vec3 centre = ShieldModel::Center(t.Position(), t.Rotation(), sd);
        eng::Vec3 n = ShieldModel::Normal(t.Rotation());
        const eng::Vec3 head = m_Rig->origin.Get()->GetTransform().Position() + eng::Vec3(0.0f, 1.7f, 0.0f);
        if (eng::Dot(n, head - centre) < 0.0f) n = -n;
        // Above the middle: the holding hand sits right behind it, and the blade must meet the plate
        // rather than the hand.
        m_Face = centre + n * sd.HalfThickness() + t.Up() * k_AboveHand;
        eng::Vec3 side = eng::Normalized(eng::Cross(n, eng::k_Up));
        if (eng::Dot(side, centre - head) < 0.0f) side = -side;
        const float tilt = 35.0f * eng::k_Pi / 180.0f;
        const eng::Vec3 axis = eng::Normalized(side * std::cos(tilt) - n * std::sin(tilt));
        const eng::Vec3 edge = eng::Normalized(-n - axis * eng::Dot(-n, axis));
        eng::Quat rot = eng::LookRotation(eng::Cross(edge, axis), axis);
        if (eng::Dot(rot * eng::k_Right, edge) < 0.0f) rot = eng::LookRotation(-eng::Cross(edge, axis), axis);
        // Brought up well back from the face first: a blade flung from the holster straight to the
        // start could meet the shield on its way.
        HoldBladeAt(m_Face + n * (2.0f * k_ShieldRunUp), k_ShieldPoint, rot);
        const eng::Vec3 start = m_Face + n * k_ShieldRunUp;
        m_Ready = HoldBladeAt(start, k_ShieldPoint, rot);
        m_Offset = m_Ready.position - start;
        SweepHand(m_Ready, m_Face - n * k_ShieldPush + m_Offset, speed);
    }

    bool CollidesWithShield() const {
        for (const eng::Ref<eng::Collider>& a : m_Sword->Colliders()) {
            for (const eng::Ref<eng::Collider>& b : m_ShieldHere->Colliders()) {
                if (a.Get() && b.Get() && eng::Physics::IsIgnoringCollision(*a.Get(), *b.Get())) return false;
            }
        }
        return true;
    }

    NetworkSword* m_Shield = nullptr;      // the server's
    NetworkSword* m_ShieldHere = nullptr;  // as the rig's client shows it
    eng::Vec3 m_Face{0.0f};
};

TEST_F(SwordLodgeShieldTest, AnEdgeAtBiteSpeedBitesIntoTheShieldFreshAndStaysThereAndOthersSeeIt) {
    // Stuck in bone first, so a bite that kept the old wedge would show it.
    SlashIntoChest();
    if (HasFatalFailure()) return;
    ASSERT_TRUE(m_Lodge->InBone());
    RipOut();
    if (HasFatalFailure()) return;
    RaiseShield();
    if (HasFatalFailure()) return;

    SlashIntoShield(k_ShieldSwingSpeed);
    ASSERT_TRUE(PumpUntil([&] { return m_Lodge->IsLodged(); }, 2.0));
    EXPECT_EQ(m_Lodge->TargetShield(), m_ShieldHere);
    EXPECT_EQ(m_Lodge->AnchorBone(), BladeSample::NoBone);
    EXPECT_FALSE(m_Lodge->InBone()) << "a shield holds no bone";
    EXPECT_FALSE(CollidesWithShield());

    PumpFor(1.0);
    EXPECT_TRUE(m_Lodge->IsLodged()) << "the bite holds while the hand presses on";
    EXPECT_EQ(m_Lodge->TargetShield(), m_ShieldHere);
    NetworkSword* seen = SwordOnTheirs();
    EXPECT_TRUE(PumpUntil([&] {
        return seen->ViewLodged() &&
               seen->ViewAnchor() == &CopyOn<NetworkSword>(*Theirs(), m_Shield->NetId())->GetTransform();
    }));

    // Let go of, the lodging ends at its reset and the shield stops the blade again shortly after.
    m_Script = nullptr;
    m_Sword->OwnerReset();
    EXPECT_FALSE(m_Lodge->IsLodged());
    EXPECT_TRUE(PumpUntil([&] { return CollidesWithShield(); }, 1.0));
}

TEST_F(SwordLodgeShieldTest, AFlatOrSlowBlowDoesNotBite) {
    m_Rig->origin.Get()->GetTransform().SetPosition(k_Stance);
    PumpFor(1.0);
    ASSERT_TRUE(DrawSword());
    m_Lodge = m_Sword->lodge.Get();
    RaiseShield();
    if (HasFatalFailure()) return;
    SlashIntoShield(k_SlowSwingSpeed);
    PumpFor(1.0);
    EXPECT_EQ(m_Lodge->TargetShield(), nullptr) << "a blade well below the bite speed glances off";
    EXPECT_TRUE(CollidesWithShield());
}

// Runs before the held items each physics step and lets go of a bite the moment it is made,
// before the item's own step has shown it, as a reset or a lost ownership at that moment would.
struct LetGoAtOnce final : eng::Component {
    eng::Ref<NetworkSword> item;
    bool done = false;
    int ExecutionOrder() const override { return -1000; }
    void OnPhysicsStep() override {
        NetworkSword* sword = item.Get();
        SwordLodge* lodge = sword ? sword->lodge.Get() : nullptr;
        if (done || !lodge || !lodge->IsLodged() || sword->ViewLodged()) return;
        lodge->Release(false);
        done = true;
    }
};

TEST_F(SwordLodgeShieldTest, ABiteThatEndsOnItsFirstStepGivesTheShieldItsCollisionBack) {
    m_Rig->origin.Get()->GetTransform().SetPosition(k_Stance);
    PumpFor(1.0);
    ASSERT_TRUE(DrawSword());
    m_Lodge = m_Sword->lodge.Get();
    RaiseShield();
    if (HasFatalFailure()) return;
    LetGoAtOnce& watcher = eng::GameObject::Create("let go").AddComponent<LetGoAtOnce>();
    watcher.item = m_Sword;
    SlashIntoShield(k_ShieldSwingSpeed);
    ASSERT_TRUE(PumpUntil([&] { return watcher.done; }, 2.0));
    EXPECT_FALSE(m_Sword->ViewLodged());
    m_Script = nullptr;
    SetHandWorld(Hand::Right, m_Ready.position, m_Ready.rotation);
    EXPECT_TRUE(PumpUntil([&] { return CollidesWithShield(); }, 1.0));
}

}  // namespace
}  // namespace qm::test
