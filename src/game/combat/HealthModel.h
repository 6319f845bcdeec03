#pragma once
// The server's account of one player's body between spawn and death: health, the bleeding sites
// and their clotting, the wounds taken, how badly each limb is impaired, lost breath, injured eyes,
// an opened belly with spilling guts, the bandages and tourniquets left, and the cause of death.
// Health in points, bleeding in points per second, wound sites as bone-local points in metres; the
// model keeps its own clock, which starts at 0 on each reset and moves only by Tick.

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

#include "engine/math/Vector.h"
#include "game/combat/HitResult.h"
#include "game/config/AnatomyConfig.h"
#include "game/core/Enums.h"

namespace qm {

struct BleedSource {
    float rate = 0.0f;      // health points per second
    float halfLife = 0.0f;  // s of clotting; 0 or less never clots
    RegionType region = RegionType::Head;
    bool organ = false;  // an organ or vessel bleed
    OrganType organType = OrganType::Brain;
    Bone bone = Bone::Pelvis;  // carries the site
    eng::Vec3 local;           // the site in that bone's frame
    bool stump = false;
    bool bandaged = false;      // a bandage or tourniquet covers it
    bool bound = false;         // a tourniquet binds its limb
    float pressedUntil = 0.0f;  // model time until which a hand presses it
    float pressed = 0.0f;       // s of uninterrupted pressing
};

struct Injury {
    double time = 0.0;  // s, server time of the hit
    RegionType region = RegionType::Head;
    ImpactType type = ImpactType::Slash;
    float depthCm = 0.0f;
    float damage = 0.0f;
    uint16_t organMask = 0;  // bit n for organ n
};

class HealthModel {
public:
    static constexpr float SiteRadius = 0.06f;  // m; nearer wounds on one bone are one site

    // A bone-local point of the player's current skeleton to world space.
    using ToWorld = std::function<eng::Vec3(Bone, eng::Vec3)>;

    // A maximum of 0 or less takes the configuration's.
    HealthModel(const AnatomyConfig& cfg, float maxHealth);

    void Reset();

    float Health() const { return m_Health; }
    float MaxHealth() const { return m_Max; }
    bool Dead() const { return m_Dead; }
    DeathCause Cause() const { return m_Cause; }
    float GutsOut() const { return m_GutsOut; }
    int Bandages() const { return m_Bandages; }
    int Tourniquets() const { return m_Tourniquets; }
    float BreathLoss() const { return m_BreathLoss; }
    uint8_t Eyes() const { return m_Eyes; }  // bit 0 the left eye, bit 1 the right
    bool BellyOpen() const { return m_BellyOpen && !m_BellyDressed; }
    std::span<const BleedSource> Bleeds() const { return m_Bleeds; }
    std::span<const Injury> Injuries() const { return m_Injuries; }

    // Points per second lost now, pressing and the guts included, capped.
    float BleedRate() const;
    float Impairment(int limb) const;
    float ArmStrength(Hand hand) const;

    // True when this hit killed.
    bool ApplyHit(const HitResult& hit);
    // Bleeding without a site of its own, as when a lodged blade comes out.
    void AddBleed(float rate, float halfLife, RegionType region);
    bool ApplyDamage(float damage, DeathCause cause);
    // True when blood loss killed in this step.
    bool Tick(float dt);
    bool Kill(DeathCause cause);

    // Self-treatment. Pressing returns the longest uninterrupted press of the sites under the hand.
    float Press(Bone bone, eng::Vec3 local, float dt);
    bool Bandage(Bone bone, eng::Vec3 local);
    bool Tourniquet(Bone bone);
    bool IsStump(Bone bone, eng::Vec3 local) const;
    bool NearestOpenWound(const ToWorld& toWorld, eng::Vec3 point, float reach, Bone& bone, eng::Vec3& local) const;
    bool NearestLimbWound(const ToWorld& toWorld, eng::Vec3 point, float reach, Bone& bone, eng::Vec3& local) const;

private:
    void Injure(const HitResult& hit, uint16_t mask);
    void AddSource(const BleedSource& source);
    bool SameSite(const BleedSource& s, Bone bone, eng::Vec3 local) const;
    bool AtBelly(Bone bone, eng::Vec3 local) const;
    bool BellyPressed() const;
    float Flow(const BleedSource& s) const;
    bool Nearest(const ToWorld& toWorld, eng::Vec3 point, float reach, bool limbsOnly, Bone& bone,
                 eng::Vec3& local) const;

    const AnatomyConfig* m_Cfg;  // shared settings, not owned
    float m_Max = 0.0f;
    std::vector<BleedSource> m_Bleeds;
    std::vector<Injury> m_Injuries;
    float m_Health = 0.0f;
    bool m_Dead = false;
    DeathCause m_Cause = DeathCause::None;
    bool m_BellyOpen = false;
    bool m_BellyDressed = false;
    eng::Vec3 m_BellyLocal;  // site of the belly wound on the pelvis
    float m_GutsOut = 0.0f;  // 0 inside .. 1 fully out
    float m_Time = 0.0f;     // s
    int m_Bandages = 0;
    int m_Tourniquets = 0;
    std::array<float, 4> m_Impair{};  // per limb, 0..1
    float m_BreathLoss = 0.0f;
    uint8_t m_Eyes = 0;
};

}  // namespace qm
