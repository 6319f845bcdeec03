// Weapons striking a corpse: each part hears its contacts and turns fast weapon contacts into
// strikes, which bleed, mist, stain, sound, sometimes throw gibs and coat the blade.

#include <algorithm>

#include "engine/math/Random.h"
#include "engine/math/Scalar.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/core/Layers.h"
#include "game/feedback/ImpactAudio.h"
#include "game/gore/BladeBlood.h"
#include "game/gore/Corpse.h"
#include "game/gore/GibTypes.h"
#include "game/gore/GoreFX.h"

namespace qm {

namespace {

constexpr float k_OutwardMinSq = 0.001f * 0.001f;  // squared m below which outward is up
constexpr float k_StrikeFloor = 2.0f;              // m/s where a strike begins to count
constexpr float k_StrikeSpan = 6.0f;               // m/s over which it grows to full
constexpr float k_MinStrikeBlood = 0.25f;          // a drained corpse still bleeds this much
constexpr float k_SpurtLift = 0.25f;
constexpr float k_SpurtBase = 8.0f;  // damage of a spurt at s = 0
constexpr float k_SpurtGrow = 26.0f;
constexpr float k_SpurtSpeedBase = 1.4f;
constexpr float k_SpurtSpeedPerMs = 0.2f;
constexpr float k_MistBase = 0.25f;
constexpr float k_MistGrow = 0.55f;
constexpr float k_StainBase = 0.035f;  // m
constexpr float k_StainGrow = 0.05f;
constexpr float k_SliceAbove = 0.45f;  // s above which the sound is a slice
constexpr float k_SoundBase = 0.35f;
constexpr float k_SoundGrow = 0.6f;
constexpr float k_GibAbove = 0.4f;
constexpr float k_GibChanceBase = 0.2f;
constexpr float k_GibChanceGrow = 0.5f;
constexpr float k_GibMeatChance = 0.6f;
constexpr float k_GibLift = 0.01f;  // m off the surface
constexpr float k_GibSpeed = 0.6f;
constexpr float k_CoatFrom = 0.35f;  // blade fraction the strike coats from
constexpr float k_CoatTo = 1.0f;
constexpr float k_CoatBase = 0.25f;
constexpr float k_CoatGrow = 0.35f;

// Every draw in this source comes from this one generator: up to two for a strike hard enough to
// reach the gib test, none for a softer one.
eng::Random& StrikeRandom() {
    static eng::Random& s_Random = eng::ProcessRandom(0x5A1CE0FC0A95Eull);
    return s_Random;
}

}  // namespace

// A part without a rigidbody never subscribes, so it hears no contacts. The handler captures this
// raw pointer, so the subscription must not outlive the component; OnDestroy ends it.
void CorpseFlesh::OnStart() {
    if (eng::Rigidbody* body = GetComponent<eng::Rigidbody>()) {
        m_Contact = body->Contacts().began.Subscribe([this](const eng::Collision& c) { OnContact(c); });
    }
}

void CorpseFlesh::OnDestroy() { m_Contact.Unsubscribe(); }

// Contacts are sifted in order: an owning corpse, at least one contact point and a collider, the
// weapon layer, a config, then speed and time. Only what passes all of them reaches
// Corpse::Strike.
void CorpseFlesh::OnContact(const eng::Collision& collision) {
    Corpse* owner = corpse.Get();
    if (owner == nullptr || collision.points.empty() || collision.otherCollider == nullptr) return;
    if (collision.otherCollider->Object().Layer() != Layers::Weapon) return;
    const GoreConfig* g = GoreFX::Config();
    if (g == nullptr) return;
    const float speed = eng::Length(collision.relativeVelocity);
    const double now = eng::Time::Now();
    // The interval is charged only after this test, so a slow touch does not use it up and a fast
    // hit right after it still counts. Each part has its own m_Next, so one swing can strike
    // several parts at once.
    if (speed < g->corpseHitSpeed || now < m_Next) return;
    m_Next = now + Corpse::k_FleshInterval;
    const eng::Vec3 point = collision.points[0].point;
    const eng::Rigidbody* body = GetComponent<eng::Rigidbody>();
    const eng::Vec3 centre = body != nullptr ? body->WorldCenterOfMass() : GetTransform().Position();
    eng::Vec3 outward = point - centre;
    // A contact almost at the centre of mass gives no usable direction, and normalising a
    // near-zero vector would blow up, so up stands in for it.
    outward = eng::LengthSquared(outward) < k_OutwardMinSq ? eng::k_Up : eng::Normalized(outward);
    owner->Strike(GetTransform(), point, outward, speed, collision.otherCollider);
}

void Corpse::Strike(eng::Transform& part, eng::Vec3 point, eng::Vec3 outward, float speed, eng::Collider* weapon) {
    if (m_Sinking || !GoreFX::On()) return;
    // Strength runs from 0 at 2 m/s to 1 at 8 m/s and is clamped beyond. For example, 5 m/s gives
    // (5 - 2) / 6 = 0.5.
    const float s = eng::Clamp01((speed - k_StrikeFloor) / k_StrikeSpan);
    // Read before the drain below, so a strike bleeds with the blood the corpse had when it
    // landed. The floor shapes only the effects; m_Blood itself can fall to 0.
    const float blood = std::max(m_Blood, k_MinStrikeBlood);
    if (!m_Kept) m_Blood = std::max(0.0f, m_Blood - k_BloodPerStrike);
    // Listeners run after the drain and before any effect is spawned.
    Hit.Raise(part, point, speed);

    // At 5 m/s with full blood (1.0) the damage is 8 + 26 * 0.5 = 21 and the speed 1.4 + 0.2 * 5 =
    // 2.4. Blood scales the amount but not the speed.
    GoreFX::Spurt(point, eng::Normalized(outward + eng::k_Up * k_SpurtLift), (k_SpurtBase + k_SpurtGrow * s) * blood,
                  k_SpurtSpeedBase + k_SpurtSpeedPerMs * speed);
    GoreFX::Mist(point, outward, (k_MistBase + k_MistGrow * s) * blood);
    // The stain ignores the blood left: at s = 0.5 it is 0.035 + 0.025 = 0.06 m even on a drained
    // corpse.
    GoreFX::Stain(&Object(), &part, point, outward, k_StainBase + k_StainGrow * s);
    ImpactAudio::Play(s > k_SliceAbove ? ImpactSound::Slice : ImpactSound::Flesh, point, k_SoundBase + k_SoundGrow * s);
    eng::Random& random = StrikeRandom();
    // Gibs need s above 0.4, which is a speed above 4.4 m/s. The chance then grows with s: 0.45 at
    // s = 0.5 and 0.7 at s = 1.
    if (s > k_GibAbove && random.Next01() < k_GibChanceBase + k_GibChanceGrow * s) {
        GibMix mix;
        mix.meat = random.Next01() < k_GibMeatChance ? 1 : 0;
        mix.flap = 1;
        GoreFX::Gibs(&Object(), point + outward * k_GibLift, outward, eng::Vec3(0.0f), mix, m_Skin, k_GibSpeed);
    }
    if (weapon != nullptr) {
        // The film is looked up through the parents, since the collider that touched may sit on a
        // child of the object that carries it. A weapon without a film is simply not coated.
        if (BladeBlood* film = weapon->Object().GetComponentInParent<BladeBlood>()) {
            film->AddCoat(k_CoatFrom, k_CoatTo, k_CoatGrow * s + k_CoatBase);
        }
    }
}

}  // namespace qm
