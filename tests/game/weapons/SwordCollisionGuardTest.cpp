// A fast swing at an opponent's blade in a real room: the rig's hand draws the sword and swings it
// at 15 m/s through the place where the opponent's relayed blade stands on guard, and back. Every
// step the owner sends shows the blade on its own side, and the blow gives one clash and one pulse;
// with the guard switched off, and the physics not seeing the blades touch, the swing passes
// through.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "engine/audio/AudioSource.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "game/combat/BladeModel.h"
#include "game/combat/ShieldModel.h"
#include "game/config/ShieldDefinition.h"
#include "game/feedback/ImpactAudio.h"
#include "game/weapons/SwordCollisionGuard.h"
#include "support/BladeRoom.h"

namespace qm::test {
namespace {

using eng::Quat;
using eng::Vec3;

constexpr float k_SwingSpeed = 15.0f;  // m/s of the hand
constexpr float k_Lead = 0.35f;        // m before the opponent's blade the swing starts
constexpr float k_Past = 0.3f;         // m past the opponent's blade the hand turns back
constexpr float k_Fraction = 0.85f;    // of the own blade that meets the other: the tip stays short of the body

class GuardedSwing : public BladeRoom, public ::testing::WithParamInterface<bool> {
protected:
    GameConfig Config() const override {
        GameConfig cfg = GameConfig::CreateDefault();
        cfg.handling.sweptBladeGuard = GetParam();
        return cfg;
    }
};

// The voice the impact player takes next; it takes them in turn, one for each sound.
int NextVoice() {
    const ImpactAudio* audio = ImpactAudio::Instance();
    return audio ? audio->NextVoice() : 0;
}

// Clash pulses in the holding right hand.
int ClashPulses(const eng::ScriptedDevice& device) {
    const float seconds = GameConfig::Instance().handling.clashHaptic.y;
    int count = 0;
    for (const eng::HapticPulse& p : device.Pulses()) {
        if (p.hand == eng::Handedness::Right && std::abs(p.duration - seconds) < 1e-6f) ++count;
    }
    return count;
}

// The kind a voice of the impact player last played, if any.
std::optional<ImpactSound> KindOf(int index) {
    const ImpactAudio* audio = ImpactAudio::Instance();
    const eng::AudioSource* voice = audio ? audio->Voice(index) : nullptr;
    if (!voice || !voice->clip) return std::nullopt;
    for (int k = 0; k < k_ImpactSoundCount; ++k) {
        const auto kind = static_cast<ImpactSound>(k);
        if (voice->clip == audio->Clip(kind)) return kind;
        for (const auto& recorded : audio->Recorded(kind)) {
            if (voice->clip == recorded) return kind;
        }
    }
    return std::nullopt;
}

// Sounds of a kind started since the voice `before` was next, fewer than a round of voices.
int SoundsSince(int before, ImpactSound kind) {
    int count = 0;
    for (int i = before; i != NextVoice(); i = (i + 1) % ImpactAudio::k_Voices) {
        if (KindOf(i) == kind) ++count;
    }
    return count;
}

TEST_P(GuardedSwing, AFastSwingAtAnOpponentsBladeEndsOnItsOwnSide) {
    const bool guarded = GetParam();
    ASSERT_TRUE(DrawSword());
    const SwordDefinition& def = m_Sword->Def();
    const eng::Rigidbody* own = m_Sword->body.Get();
    const eng::Rigidbody* theirs = m_Opposing->body.Get();
    ASSERT_TRUE(theirs->IsKinematic()) << "the opponent's blade is the relayed copy here";
    // The two blades' colliders never meet, on any peer: what the guard is for is the step in which
    // the physics does not see them touch, which here would depend on where along the blades they
    // meet; and the opponent's blade stays where its holder keeps it.
    for (NetworkSword* a : NetworkSword::All()) {
        for (NetworkSword* b : NetworkSword::All()) {
            if (a->NetId() != m_Sword->NetId() || b->NetId() != m_Opposing->NetId()) continue;
            for (const eng::Ref<eng::Collider>& ca : a->Colliders()) {
                for (const eng::Ref<eng::Collider>& cb : b->Colliders())
                    eng::Physics::IgnoreCollision(*ca.Get(), *cb.Get());
            }
        }
    }

    // A level swing with the hand held square, its blade meeting the opponent's 0.6 of the way up.
    const auto theirMeet = [&] {
        const Vec3 base = BladeModel::BlockBase(theirs->Position(), theirs->Rotation(), m_Opposing->Def());
        return base + (BladeModel::Tip(theirs->Position(), theirs->Rotation(), m_Opposing->Def()) - base) * 0.6f;
    };
    const auto ownMeet = [&] { return BladeModel::PointAt(own->Position(), own->Rotation(), def, k_Fraction); };
    const GripPose& grip = m_Sword->follower->BaseGrip();
    const Quat itemRot = grip.rotation;
    const Vec3 along =
        itemRot * Vec3(def.bladeOffset.x, def.bladeStartY + k_Fraction * def.bladeLength, def.bladeOffset.y);
    const auto handAt = [&](Vec3 bladePoint) {
        return SwordPhysicsFollower::HandPoseFor(ItemPose{bladePoint - along, itemRot}, grip);
    };
    // The swing runs from the side the drawn blade is on, so that the hand does not cross the
    // opponent's blade on its way to the start. The hand is moved until the blade lies where the
    // swing begins (the rig places the hand's attach point a little apart from the tracked pose),
    // and again should the opponent's arm have been nudged meanwhile.
    Vec3 meet = theirMeet();
    const Vec3 u = eng::Dot(ownMeet() - meet, eng::k_Right) < 0.0f ? eng::k_Right : -eng::k_Right;
    ItemPose ready;
    Vec3 correction{0.0f};
    bool settled = false;
    for (int attempt = 0; attempt < 4 && !settled; ++attempt) {
        meet = theirMeet();
        const Vec3 start = meet - u * k_Lead;
        ready = handAt(start);
        for (int i = 0; i < 4; ++i) {
            SetHandWorld(Hand::Right, ready.position + correction, ready.rotation);
            PumpFor(0.4);
            correction += start - ownMeet();
        }
        SetHandWorld(Hand::Right, ready.position + correction, ready.rotation);
        PumpFor(0.4);
        settled = eng::Distance(ownMeet(), start) < 0.03f && eng::Distance(theirMeet(), meet) < 0.01f;
    }
    ASSERT_TRUE(settled);
    ready.position += correction;
    // Which side of the opponent's blade the own blade's meeting point is on, along the swing:
    // below 0 its own side.
    const auto side = [&] {
        return eng::Dot(BladeModel::PointAt(own->Position(), own->Rotation(), def, k_Fraction) - meet, u);
    };
    ASSERT_LT(side(), -0.2f);

    const int guardBefore = m_Sword->guard->Corrections;
    const int voiceBefore = NextVoice();
    m_Device->ClearPulses();
    const Vec3 beyondHand = handAt(meet + u * k_Past).position + correction;
    const double t0 = eng::Time::Now();
    const double sentFrom = m_HumanSword->Remote.Latest().time;
    const double out = (k_Lead + k_Past) / k_SwingSpeed;  // s to the turn, and as long back
    m_Script = [&](double now) {
        const double t = now - t0;
        const float k = static_cast<float>(t < out ? t / out : std::max(0.0, 2.0 - t / out));
        SetHandWorld(Hand::Right, ready.position + (beyondHand - ready.position) * k, ready.rotation);
    };
    PumpFor(2.0 * out + 0.5);
    m_Script = nullptr;

    // Where the blade was at each step of the swing, as the owner sent it and the server keeps it:
    // what every peer sees.
    float farthest = -1.0f;
    int sent = 0;
    for (int i = 0; i < m_HumanSword->Remote.Count(); ++i) {
        const BladeSample b = m_HumanSword->Remote.Item(i);
        if (b.time <= sentFrom) continue;
        ++sent;
        farthest = std::max(farthest, eng::Dot(BladeModel::PointAt(b.position, b.rotation, def, k_Fraction) - meet, u));
    }
    ASSERT_GT(sent, 20);
    EXPECT_NEAR(side(), -k_Lead, 0.05f) << "the hand came back to where the swing began";
    if (!guarded) {
        EXPECT_GT(farthest, 0.05f) << "without the guard the blade passes through";
        EXPECT_EQ(m_Sword->guard->Corrections, guardBefore);
        return;
    }
    EXPECT_LT(farthest, 0.0f) << "the blade passed to the opponent's side";
    EXPECT_GT(m_Sword->guard->Corrections, guardBefore);
    EXPECT_EQ(SoundsSince(voiceBefore, ImpactSound::Clash), 1) << "one clash for the blow";
    const int pulses = ClashPulses(*m_Device);
    EXPECT_EQ(pulses, 1) << "one pulse in the holding hand";
}

INSTANTIATE_TEST_SUITE_P(Guard, GuardedSwing, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) { return p.param ? "On" : "Off"; });

}  // namespace
}  // namespace qm::test

namespace qm::test {
namespace {

class ShieldedOpponent : public BladeRoom {
protected:
    bool OpponentHoldsShield() const override { return true; }
};

TEST_F(ShieldedOpponent, ABladeDrivenThroughAShieldsFaceStaysInFrontWithAKnockOfWood) {
    ASSERT_TRUE(DrawSword());
    ASSERT_TRUE(m_Opposing->IsShield());
    KeepItemsApart(*m_Sword, *m_Opposing);
    const eng::Rigidbody* theirs = m_Opposing->body.Get();
    // The relayed shield is shown in the opponent's hand and has come to rest there before the face
    // is measured: the blade is laid against where the shield stands still.
    ASSERT_TRUE(PumpUntil([&] { return m_Opposing->ViewHeldHand() != Hand::None; }));
    bool still = false;
    for (int i = 0; i < 20 && !still; ++i) {
        const Vec3 before = theirs->Position();
        PumpFor(0.1);
        still = eng::Distance(theirs->Position(), before) < 0.002f;
    }
    ASSERT_TRUE(still) << "the relayed shield never came to rest";
    const ShieldDefinition& plate = GameConfig::Instance().shield;
    const Vec3 center = ShieldModel::Center(theirs->Position(), theirs->Rotation(), plate);
    Vec3 n = ShieldModel::Normal(theirs->Rotation());
    if (eng::Dot(n, m_Sword->body->Position() - center) < 0.0f) n = -n;  // the face toward the fighter

    // The blade lies level across the face and is driven straight through it at 15 m/s, and back.
    const Quat across = eng::Euler(0.0f, 90.0f, 0.0f);
    constexpr float k_Fraction = 0.6f;
    const ItemPose ready = HoldBladePointAt(center + n * k_Lead, k_Fraction, across);
    const SwordDefinition& def = m_Sword->Def();
    const eng::Rigidbody* own = m_Sword->body.Get();
    const auto inFront = [&](Vec3 pos, const Quat& rot) {
        return eng::Dot(BladeModel::PointAt(pos, rot, def, k_Fraction) - center, n);
    };
    ASSERT_GT(inFront(own->Position(), own->Rotation()), 0.25f);
    ASSERT_LT(eng::Distance(ShieldModel::Center(theirs->Position(), theirs->Rotation(), plate), center), 0.01f);

    const int corrections = m_Sword->guard->Corrections;
    const int voice = NextVoice();
    m_Device->ClearPulses();
    constexpr float k_Behind = 0.3f;  // m behind the face the hand turns back
    const Vec3 through = ready.position - n * (k_Lead + k_Behind);
    const double t0 = eng::Time::Now();
    const double sentFrom = m_HumanSword->Remote.Latest().time;
    const double out = (k_Lead + k_Behind) / k_SwingSpeed;
    m_Script = [&](double now) {
        const double t = now - t0;
        const float k = static_cast<float>(t < out ? t / out : std::max(0.0, 2.0 - t / out));
        SetHandWorld(Hand::Right, ready.position + (through - ready.position) * k, ready.rotation);
    };
    PumpFor(2.0 * out + 0.5);
    m_Script = nullptr;

    float nearest = 1.0f;
    for (int i = 0; i < m_HumanSword->Remote.Count(); ++i) {
        const BladeSample b = m_HumanSword->Remote.Item(i);
        if (b.time > sentFrom) nearest = std::min(nearest, inFront(b.position, b.rotation));
    }
    EXPECT_GT(nearest, 0.0f) << "the blade went through the shield";
    EXPECT_GT(m_Sword->guard->Corrections, corrections);
    EXPECT_EQ(SoundsSince(voice, ImpactSound::Wood), 1);
    const int pulses = ClashPulses(*m_Device);
    EXPECT_EQ(pulses, 1);
}

}  // namespace
}  // namespace qm::test
