#pragma once
// Immediate feel for the player holding an item, without waiting for the server: clash, wood and
// environment sounds with sparks and pulses when the item's colliders strike something, a scraping
// sound while it grinds along a surface, the hand-off to a shield bite, and, while the blade's
// flesh physics is off, a pulse and a short weakening of the drive when the blade sweeps into
// another player's body. Cosmetic and local: the server judges hits on its own.
//
// Sources: SwordLocalFeedback.cpp (contacts and scraping), SwordLocalFeedbackBody.cpp (body
// contact pulses of the owner's physics step).

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "game/net/records/BladeSample.h"

namespace eng {
struct Collision;
}

namespace qm {

class NetworkSword;

class SwordLocalFeedback final : public eng::Component {
public:
    static constexpr int Points = 6;                       // blade points swept between two samples
    static constexpr float k_ColliderCooldown = 0.08f;     // s a struck collider gives no new clash
    static constexpr float k_BodyCooldown = 0.25f;         // s between two body pulses on one player
    static constexpr float k_WeaponSparkMin = 0.12f;       // strength past which a blade-on-blade sparks
    static constexpr float k_OtherSparkMin = 0.3f;         // and a blade on anything else
    static constexpr float k_OtherSparkShare = 0.6f;       // of the spark strength off a weapon
    static constexpr float k_SparkInherit = 0.3f;          // of the item's point velocity the sparks keep
    static constexpr float k_ShieldPulseLength = 1.6f;     // times the clash pulse for a shield
    static constexpr float k_SupportPulseShare = 0.8f;     // of the holding hand's pulse on the support hand
    static constexpr float k_ScrapeInterval = 0.045f;      // s between scrape effects
    static constexpr float k_ScrapeSoundInterval = 0.55f;  // s between scrape sounds
    static constexpr float k_ScrapeFullSpeed = 5.0f;       // m/s past scrapeMinSpeed of a full scrape
    static constexpr float k_ScrapeFullForce = 250.0f;     // N of a full scrape
    static constexpr float k_ScrapeSoundMin = 0.15f;       // scrape strength that sounds
    static constexpr float k_ScrapePulse = 0.04f;          // s
    static constexpr float k_MinSampleGap = 0.0001f;       // s between samples that give a speed
    static constexpr float k_BodyFullSpeed = 7.0f;         // m/s past 1 m/s of a full body pulse

    // The item; found on this object when unset.
    eng::Ref<NetworkSword> sword;

    // The owner's physics step, between two successive own samples: body contact pulses.
    void OwnerStep(const BladeSample& prev, const BladeSample& cur);

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    NetworkSword* Sword();
    // The start of a contact of one of the item's colliders.
    void HandleCollision(const eng::Collision& collision);
    // Each later step of a lasting contact.
    void HandleScrape(const eng::Collision& collision);

    std::unordered_map<uint64_t, float> m_ColliderCooldown;  // collider handle id -> game time
    std::unordered_map<int32_t, float> m_TargetCooldown;     // player combat id -> game time
    std::unordered_map<int32_t, bool> m_InContact;           // player combat id -> touched at the last step
    float m_NextScrape = 0.0f;
    float m_NextScrapeSound = 0.0f;
    std::vector<eng::Subscription> m_Subscriptions;  // the body's contact events, while enabled
};

}  // namespace qm
