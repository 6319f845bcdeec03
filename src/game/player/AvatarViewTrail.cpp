#include <algorithm>
#include <cmath>

#include "engine/math/Random.h"
#include "engine/math/Scalar.h"
#include "engine/physics/Physics.h"
#include "engine/scene/Transform.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/config/GameConfig.h"
#include "game/core/BodyTables.h"
#include "game/core/Layers.h"
#include "game/gore/GoreFX.h"
#include "game/player/AvatarView.h"

namespace qm {

namespace {

constexpr float k_DripJitterMin = 0.7f;  // factor on the drip interval
constexpr float k_DripJitterMax = 1.3f;
constexpr float k_HeavyBleed = 6.0f;                   // bleed rate at which drips come at their quickest
constexpr eng::Vec3 k_PelvisDrip{0.0f, 0.05f, 0.08f};  // m in the pelvis's frame: the front of the belly
constexpr float k_DripDrop = 0.02f;                    // m below the site
constexpr float k_DripCarry = 0.4f;                    // share of the bone's velocity a drop keeps
constexpr float k_DripScatter = 0.12f;                 // m/s
constexpr float k_DripLife = 2.0f;                     // s
constexpr float k_MinFootFrame = 0.00001f;             // s
constexpr float k_StepSpeed = 0.6f;                    // m/s of a foot in a step
constexpr float k_PlantSpeed = 0.2f;                   // m/s at or below which a moving foot is planted
constexpr float k_PrintSpacing = 0.18f;                // m at least between two prints of a foot
constexpr float k_RayLift = 0.05f;                     // m above the foot the floor ray starts
constexpr float k_RayLength = 0.35f;                   // m
constexpr float k_PrintAhead = 0.05f;                  // m the print's centre lies ahead of the hit
constexpr float k_FloorWetRadius = 0.07f;              // m searched for floor blood under a print
constexpr float k_BleedingLeg = 0.4f;                  // bleed rate above which a wounded leg wets its foot
constexpr float k_BleedingLegWet = 0.55f;
constexpr float k_PoolWet = 0.5f;  // floor this wet takes the print itself: no second one on it

eng::Random& TrailRandom() {
    static eng::Random& s_Random = eng::ProcessRandom(0xD21B5B100D7A11ull);
    return s_Random;
}

}  // namespace

void AvatarView::UpdateDrips(double now) {
    if (m_Dead || !GoreFX::On()) return;
    const GoreConfig& gore = GameConfig::Instance().gore;
    if (m_BleedRate <= gore.dripMinBleed || now < m_NextDrip) return;
    eng::Random& random = TrailRandom();
    const float heavy = eng::Clamp01(m_BleedRate / k_HeavyBleed);
    const float interval = gore.dripInterval.y + (gore.dripInterval.x - gore.dripInterval.y) * heavy;
    m_NextDrip = now + random.Range(k_DripJitterMin, k_DripJitterMax) * interval;

    // One open site at random, each equally likely, in a single pass over the list.
    const WoundSite* chosen = nullptr;
    int seen = 0;
    for (const WoundSite& site : m_Sites) {
        if (site.bandaged || BoneTransform(site.bone) == nullptr) continue;
        ++seen;
        if (random.RangeInt(0, seen) == 0) chosen = &site;
    }
    Bone bone = Bone::Pelvis;
    eng::Vec3 local = k_PelvisDrip;
    if (chosen != nullptr) {
        bone = chosen->bone;
        local = chosen->local;
    }
    const eng::Transform* transform = BoneTransform(bone);
    if (transform == nullptr) return;
    const eng::Vec3 from = transform->TransformPoint(local) - eng::k_Up * k_DripDrop;
    const eng::Vec3 velocity = BoneVelocity(bone) * k_DripCarry + random.InsideUnitSphere() * k_DripScatter;
    GoreFX::Drop(from, velocity, random.Range(gore.dropSize.x, gore.dropSize.y), k_DripLife);
}

void AvatarView::UpdateFootprints(float dt) {
    if (m_Dead || !GoreFX::On() || !GameConfig::Instance().gore.footprints || dt <= k_MinFootFrame) return;
    UpdateFoot(Bone::FootL, LimbChain::LeftLeg, m_Feet[0], true, dt);
    UpdateFoot(Bone::FootR, LimbChain::RightLeg, m_Feet[1], false, dt);
}

void AvatarView::UpdateFoot(Bone foot, LimbChain chain, FootTrack& track, bool left, float dt) {
    const eng::Transform* transform = BoneTransform(foot);
    if (transform == nullptr || m_Dismember.Get(chain).IsCut()) return;
    const eng::Vec3 position = transform->Position();
    if (!track.has) {
        track.last = position;
        track.lastPrint = position;
        track.has = true;
        return;
    }
    eng::Vec3 moved = position - track.last;
    moved.y = 0.0f;
    const float speed = eng::Length(moved) / dt;
    track.last = position;
    if (speed > k_StepSpeed) track.moving = true;
    if (!track.moving || speed > k_PlantSpeed) return;
    track.moving = false;
    if (eng::Distance(position, track.lastPrint) < k_PrintSpacing) return;
    const std::optional<eng::RaycastHit> hit =
        eng::Physics::Raycast(position + eng::k_Up * k_RayLift, -eng::k_Up, k_RayLength, Layers::Mask(Layers::Default),
                              eng::QueryTriggers::Ignore);
    if (!hit) return;
    track.lastPrint = position;
    eng::Vec3 forward = eng::ProjectOnPlane(transform->Forward(), hit->normal);
    if (eng::LengthSquared(forward) < 0.0001f) return;
    forward = eng::Normalized(forward);
    const eng::Vec3 point = hit->point + forward * k_PrintAhead;
    float wet = GoreFX::BloodAt(point, k_FloorWetRadius);
    if (m_BleedRate > k_BleedingLeg && LegBleeds(left)) wet = std::max(wet, k_BleedingLegWet);
    track.blood = std::max(track.blood, wet);
    const GoreConfig& gore = GameConfig::Instance().gore;
    if (track.blood < gore.footprintMin) return;
    if (wet < k_PoolWet || m_BleedRate > k_BleedingLeg) {
        GoreFX::Footprint(point, hit->normal, forward, left, track.blood);
    }
    track.blood *= gore.footprintFade;
}

bool AvatarView::LegBleeds(bool left) const {
    const int limb = left ? Limbs::LegL : Limbs::LegR;
    return std::any_of(m_Sites.begin(), m_Sites.end(),
                       [limb](const WoundSite& site) { return !site.bandaged && Limbs::Of(site.bone) == limb; });
}

}  // namespace qm
