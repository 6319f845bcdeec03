// A free blade meeting the opponent's body in a real room, with the blade's flesh physics on: a
// hard flat blow does not cut. However hard the hand drives on, the flesh holds the blade at its
// surface, with a blunt knock and a pulse.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "engine/audio/AudioSource.h"
#include "game/combat/BladeModel.h"
#include "game/combat/BodyVolumes.h"
#include "game/feedback/ImpactAudio.h"
#include "game/weapons/SwordLodge.h"
#include "support/BladeRoom.h"

namespace qm::test {
namespace {

using eng::Quat;
using eng::Vec3;

constexpr float k_Fraction = 0.6f;   // of the blade, the point laid on the chest
constexpr float k_RunUp = 0.45f;     // m in front of the chest's middle the blow starts
constexpr float k_BlowSpeed = 5.0f;  // m/s of the hand, past the speed that bounces

class FlatBlow : public BladeRoom {};

TEST_F(FlatBlow, AHardFlatBlowDoesNotCutAndIsHeldAtTheSurfaceWithABluntKnock) {
    ASSERT_TRUE(DrawSword());
    KeepItemsApart(*m_Sword, *m_Opposing);
    NetworkPlayer* opponent = CopyOn<NetworkPlayer>(*m_Mine, m_Bot->NetId());
    ASSERT_NE(opponent, nullptr);
    const auto& defs = GameConfig::Instance().anatomy.volumes;
    size_t chestVolume = defs.size();
    for (size_t j = 0; j < defs.size(); ++j) {
        if (defs[j].bone == Bone::Chest) chestVolume = j;
    }
    ASSERT_LT(chestVolume, defs.size());
    const BodyVolumes* volumes = opponent->GetDisplayVolumes();
    ASSERT_NE(volumes, nullptr);
    const Vec3 chest = volumes->regions[chestVolume].center;
    Vec3 toward = chest - m_Sword->body->Position();
    toward.y = 0.0f;
    toward = eng::Normalized(toward);

    // The blade lies across the chest with its flat leading.
    const Quat flat = eng::LookRotation(toward, eng::Normalized(eng::Cross(eng::k_Up, toward)));
    const Quat turn = flat * eng::Inverse(m_Sword->follower->BaseGrip().rotation);
    const ItemPose from = HoldBladePointAt(chest - toward * k_RunUp, k_Fraction, turn);
    ItemPose into = from;
    into.position += toward * k_RunUp;

    const SwordDefinition& def = m_Sword->Def();
    const eng::Rigidbody* b = m_Sword->body.Get();
    const SwordLodge* lodge = m_Sword->lodge.Get();
    ASSERT_NE(lodge, nullptr);
    // How deep the blade lies in the body: the deepest of its points in any of the body's volumes.
    const auto depth = [&] {
        const BodyVolumes* now = opponent->GetDisplayVolumes();
        float deepestPoint = -1.0f;
        for (int k = 0; now && k < SwordLodge::Points; ++k) {
            const Vec3 p = BladeModel::PointAt(b->Position(), b->Rotation(), def,
                                               static_cast<float>(k) / static_cast<float>(SwordLodge::Points - 1));
            for (size_t j = 0; j < now->regions.size(); ++j) {
                if (now->regionActive[j] != 0) deepestPoint = std::max(deepestPoint, now->regions[j].Depth(p));
            }
        }
        return deepestPoint;
    };
    ASSERT_LT(depth(), -0.05f);

    const ImpactAudio* audio = ImpactAudio::Instance();
    const int voice = audio ? audio->NextVoice() : 0;
    m_Device->ClearPulses();
    bool cut = false;
    float deepest = -1.0f;
    const double t0 = eng::Time::Now();
    const double travel = k_RunUp / k_BlowSpeed;
    m_Script = [&](double now) {
        const float k = static_cast<float>(std::min((now - t0) / travel, 1.0));
        SetHandWorld(Hand::Right, from.position + (into.position - from.position) * k, from.rotation);
        cut = cut || lodge->Current() != SwordLodge::State::Free;
        const float d = depth();
        deepest = std::max(deepest, d);
    };
    PumpFor(travel + 0.4);
    m_Script = nullptr;

    EXPECT_FALSE(cut) << "a flat blow does not cut";
    const float soft = GameConfig::Instance().handling.bodySoftDepth;
    EXPECT_GT(deepest, -0.03f) << "the blade reached the body";
    EXPECT_LT(deepest, soft + 0.02f) << "the flesh held the blade at its surface";
    int blunt = 0;
    for (int i = voice; audio && i != audio->NextVoice(); i = (i + 1) % ImpactAudio::k_Voices) {
        const eng::AudioSource* v = audio->Voice(i);
        if (!v || !v->clip) continue;
        if (v->clip == audio->Clip(ImpactSound::Blunt)) ++blunt;
        for (const auto& r : audio->Recorded(ImpactSound::Blunt)) blunt += v->clip == r ? 1 : 0;
    }
    EXPECT_GE(blunt, 1);
    int pulses = 0;  // the blunt knock's pulses last 0.05 s
    for (const eng::HapticPulse& p : m_Device->Pulses()) pulses += std::abs(p.duration - 0.05f) < 1e-6f ? 1 : 0;
    EXPECT_GE(pulses, 1);
}

}  // namespace
}  // namespace qm::test
