// Self-treatment of a player's wounds: pressing, bandages, tourniquets, and finding the wound
// under a hand.

#include <algorithm>
#include <limits>

#include "engine/math/Scalar.h"
#include "game/combat/HealthModel.h"
#include "game/core/BodyTables.h"

namespace qm {

namespace {

constexpr float k_PressHold = 0.6f;            // s a press keeps working after the hand's last touch
constexpr float k_PressResumeGap = 0.5f;       // s after that window within which a press resumes its count
constexpr float k_BellyRadiusSq = 0.0216f;     // m^2 around the belly wound
constexpr float k_GutsBackForBandage = 0.06f;  // the guts must be this far in before the belly is dressed
constexpr float k_MinPushTime = 0.2f;          // s
constexpr float k_TourniquetClotScale = 2.0f;  // times the bandage's clot half-life, below a tourniquet

// The clotting half-life a covered wound gets: its own when it already clots faster than the cap.
float CappedHalfLife(float halfLife, float cap) { return halfLife > 0.0f && halfLife < cap ? halfLife : cap; }

}  // namespace

bool HealthModel::SameSite(const BleedSource& s, Bone bone, eng::Vec3 local) const {
    return s.bone == bone && eng::LengthSquared(s.local - local) <= SiteRadius * SiteRadius;
}

bool HealthModel::AtBelly(Bone bone, eng::Vec3 local) const {
    return bone == Bone::Pelvis && m_BellyOpen && eng::LengthSquared(local - m_BellyLocal) <= k_BellyRadiusSq;
}

bool HealthModel::BellyPressed() const {
    return std::any_of(m_Bleeds.begin(), m_Bleeds.end(),
                       [&](const BleedSource& s) { return s.pressedUntil > m_Time && AtBelly(s.bone, s.local); });
}

float HealthModel::Press(Bone bone, eng::Vec3 local, float dt) {
    if (m_Dead) return 0.0f;
    dt = std::max(dt, 0.0f);
    float longest = 0.0f;
    for (BleedSource& s : m_Bleeds) {
        if (s.bandaged || !SameSite(s, bone, local)) continue;
        // A hand that slipped off only briefly keeps its count.
        s.pressed = s.pressedUntil < m_Time - k_PressResumeGap ? dt : s.pressed + dt;
        s.pressedUntil = m_Time + k_PressHold;
        longest = std::max(longest, s.pressed);
    }
    if (longest > 0.0f && BellyOpen() && AtBelly(bone, local)) {
        m_GutsOut = eng::MoveTowards(m_GutsOut, 0.0f, dt / std::max(m_Cfg->gutsPushTime, k_MinPushTime));
    }
    return longest;
}

bool HealthModel::Bandage(Bone bone, eng::Vec3 local) {
    if (m_Dead || m_Bandages <= 0) return false;
    const AnatomyConfig& cfg = *m_Cfg;
    bool dressBelly = false;
    if (BellyOpen() && AtBelly(bone, local)) {
        if (m_GutsOut > k_GutsBackForBandage) return false;  // push the guts back in first
        dressBelly = true;
    }

    bool any = false;
    for (BleedSource& s : m_Bleeds) {
        if (s.bandaged || !SameSite(s, bone, local)) continue;
        float factor = cfg.bandageBleedFactor;
        float cap = cfg.bandageClotHalfLife;
        if (s.stump) {
            factor = cfg.bandageStumpFactor;
            cap = cfg.bandageOrganClotHalfLife;
        } else if (s.organ) {
            factor = cfg.bandageOrganFactor;
            cap = cfg.bandageOrganClotHalfLife;
        }
        s.bandaged = true;
        s.pressedUntil = 0.0f;
        s.rate *= factor;
        s.halfLife = CappedHalfLife(s.halfLife, cap);
        any = true;
    }
    if (!any) return false;

    --m_Bandages;
    if (dressBelly) {
        m_GutsOut = 0.0f;
        m_BellyDressed = true;
    }
    const int limb = Limbs::Of(bone);
    if (limb >= 0) m_Impair[static_cast<size_t>(limb)] *= 1.0f - cfg.bandageImpairRelief;
    if (bone == Bone::Head) m_Eyes = 0;
    return true;
}

bool HealthModel::Tourniquet(Bone bone) {
    const int limb = Limbs::Of(bone);
    if (m_Dead || m_Tourniquets <= 0 || limb < 0) return false;
    const AnatomyConfig& cfg = *m_Cfg;
    const float cap = k_TourniquetClotScale * cfg.bandageClotHalfLife;
    bool any = false;
    for (BleedSource& s : m_Bleeds) {
        if (s.bound || Limbs::Of(s.bone) != limb) continue;
        s.rate *= cfg.tourniquetBleedFactor;
        s.halfLife = CappedHalfLife(s.halfLife, cap);
        s.bandaged = true;
        s.bound = true;
        s.pressedUntil = 0.0f;
        any = true;
    }
    if (!any) return false;
    --m_Tourniquets;
    float& impair = m_Impair[static_cast<size_t>(limb)];
    impair = std::max(impair, cfg.tourniquetImpairment);
    return true;
}

bool HealthModel::IsStump(Bone bone, eng::Vec3 local) const {
    return std::any_of(m_Bleeds.begin(), m_Bleeds.end(),
                       [&](const BleedSource& s) { return s.stump && !s.bandaged && SameSite(s, bone, local); });
}

bool HealthModel::Nearest(const ToWorld& toWorld, eng::Vec3 point, float reach, bool limbsOnly, Bone& bone,
                          eng::Vec3& local) const {
    bone = Bone::Pelvis;
    local = eng::k_Zero3;
    bool found = false;
    float best = std::numeric_limits<float>::infinity();
    for (const BleedSource& s : m_Bleeds) {
        if (limbsOnly ? (s.bound || Limbs::Of(s.bone) < 0) : s.bandaged) continue;
        const float distance = eng::Length(toWorld(s.bone, s.local) - point);
        // Of two wounds equally near, the later one is the fresher.
        if (distance > reach || distance > best) continue;
        best = distance;
        bone = s.bone;
        local = s.local;
        found = true;
    }
    return found;
}

bool HealthModel::NearestOpenWound(const ToWorld& toWorld, eng::Vec3 point, float reach, Bone& bone,
                                   eng::Vec3& local) const {
    return Nearest(toWorld, point, reach, false, bone, local);
}

bool HealthModel::NearestLimbWound(const ToWorld& toWorld, eng::Vec3 point, float reach, Bone& bone,
                                   eng::Vec3& local) const {
    return Nearest(toWorld, point, reach, true, bone, local);
}

}  // namespace qm
