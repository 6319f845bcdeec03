/*
 * Holds the arithmetic for blunt blows and for blades leaving a wound. PropHit turns a prop's
 * velocity and mass into a flat hit record, whose impact type is the one KnocksDown asks for, and
 * DownSeconds turns momentum into time on the ground. ExtractionBleedRate stands apart and scales
 * bleeding by how long a blade was lodged. The functions keep no state, so their results depend
 * only on their arguments and the tuning constants.
 */
#include <algorithm>

#include "engine/math/Scalar.h"
#include "game/body/pose/Knockdown.h"
#include "game/server/rulings/CombatRecords.h"

namespace qm {

namespace {
constexpr float k_MaxDownScale = 1.7f;  // the hardest blow keeps a fighter down 1.7 times the least time
}

// Only a flat, armed hit that counts and didn't kill can knock down, and never through the arm.
// Legs have their own threshold, and momentum exactly at the threshold is enough.
bool CombatRecords::KnocksDown(const HitResult& hit, bool killed, float momentum) {
    if (!hit.Counts() || killed || hit.impactType != ImpactType::Flat || hit.unarmed) return false;
    const RegionType region = hit.contact.region;
    if (region == RegionType::Arm) return false;
    const float threshold = region == RegionType::Leg ? Knockdown::k_LegMomentum : Knockdown::k_Momentum;
    return momentum >= threshold;
}

float CombatRecords::DownSeconds(float momentum) {
    // Momentum at half of k_Momentum clamps to 1 and gives the plain k_DownTime, 1.5 times gives
    // 1.5, and 3 times stops at 1.7. The lower bound keeps a weaker blow from shortening the least
    // time.
    return Knockdown::k_DownTime * std::clamp(momentum / Knockdown::k_Momentum, 1.0f, k_MaxDownScale);
}

float CombatRecords::ExtractionBleedRate(bool ripped, double lodgedFor, const AnatomyConfig& anatomy) {
    // Clamping first turns a negative duration into zero and bounds a huge one before it is
    // narrowed to float.
    const double t = std::clamp(lodgedFor, 0.0, combat_limits::k_MaxLodgedFor);
    const float growth = eng::Clamp01(static_cast<float>(t / combat_limits::k_RipRamp));
    // The share rises linearly from the base to 1 over the ramp. With a base of 0.4 and a blade
    // lodged for half the ramp, it is 0.4 + 0.6 * 0.5 = 0.7 of the full rate.
    const float share = combat_limits::k_RipBaseShare + (1.0f - combat_limits::k_RipBaseShare) * growth;
    return share * (ripped ? anatomy.ripOutBleedRate : anatomy.drawOutBleedRate);
}

float CombatRecords::PropRegionFactor(RegionType region) {
    switch (region) {
        case RegionType::Head:
            return 1.5f;
        case RegionType::Neck:
            return 1.2f;
        case RegionType::Torso:
            return 1.0f;
        default:
            return 0.6f;  // arms and legs
    }
}

HitResult CombatRecords::PropHit(int attackerId, int victimId, double now, eng::Vec3 point, eng::Vec3 blow, float mass,
                                 int volumeIndex, const HitVolumeDef& volume, eng::Vec3 bonePos,
                                 const eng::Quat& boneRot, float boneLength) {
    const float speed = eng::Length(blow);
    const float momentum = speed * mass;
    // A nearly still prop has no usable direction, and dividing by its speed could give
    // infinities, so it is treated as pressing straight down. Otherwise a blow of (3, 0, 4) with
    // mass 2 has speed 5, direction (0.6, 0, 0.8), momentum 10 and energy 25.
    const eng::Vec3 direction = speed > combat_limits::k_PropStill ? blow / speed : -eng::k_Up;

    HitResult h;
    h.attackerId = attackerId;
    h.victimId = victimId;
    h.time = now;
    h.contact.time = now;
    h.contact.point = point;
    // The normal points back against the blow, so for a still prop it points up.
    h.contact.normal = -direction;
    h.contact.volumeIndex = volumeIndex;
    h.contact.region = volume.region;
    h.contact.damageScale = volume.damageScale;
    h.contact.bladeVelocity = blow;
    h.contact.relativeVelocity = blow;
    h.contact.effectiveMass = mass;
    h.effectiveMass = mass;
    h.contact.bone = volume.bone;
    h.contact.boneRotation = boneRot;
    // Removing the bone's position and then its rotation stores the point in the bone's own frame,
    // so it can follow the bone as the body moves.
    h.contact.boneLocalPoint = eng::Inverse(boneRot) * (point - bonePos);
    h.contact.boneLength = boneLength;
    h.impactType = ImpactType::Flat;
    h.contactSpeed = speed;
    h.incidence = 1.0f;
    h.alignment = 0.0f;
    h.speedFactor = 1.0f;
    h.energy = 0.5f * mass * speed * speed;
    h.effectiveEnergy = h.energy;
    h.penetrationDir = direction;
    // Damage grows with momentum, not with the energy stored above. For equal momentum a head hit
    // does 1.5 times the damage of a torso hit until the cap levels them. The volume's damageScale
    // is recorded in the contact but not applied here.
    const float damage = std::min(momentum * combat_limits::k_PropDamagePerMomentum * PropRegionFactor(volume.region),
                                  combat_limits::k_PropMaxDamage);
    // The three damage fields get the same value because the region factor and the cap are already
    // included.
    h.baseDamage = damage;
    h.regionDamage = damage;
    h.damage = damage;
    return h;
}

}  // namespace qm
