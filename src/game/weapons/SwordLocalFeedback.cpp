// What the holder of an item hears and feels the moment its colliders strike something or grind
// along it: a clash, a knock of wood or a thud with sparks and a pulse, a scrape that throws sparks
// while it slides, and the hand-off to a bite when a blade meets another player's shield.

#include "game/weapons/SwordLocalFeedback.h"

#include <algorithm>

#include "engine/math/Scalar.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"
#include "game/config/GameConfig.h"
#include "game/core/Layers.h"
#include "game/feedback/ImpactAudio.h"
#include "game/gore/GoreFX.h"
#include "game/player/IPoseSource.h"
#include "game/player/NetworkPlayer.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/SwordLodge.h"

namespace qm {

using eng::Vec3;

namespace {

constexpr float k_MinFullImpulse = 0.01f;      // N·s; a zero setting would divide by nothing
constexpr float k_NonWeaponPulse = 0.4f;       // of clashHaptic.x off anything but a weapon
constexpr float k_WeaponPulseFloor = 0.4f;     // and its floor against a weapon
constexpr float k_ScrapeShare = 0.3f;          // of the scrape strength the holding hand feels
constexpr float k_ScrapeHandFloor = 0.12f;     // least pulse of the holding hand while scraping
constexpr float k_ScrapeSupportShare = 0.25f;  // of the scrape strength the support hand feels
constexpr float k_ScrapeSupportFloor = 0.1f;
constexpr float k_ScrapeSoundFloor = 0.2f;
constexpr float k_ScrapeSoundSpan = 0.35f;
constexpr float k_MinStep = 0.0001f;        // s, for a step length that could be zero
constexpr float k_ScrapeSparkBack = 0.6f;   // sparks fly this far back against the slide, per unit normal
constexpr float k_ScrapeSparkBase = 0.1f;   // spark strength of the faintest scrape
constexpr float k_ScrapeSparkFloor = 0.4f;  // share of it a light touch keeps; the rest grows with force

float GameNow() { return static_cast<float>(eng::Time::Now()); }

NetworkSword* ItemOf(const eng::Collider* collider) {
    return collider ? collider->Object().GetComponentInParent<NetworkSword>(true) : nullptr;
}

}  // namespace

NetworkSword* SwordLocalFeedback::Sword() {
    if (!sword) sword = Object().GetComponent<NetworkSword>();
    return sword.Get();
}

void SwordLocalFeedback::OnEnable() {
    m_Subscriptions.clear();
    NetworkSword* item = Sword();
    eng::Rigidbody* rb = item ? item->body.Get() : nullptr;
    if (!rb) rb = Object().GetComponent<eng::Rigidbody>();
    if (!rb) return;
    m_Subscriptions.push_back(
        rb->Contacts().began.Subscribe([this](const eng::Collision& collision) { HandleCollision(collision); }));
    m_Subscriptions.push_back(
        rb->Contacts().stayed.Subscribe([this](const eng::Collision& collision) { HandleScrape(collision); }));
}

void SwordLocalFeedback::OnDisable() { m_Subscriptions.clear(); }

void SwordLocalFeedback::HandleCollision(const eng::Collision& collision) {
    NetworkSword* item = Sword();
    if (!item || !item->IsSpawned() || !item->IsOwner()) return;
    NetworkSword* other = ItemOf(collision.otherCollider);
    const Vec3 point = collision.points.empty() ? item->GetTransform().Position() : collision.points[0].point;

    if (other && other->IsShield() && !item->IsShield()) {
        if (SwordLodge* lodge = item->lodge.Get()) {
            if (lodge->TryBite(*other, point, -collision.relativeVelocity)) return;
        }
    }

    const SwordHandlingConfig& h = GameConfig::Instance().handling;
    const float impulse = eng::Length(collision.impulse);
    if (impulse < h.clashMinImpulse || !collision.otherCollider) return;
    const float now = GameNow();
    const uint64_t struck = collision.otherCollider->HandleId();
    const auto cooling = m_ColliderCooldown.find(struck);
    if (cooling != m_ColliderCooldown.end() && now < cooling->second) return;
    m_ColliderCooldown[struck] = now + k_ColliderCooldown;

    const float a = eng::Clamp01(impulse / std::max(h.clashFullImpulse, k_MinFullImpulse));
    const bool weapon = collision.otherCollider->Object().Layer() == Layers::Weapon;
    const bool shield = item->IsShield() || (other && other->IsShield());
    const ImpactSound sound = shield ? ImpactSound::Wood : (weapon ? ImpactSound::Clash : ImpactSound::Environment);
    ImpactAudio::Play(sound, point, a);

    if (!shield && !collision.points.empty() && a > (weapon ? k_WeaponSparkMin : k_OtherSparkMin)) {
        const eng::Rigidbody* rb = item->body.Get();
        const Vec3 inherit = rb ? rb->PointVelocity(point) * k_SparkInherit : Vec3(0.0f);
        GoreFX::Sparks(point, collision.points[0].normal, a * (weapon ? 1.0f : k_OtherSparkShare), inherit);
    }

    const SwordPhysicsFollower* f = item->follower.Get();
    const NetworkPlayer* player = item->Player();
    IPoseSource* source = player ? player->Source() : nullptr;
    if (!f || !f->IsHeld() || !source) return;
    const float amplitude =
        (weapon ? k_WeaponPulseFloor + (1.0f - k_WeaponPulseFloor) * a : k_NonWeaponPulse) * h.clashHaptic.x;
    const float seconds = h.clashHaptic.y * (item->IsShield() ? k_ShieldPulseLength : 1.0f);
    source->SendHaptic(f->HeldHand(), amplitude, seconds);
    if (f->TwoHanded()) source->SendHaptic(f->SupportHand(), k_SupportPulseShare * amplitude, seconds);
}

void SwordLocalFeedback::HandleScrape(const eng::Collision& collision) {
    NetworkSword* item = Sword();
    if (!item || !item->IsSpawned() || !item->IsOwner() || item->IsShield() || collision.points.empty()) return;
    const float now = GameNow();
    if (now < m_NextScrape) return;
    const NetworkSword* other = ItemOf(collision.otherCollider);
    if (other && other->IsShield()) return;

    const GameConfig& cfg = GameConfig::Instance();
    const float minSpeed = cfg.gore.scrapeMinSpeed;
    const Vec3 n = collision.points[0].normal;
    const Vec3 rel = collision.relativeVelocity;
    const Vec3 slide = rel - n * eng::Dot(n, rel);
    const float sliding = eng::Length(slide);
    if (sliding < minSpeed) return;
    m_NextScrape = now + k_ScrapeInterval;
    const float k = eng::Clamp01((sliding - minSpeed) / k_ScrapeFullSpeed);
    const float u = k_ScrapeShare * k;
    const float step = std::max(eng::Time::FixedStep(), k_MinStep);
    const float q = eng::Clamp01(eng::Length(collision.impulse) / step / k_ScrapeFullForce);
    GoreFX::Sparks(collision.points[0].point, n - k_ScrapeSparkBack * eng::Normalized(slide),
                   (u + k_ScrapeSparkBase) * (k_ScrapeSparkFloor + (1.0f - k_ScrapeSparkFloor) * q));

    const SwordPhysicsFollower* f = item->follower.Get();
    const NetworkPlayer* player = item->Player();
    IPoseSource* source = player ? player->Source() : nullptr;
    if (f && f->IsHeld() && source) {
        source->SendHaptic(f->HeldHand(), u * q + k_ScrapeHandFloor, k_ScrapePulse);
        if (f->TwoHanded())
            source->SendHaptic(f->SupportHand(), k_ScrapeSupportShare * k * q + k_ScrapeSupportFloor, k_ScrapePulse);
    }
    if (now >= m_NextScrapeSound && k > k_ScrapeSoundMin) {
        m_NextScrapeSound = now + k_ScrapeSoundInterval;
        ImpactAudio::Play(ImpactSound::Sheath, collision.points[0].point, k_ScrapeSoundFloor + k_ScrapeSoundSpan * k);
    }
}

}  // namespace qm
