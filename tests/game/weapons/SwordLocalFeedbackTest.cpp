// What the holder of a drawn sword hears and feels at once, in a real room: contacts of the
// sword's body reported as the physics reports them, and a blade swung into the opponent's body
// while the blade's flesh physics is off.

#include <gtest/gtest.h>

#include <array>

#include "engine/physics/Colliders.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"
#include "game/combat/BodyVolumes.h"
#include "game/core/Layers.h"
#include "game/feedback/ImpactAudio.h"
#include "game/gore/GoreFX.h"
#include "support/BladeRoom.h"
#include "support/GoreScene.h"

namespace qm::test {
namespace {

using eng::Vec3;

class FeedbackRoom : public BladeRoom {
protected:
    GameConfig Config() const override {
        GameConfig cfg = GameConfig::CreateDefault();
        cfg.handling.fleshPhysics = false;
        return cfg;
    }

    static int NextVoice() {
        const ImpactAudio* audio = ImpactAudio::Instance();
        return audio ? audio->NextVoice() : 0;
    }
    static int SoundsSince(int before) {
        return (NextVoice() - before + ImpactAudio::k_Voices) % ImpactAudio::k_Voices;
    }
    // Pulses of the right hand that last `seconds`.
    int Pulses(float seconds) const {
        int count = 0;
        for (const eng::HapticPulse& p : m_Device->Pulses()) {
            if (p.hand == eng::Handedness::Right && std::abs(p.duration - seconds) < 1e-6f) ++count;
        }
        return count;
    }

    // A contact of the sword with a wall far away, as the physics would report it.
    struct Touch {
        eng::Collision collision;
        std::array<eng::ContactPoint, 1> point{};
    };
    Touch WallContact(Vec3 relativeVelocity, Vec3 impulse) {
        if (!m_Wall) {
            eng::GameObject& wall = eng::GameObject::Create("Wall");
            wall.GetTransform().SetPosition(Vec3(20.0f, 0.0f, 20.0f));
            m_Wall = &wall.AddComponent<eng::BoxCollider>();
        }
        return ContactWith(*m_Wall, relativeVelocity, impulse);
    }
    // The same with a loose piece of steel far away, on the weapons' layer.
    Touch SteelContact(Vec3 relativeVelocity, Vec3 impulse) {
        if (!m_Steel) {
            eng::GameObject& steel = eng::GameObject::Create("Steel");
            steel.SetLayer(Layers::Weapon);
            steel.GetTransform().SetPosition(Vec3(-20.0f, 0.0f, 20.0f));
            m_Steel = &steel.AddComponent<eng::BoxCollider>();
        }
        return ContactWith(*m_Steel, relativeVelocity, impulse);
    }
    Touch ContactWith(eng::BoxCollider& other, Vec3 relativeVelocity, Vec3 impulse) {
        Touch t;
        t.point[0].point = m_Sword->body->Position();
        t.point[0].normal = eng::k_Up;
        t.collision.collider = m_Sword->Colliders().front().Get();
        t.collision.otherCollider = &other;
        t.collision.body = m_Sword->body.Get();
        t.collision.normal = eng::k_Up;
        t.collision.impulse = impulse;
        t.collision.relativeVelocity = relativeVelocity;
        t.collision.points = t.point;
        return t;
    }

    eng::BoxCollider* m_Wall = nullptr;
    eng::BoxCollider* m_Steel = nullptr;
};

TEST_F(FeedbackRoom, StrikesAndScrapesThrowSparksAsHardAsTheyLand) {
    const eng::ParticleSystem& thrown = HubSystem(AddGoreHub(false), "Sparks");
    ASSERT_TRUE(DrawSword());
    eng::ContactEvents& contacts = m_Sword->body->Contacts();
    const GoreConfig& gore = GameConfig::Instance().gore;
    const float full = GameConfig::Instance().handling.clashFullImpulse;

    // A strike's strength is its impulse over the full clash impulse; off steel it sparks past
    // 0.12 at full strength, off anything else past 0.3 at 0.6 of it.
    struct Strike {
        const char* what;
        bool steel;
        float strength;
        float sparks;  // strength of the sparks, 0 for none
    };
    for (const Strike& c :
         {Strike{"a light knock on a wall", false, 0.2f, 0.0f}, Strike{"the same knock on steel", true, 0.2f, 0.2f},
          Strike{"a hard blow on a wall", false, 0.5f, 0.3f}}) {
        PumpFor(0.2);  // past the struck collider's cooldown
        const Vec3 impulse(0.0f, c.strength * full, 0.0f);
        const Touch t =
            c.steel ? SteelContact(Vec3(0.0f, -3.0f, 0.0f), impulse) : WallContact(Vec3(0.0f, -3.0f, 0.0f), impulse);
        const int before = thrown.ParticleCount();
        contacts.began.Raise(t.collision);
        EXPECT_EQ(thrown.ParticleCount() - before, c.sparks > 0.0f ? GoreFX::SparkCount(gore, c.sparks) : 0) << c.what;
    }

    // A scrape's strength grows with its speed past the least scrape speed, a tenth at the least;
    // nothing below it. A hard press gives the whole of it.
    struct Scrape {
        float speed;   // m/s along the wall
        float sparks;  // strength of the sparks, 0 for none
    };
    const float least = gore.scrapeMinSpeed;
    for (const Scrape& c : {Scrape{least - 0.1f, 0.0f}, Scrape{least + 1.0f, 0.3f * 1.0f / 5.0f + 0.1f}}) {
        PumpFor(0.6);  // past every scrape interval
        const Touch t = WallContact(Vec3(c.speed, -0.3f, 0.0f), Vec3(0.0f, 3.0f, 0.0f));
        const int before = thrown.ParticleCount();
        contacts.stayed.Raise(t.collision);
        EXPECT_EQ(thrown.ParticleCount() - before, c.sparks > 0.0f ? GoreFX::SparkCount(gore, c.sparks) : 0) << c.speed;
    }
}

TEST_F(FeedbackRoom, AScrapeSoundsOnlyPastItsSpeedAndAClashKeepsItsCooldown) {
    ASSERT_TRUE(DrawSword());
    eng::ContactEvents& contacts = m_Sword->body->Contacts();

    // Sliding speeds around the least scrape speed of 1.2 m/s: the scrape's strength is 0.14 at
    // 1.9 m/s, below the 0.15 that sounds, and 0.16 at 2.0 m/s.
    struct Scrape {
        float speed;  // m/s along the wall
        bool pulse;
        bool sound;
    };
    for (const Scrape& c : {Scrape{1.1f, false, false}, Scrape{1.9f, true, false}, Scrape{2.0f, true, true}}) {
        PumpFor(0.6);  // past every scrape interval
        const Touch t = WallContact(Vec3(c.speed, -0.3f, 0.0f), Vec3(0.0f, 0.5f, 0.0f));
        m_Device->ClearPulses();
        const int voice = NextVoice();
        contacts.stayed.Raise(t.collision);
        EXPECT_EQ(Pulses(SwordLocalFeedback::k_ScrapePulse), c.pulse ? 1 : 0) << c.speed;
        EXPECT_EQ(SoundsSince(voice), c.sound ? 1 : 0) << c.speed;
    }

    // A second strike of the same collider within its cooldown gives no clash, one after it does.
    // A strike below the least impulse gives nothing.
    const float clashPulse = GameConfig::Instance().handling.clashHaptic.y;
    const auto strike = [&](float impulse) {
        const Touch t = WallContact(Vec3(0.0f, -3.0f, 0.0f), Vec3(0.0f, impulse, 0.0f));
        m_Device->ClearPulses();
        const int voice = NextVoice();
        contacts.began.Raise(t.collision);
        return std::array<int, 2>{SoundsSince(voice), Pulses(clashPulse)};
    };
    EXPECT_EQ(strike(0.1f), (std::array<int, 2>{0, 0}));
    const double first = eng::Time::Now();
    EXPECT_EQ(strike(1.0f), (std::array<int, 2>{1, 1}));
    EXPECT_EQ(strike(1.0f), (std::array<int, 2>{0, 0}));
    ASSERT_TRUE(PumpUntil([&] { return eng::Time::Now() - first > SwordLocalFeedback::k_ColliderCooldown; }));
    EXPECT_EQ(strike(1.0f), (std::array<int, 2>{1, 1}));
}

TEST_F(FeedbackRoom, ABladeSweptIntoTheOpponentPulsesOnceAndRestingInsideGivesNoMore) {
    ASSERT_TRUE(DrawSword());
    KeepItemsApart(*m_Sword, *m_Opposing);
    NetworkPlayer* opponent = CopyOn<NetworkPlayer>(*m_Mine, m_Bot->NetId());
    ASSERT_NE(opponent, nullptr);
    const BodyVolumes* volumes = opponent->GetDisplayVolumes();
    ASSERT_NE(volumes, nullptr);
    const auto& defs = GameConfig::Instance().anatomy.volumes;
    Vec3 chest{0.0f};
    for (size_t j = 0; j < defs.size(); ++j) {
        if (defs[j].bone == Bone::Chest) chest = volumes->regions[j].center;
    }
    ASSERT_GT(chest.y, 1.0f);

    // The blade comes in level from the side at 5 m/s and stops in the chest.
    constexpr float k_Fraction = 0.8f;
    constexpr float k_Reach = 0.5f;  // m beside the chest the blade starts
    const Vec3 side = eng::Dot(m_Sword->body->Position() - chest, eng::k_Right) < 0.0f ? -eng::k_Right : eng::k_Right;
    const ItemPose from = HoldBladePointAt(chest + side * k_Reach, k_Fraction);
    ItemPose into = from;
    into.position -= side * k_Reach;
    ASSERT_NE(opponent->GetDisplayVolumes(), nullptr);

    const SwordHandlingConfig& h = GameConfig::Instance().handling;
    m_Device->ClearPulses();
    const double t0 = eng::Time::Now();
    const double travel = k_Reach / 5.0;
    m_Script = [&](double now) {
        const float k = static_cast<float>(std::min((now - t0) / travel, 1.0));
        SetHandWorld(Hand::Right, from.position + (into.position - from.position) * k, from.rotation);
    };
    PumpFor(travel + 0.6);
    m_Script = nullptr;
    ASSERT_EQ(Pulses(h.bodyContactHaptic.y), 1) << "one pulse as the blade goes in";
    for (const eng::HapticPulse& p : m_Device->Pulses()) {
        if (std::abs(p.duration - h.bodyContactHaptic.y) > 1e-6f) continue;
        EXPECT_GT(p.amplitude, 0.4f * h.bodyContactHaptic.x);
        EXPECT_LE(p.amplitude, h.bodyContactHaptic.x + 1e-6f);
    }
    m_Device->ClearPulses();
    PumpFor(0.6);
    EXPECT_EQ(Pulses(h.bodyContactHaptic.y), 0) << "a blade resting in the body gives no more";
}

// The steps of a blade coming in from the side at 5 m/s, laid out so that one ends just short of
// the opponent's chest, within the touch margin but before the swept edge reaches it, and the next
// ends inside: the blow is felt once, on the step that hits, and the blade resting there after it
// gives no more.
TEST_F(FeedbackRoom, AStepEndingJustShortOfTheBodyDoesNotSwallowThePulseOfTheNext) {
    ASSERT_TRUE(DrawSword());
    NetworkPlayer* opponent = CopyOn<NetworkPlayer>(*m_Mine, m_Bot->NetId());
    ASSERT_NE(opponent, nullptr);
    const BodyVolumes* volumes = opponent->GetDisplayVolumes();
    ASSERT_NE(volumes, nullptr);
    const auto& defs = GameConfig::Instance().anatomy.volumes;
    Vec3 chest{0.0f};
    for (size_t j = 0; j < defs.size(); ++j) {
        if (defs[j].bone == Bone::Chest) chest = volumes->regions[j].center;
    }
    const SwordDefinition& def = m_Sword->Def();
    const GameConfig& cfg = GameConfig::Instance();
    const float r = def.ContactRadius(cfg.combat.edgeRadius);
    const Vec3 side = eng::Dot(m_Sword->body->Position() - chest, eng::k_Right) < 0.0f ? -eng::k_Right : eng::k_Right;

    // The blade level beside the chest, `gap` m of it along the side: the deepest of its points.
    BladeSample base;
    base.flags = BladeFlags::Held;
    base.rotation = m_Sword->body->Rotation();
    base.position =
        m_Sword->body->Position() + (chest - BladeModel::PointAt(m_Sword->body->Position(), base.rotation, def, 0.8f));
    const auto at = [&](float gap, double time) {
        BladeSample s = base;
        s.position += side * gap;
        s.time = time;
        return s;
    };
    const auto deepest = [&](const BladeSample& s) {
        float d = -1e9f;
        for (int k = 0; k < SwordLocalFeedback::Points; ++k) {
            const Vec3 p = BladeModel::PointAt(s.position, s.rotation, def,
                                               static_cast<float>(k) / (SwordLocalFeedback::Points - 1));
            for (size_t j = 0; j < volumes->regions.size(); ++j) {
                if (volumes->regionActive[j] != 0) d = std::max(d, volumes->regions[j].Depth(p));
            }
        }
        return d;
    };
    // Where the deepest point lies in the middle of the touch margin, found by halving.
    const float band = -(r + 0.5f * cfg.combat.separationMargin);
    float outside = 0.6f, inside = 0.0f;
    ASSERT_LT(deepest(at(outside, 0.0)), band);
    ASSERT_GT(deepest(at(inside, 0.0)), -r);
    for (int i = 0; i < 40; ++i) {
        const float mid = 0.5f * (outside + inside);
        (deepest(at(mid, 0.0)) < band ? outside : inside) = mid;
    }
    const float shortOf = outside;

    constexpr double k_Step = 1.0 / 90.0;   // s between the samples
    constexpr float k_Move = 5.0f / 90.0f;  // m the blade moves in one
    const double t = eng::Time::Now();
    SwordLocalFeedback& feedback = *m_Sword->feedback.Get();
    const float pulse = cfg.handling.bodyContactHaptic.y;
    m_Device->ClearPulses();
    feedback.OwnerStep(at(shortOf + 2.0f * k_Move, t), at(shortOf + k_Move, t + k_Step));
    feedback.OwnerStep(at(shortOf + k_Move, t + k_Step), at(shortOf, t + 2.0 * k_Step));
    EXPECT_EQ(Pulses(pulse), 0) << "nothing before the blade reaches the body";
    feedback.OwnerStep(at(shortOf, t + 2.0 * k_Step), at(shortOf - k_Move, t + 3.0 * k_Step));
    EXPECT_EQ(Pulses(pulse), 1) << "one pulse on the step that goes in";
    for (int i = 3; i < 12; ++i)
        feedback.OwnerStep(at(shortOf - k_Move, t + i * k_Step), at(shortOf - k_Move, t + (i + 1) * k_Step));
    EXPECT_EQ(Pulses(pulse), 1) << "a blade resting in the body gives no more";
}

}  // namespace
}  // namespace qm::test
