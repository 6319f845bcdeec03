/*
 * Turns one blade contact into a wound: how the blow landed, how much energy it carried, how deep
 * it went, which organs it reached and whether it took off a limb or cut the trunk. Evaluate
 * drives this in a fixed order, since Classify picks the impact type that selects the later
 * formulas, and the depth found from energy and path feeds the organ probes, the bleeding, Sever
 * and Bisect. The organ probes share one static scratch list, so two evaluations must not overlap.
 * Nullify is separate: the strike resolution applies it afterwards to blows that a block or a stun
 * voids.
 */
#include "game/combat/DamageModel.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Rotation.h"
#include "game/core/BodyTables.h"
#include "game/core/Geometry.h"

namespace qm {

namespace {

// Lies midway between the pommel's -1 and the blade's start at 0, so the test needs no exact float
// comparison.
constexpr float k_PommelFraction = -0.5f;     // a blade fraction below this is the pommel
constexpr float k_MinDirection = 1e-5f;       // m/s; slower motion has no direction
constexpr float k_MinContactSpeed = 1e-4f;    // m/s; slower contacts do nothing at all
constexpr float k_SlashProbeRadius = 0.004f;  // m; a cut is a thin channel
constexpr float k_BluntProbeRadius = 0.03f;   // m; a blow bruises a broad patch
constexpr float k_ProbeBackOff = 0.005f;      // m; probes start this far outside the entry
constexpr float k_HangDamageShare = 0.7f;     // of a region's sever damage, for a hanging limb
constexpr float k_DistalSeverT = 0.95f;       // a hand or foot comes off at the end of its limb
constexpr float k_MaxCutTilt = 50.0f;         // degrees from square
constexpr float k_MaxBisectUpDot = 0.5f;      // the cut must run across the body

// Hands and feet are cut off at the end of the forearm or shin.
bool DistalParent(Bone bone, Bone& parent) {
    switch (bone) {
        case Bone::HandL:
            parent = Bone::ForearmL;
            return true;
        case Bone::HandR:
            parent = Bone::ForearmR;
            return true;
        case Bone::FootL:
            parent = Bone::ShinL;
            return true;
        case Bone::FootR:
            parent = Bone::ShinR;
            return true;
        default:
            return false;
    }
}

// Returns the energy the region absorbs before any depth is gained, and passes the cost of each
// further centimetre out through resistance. Types other than Thrust get the slash values, so
// Evaluate asks only for thrusts and slashes.
float Thresholds(const RegionProfile& region, ImpactType type, float& resistance) {
    if (type == ImpactType::Thrust) {
        resistance = region.thrustResistanceJPerCm;
        return region.thrustThresholdJ;
    }
    resistance = region.slashResistanceJPerCm;
    return region.slashThresholdJ;
}

}  // namespace

// Scratch list reused by each evaluation; clearing it keeps its capacity, so probing seldom
// allocates. It holds the organs of the latest ProbeWound only, which is why they are copied into
// the result there.
std::vector<OrganHit> DamageModel::s_Organs = [] {
    std::vector<OrganHit> list;
    list.reserve(4);
    return list;
}();

ImpactClass DamageModel::Classify(const ContactInfo& c, const CombatConfig& cfg) {
    return Classify(c, cfg, WeaponProfile::Sword());
}

// Tests run from most to least specific: pommel, thrust, slash, and a flat blow for whatever
// remains. A thrust is tried before a slash, so a tip contact that meets both conditions counts as
// a thrust.
ImpactClass DamageModel::Classify(const ContactInfo& c, const CombatConfig& cfg, const WeaponProfile& weapon) {
    ImpactClass out;
    if (c.bladeFraction < k_PommelFraction) {
        out.type = ImpactType::Flat;
        out.alignment = 1.0f;
        out.penetrationDir = -c.normal;
        return out;
    }
    const eng::Vec3 v = c.relativeVelocity;
    const float speed = eng::Length(v);
    // Motion too slow to normalize is taken as heading straight into the surface, which avoids a
    // division by almost zero.
    const eng::Vec3 dir = speed > k_MinDirection ? v / speed : -c.normal;
    // Removing the motion along the blade leaves the sweep across it. Only that part decides how
    // well the edge leads, so sliding the blade lengthwise does not spoil a cut's alignment.
    const eng::Vec3 lateral = v - c.bladeAxis * eng::Dot(v, c.bladeAxis);
    const float lateralLength = eng::Length(lateral);
    const float edgeAlign =
        lateralLength > k_MinDirection ? std::fabs(eng::Dot(lateral / lateralLength, c.edgeDir)) : 0.0f;

    // Signed on purpose: motion toward the tip is positive, so pulling the blade back does not
    // pass for a thrust as long as thrustAxialMin is positive.
    const float axial = eng::Dot(dir, c.bladeAxis);
    if (weapon.canThrust && c.bladeFraction >= cfg.tipZoneStart && axial >= cfg.thrustAxialMin) {
        out.type = ImpactType::Thrust;
        // Two factors multiply: how squarely the blade points into the surface, and how closely
        // the motion follows the blade. The second has a floor of 0.35, so a thrust that barely
        // qualifies by motion keeps about a third of its alignment.
        out.alignment = Geometry::Smooth01(0.05f, 0.45f, eng::Dot(-c.normal, c.bladeAxis)) *
                        (0.35f + 0.65f * Geometry::Smooth01(cfg.thrustAxialMin, cfg.thrustAlignFull, axial));
        out.penetrationDir = c.bladeAxis;
        return out;
    }
    // edgeAlign is an absolute value and cannot tell the two edges apart, so a single-edged weapon
    // also needs motion toward its sharp side, given by edgeSign.
    const bool edgeCounts = !weapon.singleEdge || weapon.edgeSign * eng::Dot(v, c.edgeDir) > 0.0f;
    if (weapon.canSlash && edgeCounts && edgeAlign >= cfg.edgeAlignMin) {
        out.type = ImpactType::Slash;
        out.alignment = 0.3f + 0.7f * Geometry::Smooth01(cfg.edgeAlignMin, cfg.edgeAlignFull, edgeAlign);
        out.penetrationDir = lateralLength > k_MinDirection ? lateral / lateralLength : -c.normal;
        return out;
    }
    out.type = ImpactType::Flat;
    out.alignment = 1.0f;
    out.penetrationDir = -c.normal;
    return out;
}

HitResult DamageModel::Evaluate(const ContactInfo& c, float pathDepthM, std::span<const WorldShape> organShapes,
                                bool held, const AnatomyConfig& anatomy, const CombatConfig& cfg) {
    return Evaluate(c, pathDepthM, organShapes, held, anatomy, cfg, WeaponProfile::Sword());
}

HitResult DamageModel::Evaluate(const ContactInfo& c, float pathDepthM, std::span<const WorldShape> organShapes,
                                bool held, const AnatomyConfig& anatomy, const CombatConfig& cfg,
                                const WeaponProfile& weapon) {
    HitResult r;
    r.time = c.time;
    r.contact = c;
    const ImpactClass impact = Classify(c, cfg, weapon);
    r.impactType = impact.type;
    r.alignment = impact.alignment;
    r.penetrationDir = impact.penetrationDir;
    const float speed = eng::Length(c.relativeVelocity);
    r.contactSpeed = speed;
    // Leaves before the division by speed below. The result then carries the classification and
    // contact but no computed energy, depth or damage.
    if (speed < k_MinContactSpeed) return r;

    // How squarely and how fast the blow landed, and the energy behind it.
    r.incidence = -eng::Dot(c.normal, c.relativeVelocity / speed);
    // Incidence is 1 for a blow straight into the surface, 0 for one sliding along it and negative
    // for one moving away, so glancing contacts lose energy here.
    const float incidenceFactor = Geometry::Smooth01(cfg.minIncidence, cfg.fullIncidence, r.incidence);
    const eng::Vec2 ramp = cfg.SpeedMinFull(r.impactType);
    r.speedFactor = Geometry::Smooth01(ramp.x, ramp.y, speed);
    r.pommel = c.bladeFraction < k_PommelFraction;
    const float heldBonus = held ? cfg.heldMassBonus * weapon.HeldMassScale() : 0.0f;
    // The grip's bonus is added before the cap, so no hold can push the mass above
    // maxEffectiveMass.
    r.effectiveMass = std::min(cfg.maxEffectiveMass, c.effectiveMass + heldBonus);
    r.energy = 0.5f * r.effectiveMass * speed * speed;
    // Each factor scales the raw energy, and this product is what the later thresholds compare
    // against. For example 2 kg at 8 m/s gives 64 J raw; with factors of 0.5 and 0.8 and the
    // others at 1, 25.6 J remain.
    r.effectiveEnergy = r.speedFactor * incidenceFactor * r.alignment * r.energy * weapon.EnergyScale();

    // Damage of the region: from the energy, and from the depth that the energy cuts.
    const RegionProfile& region = anatomy.Region(c.region);
    // A volume scale of zero or less counts as 1, so it cannot be used to make a volume immune.
    const float scale = c.damageScale > 0.0f ? c.damageScale : 1.0f;
    r.baseDamage = scale * r.effectiveEnergy * cfg.DamagePerJoule(r.impactType) * region.Multiplier(r.impactType) *
                   std::max(weapon.Scale(r.impactType), 0.0f);
    r.pathDepthCm = std::max(pathDepthM, 0.0f) * 100.0f;
    float cap = region.maxDamagePerHit;
    if (r.impactType == ImpactType::Flat) {
        cap = region.maxDamagePerHit * cfg.bluntMaxDamageFraction;
    } else {
        float resistance = 0.0f;
        const float threshold = Thresholds(region, r.impactType, resistance);
        // Energy left above the threshold buys depth. With 60 J against a threshold of 20 J and 5
        // J per cm, at a penetration scale of 1, it buys 8 cm.
        r.energyDepthCm = std::max(r.effectiveEnergy - threshold, 0.0f) / std::max(resistance, 0.01f) *
                          std::max(weapon.penetrationScale, 0.0f);
        // The shortest limit wins: the path the blade really travelled, the region's depth, or the
        // energy's reach. An 8 cm energy depth over a 6 cm path gives a 6 cm wound.
        r.depthCm = std::min({r.pathDepthCm, region.maxDepthCm, r.energyDepthCm});
        const float perCm = r.impactType == ImpactType::Thrust ? region.thrustDamagePerCm : region.slashDamagePerCm;
        r.penetrationDamage = scale * perCm * r.depthCm;
    }
    r.regionDamage = std::min(r.baseDamage + r.penetrationDamage, cap);

    // Must follow the depth, which sets the probe length, and precede the total below, which adds
    // the organ damage.
    ProbeWound(c, r, organShapes, anatomy, cfg);

    if (r.impactType != ImpactType::Flat && r.depthCm >= anatomy.minDepthForBleedCm) {
        const float factor = r.impactType == ImpactType::Thrust ? region.thrustBleedFactor : region.slashBleedFactor;
        r.woundBleedRate = factor * r.depthCm * region.bleedPerCm;
        r.woundClotHalfLife = region.clotHalfLife;
    }
    // The global cap applies before Sever and Bisect. Sever adds its damage on top, so a severing
    // cut can end above the cap.
    r.damage = std::min(cfg.globalMaxDamagePerHit, r.regionDamage + r.organDamage);

    // Both steps raise values set above, the damage and the bleeding, so they have to come last.
    if (r.impactType == ImpactType::Slash) {
        Sever(c, r, region, anatomy);
        Bisect(c, r, anatomy, cfg);
    }
    return r;
}

void DamageModel::ProbeWound(const ContactInfo& c, HitResult& r, std::span<const WorldShape> organShapes,
                             const AnatomyConfig& anatomy, const CombatConfig& cfg) {
    // Cleared even when there are no organ shapes, as for a second limb cut; otherwise the
    // previous strike's organs would be counted again.
    s_Organs.clear();
    if (!organShapes.empty()) {
        const float length = r.depthCm / 100.0f;
        if (r.depthCm > 0.0f && r.impactType == ImpactType::Thrust) {
            ProbeOrgans(c.point, r.penetrationDir, length, cfg.thrustProbeRadius, organShapes, anatomy, 1.0f, false);
        } else if (r.depthCm > 0.0f && r.impactType == ImpactType::Slash) {
            // A cut opens along the blade, so several parallel channels probe the wound's width.
            const int n = std::max(cfg.slashOrganProbes, 1);
            const eng::Vec3 axis =
                eng::LengthSquared(c.bladeAxis) > 1e-6f ? eng::Normalized(c.bladeAxis) : eng::k_Zero3;
            for (int k = 0; k < n; ++k) {
                // Centres the channels on the entry point: three probes sit at -1, 0 and +1
                // spacings, four at -1.5, -0.5, 0.5 and 1.5.
                const float offset = (static_cast<float>(k) - static_cast<float>(n - 1) * 0.5f) * cfg.slashProbeSpacing;
                ProbeOrgans(c.point + axis * offset, r.penetrationDir, length, k_SlashProbeRadius, organShapes, anatomy,
                            1.0f, false);
            }
        } else if (r.impactType == ImpactType::Flat && r.effectiveEnergy > cfg.bluntOrganThresholdJ) {
            // A blow reaches organs only a little way, and kills through them only when it crushes.
            const float reachCm = std::min(cfg.bluntOrganMaxCm, (r.effectiveEnergy - cfg.bluntOrganThresholdJ) /
                                                                    std::max(cfg.bluntOrganJPerCm, 0.1f));
            ProbeOrgans(c.point, -c.normal, reachCm / 100.0f, k_BluntProbeRadius, organShapes, anatomy,
                        cfg.bluntOrganDamageScale, r.effectiveEnergy < cfg.skullCrushEnergyJ);
        }
    }
    r.organDamage = 0.0f;
    // Organ damage adds up without a cap of its own, and a single lethal organ is enough to kill.
    for (const OrganHit& hit : s_Organs) {
        r.organDamage += hit.damage;
        if (hit.lethal) r.instantKill = true;
    }
    r.organs.emplace(s_Organs.begin(), s_Organs.end());
}

// Sweeps one channel of the given radius through the organ volumes and merges what it meets into
// the scratch list. Shapes and anatomy entries are matched by index, so both must keep the same
// order.
void DamageModel::ProbeOrgans(eng::Vec3 entry, eng::Vec3 dir, float length, float radius,
                              std::span<const WorldShape> organShapes, const AnatomyConfig& anatomy, float scale,
                              bool noKill) {
    if (length <= 0.0f || eng::LengthSquared(dir) < 1e-8f) return;
    const eng::Vec3 d = eng::Normalized(dir);
    const eng::Vec3 from = entry - d * k_ProbeBackOff;
    const float reach = length + k_ProbeBackOff;
    const size_t count = std::min(organShapes.size(), anatomy.organVolumes.size());
    for (size_t i = 0; i < count; ++i) {
        const WorldShape& shape = organShapes[i];
        float distance = 0.0f;
        // A probe that starts inside an organ keeps distance 0, so the whole reach counts as
        // penetration.
        if (!shape.Contains(from, radius)) {
            eng::Vec3 normal;
            if (!shape.Raycast(from, d, reach, radius, distance, normal)) continue;
        }
        // Measured from first touch to the channel's end, including any stretch beyond the organ.
        // A 10 cm wound has a reach of 10.5 cm; an organ met at 6.5 cm is penetrated by 4 cm.
        const float penetrationCm = (reach - distance) * 100.0f;
        const OrganType organ = anatomy.organVolumes[i].organ;
        const OrganProfile& profile = anatomy.Organ(organ);
        if (penetrationCm < profile.minPenetrationCm) continue;

        OrganHit hit;
        hit.organ = organ;
        hit.organIndex = static_cast<int>(i);
        hit.penetrationCm = penetrationCm;
        // The organ's cap applies before the scale, so a blunt blow's scale shrinks the maximum
        // too.
        hit.damage = std::min(profile.maxDamage, profile.baseDamage + penetrationCm * profile.damagePerCm) * scale;
        hit.bleedRate = profile.bleedRate * scale;
        hit.clotHalfLife = profile.clotHalfLife;
        hit.lethal = !noKill && profile.consequence == OrganConsequence::InstantKill &&
                     penetrationCm >= profile.lethalPenetrationCm;

        // Parallel probes often pass through the same organ: it counts once, at its deepest.
        auto same = std::find_if(s_Organs.begin(), s_Organs.end(),
                                 [&](const OrganHit& h) { return h.organIndex == hit.organIndex; });
        // Matching is by volume index, not organ type, so two volumes of the same type count
        // separately.
        if (same == s_Organs.end()) {
            s_Organs.push_back(hit);
        } else if (hit.penetrationCm > same->penetrationCm) {
            *same = hit;
        }
    }
}

// Needs both energy and depth relative to the limb's thickness along the cut. With a depth
// fraction of 0.6, a 10 cm limb needs a 6 cm cut. Falling short of either can still leave the limb
// hanging, under lower limits.
void DamageModel::Sever(const ContactInfo& c, HitResult& r, const RegionProfile& region, const AnatomyConfig& anatomy) {
    const LimbChain chain = LimbChains::ChainOf(c.bone);
    if (!region.severable || chain == LimbChain::None) return;
    const float thickness = c.volume.ThicknessAlong(r.penetrationDir) * 100.0f;
    if (thickness <= 0.0f) return;

    const bool sever =
        r.effectiveEnergy >= region.severMinEnergyJ && r.depthCm >= thickness * region.severDepthFraction;
    // The neck is never left hanging: a cut short of severing is only a wound there.
    const bool hang = !sever && anatomy.allowHanging && chain != LimbChain::Neck &&
                      r.effectiveEnergy >= region.severMinEnergyJ * anatomy.hangEnergyFraction &&
                      r.depthCm >= thickness * std::min(anatomy.hangDepthFraction, region.severDepthFraction);
    if (!sever && !hang) return;

    r.severed = true;
    r.hanging = hang;
    Bone parent = Bone::Pelvis;
    if (DistalParent(c.bone, parent)) {
        r.severBone = parent;
        r.severT = k_DistalSeverT;
        r.severNormal = eng::k_Up;
    } else {
        r.severBone = c.bone;
        r.severT = SeverT(c);
        r.severNormal = SeverNormal(c);
    }
    r.damage += region.severDamage * (hang ? k_HangDamageShare : 1.0f);
    // The stump's bleeding replaces the cut's own only when stronger, but the clot half-life
    // always becomes the stump's.
    r.woundBleedRate = std::max(r.woundBleedRate, region.stumpBleedRate * (hang ? anatomy.hangBleedScale : 1.0f));
    r.woundClotHalfLife = region.stumpClotHalfLife;
    if (chain == LimbChain::Neck) {
        r.decapitated = true;
        if (anatomy.decapitationKills) r.instantKill = true;
    }
}

// Works independently of Sever and leaves the severed flag alone. The direction limit of 0.5 means
// the cut must run more than 60 degrees away from the bone's axis, so a cut along the trunk does
// not halve it.
void DamageModel::Bisect(const ContactInfo& c, HitResult& r, const AnatomyConfig& anatomy, const CombatConfig& cfg) {
    if (!anatomy.allowBisection || c.region != RegionType::Torso || r.effectiveEnergy < anatomy.bisectMinEnergyJ) {
        return;
    }
    const float thickness = c.volume.ThicknessAlong(r.penetrationDir) * 100.0f;
    const eng::Vec3 boneUp = c.boneRotation * eng::k_Up;
    if (thickness > 0.0f && std::fabs(eng::Dot(r.penetrationDir, boneUp)) < k_MaxBisectUpDot &&
        r.depthCm >= thickness * anatomy.bisectDepthFraction) {
        r.bisected = true;
        r.instantKill = true;
        // Raises the damage to at least the global cap without lowering a larger value.
        r.damage = std::max(r.damage, cfg.globalMaxDamagePerHit);
    }
}

// Position of the cut as a fraction of the bone, measured along its local y axis. A point 0.1 m up
// a 0.4 m bone gives 0.25; the clamp keeps the cut off both ends.
float DamageModel::SeverT(const ContactInfo& c) {
    return std::clamp(c.boneLocalPoint.y / std::max(c.boneLength, 0.01f), 0.1f, 0.92f);
}

// The blade's flat lies in the cut plane, so its normal, brought into the bone's frame, is the
// plane's normal. Without a usable normal the cut is square.
eng::Vec3 DamageModel::SeverNormal(const ContactInfo& c) {
    eng::Vec3 n = eng::Inverse(c.boneRotation) * c.flatNormal;
    if (eng::LengthSquared(n) < 1e-6f) return eng::k_Up;
    n = eng::Normalized(n);
    if (n.y < 0.0f) n = -n;  // toward the bone's end
    const float angle = eng::AngleBetween(n, eng::k_Up);
    // Pulls a steep cut back to the limit while keeping its heading: at 80 degrees the blend is 50
    // / 80 = 0.625 of the way from square.
    if (angle > k_MaxCutTilt) n = eng::Slerp(eng::k_Up, n, k_MaxCutTilt / angle);
    return eng::Normalized(n);
}

// Clears the harm but keeps the contact, impact type, speed and energies, so the voided strike can
// still be reported. Fields such as severBone keep their values, so readers must check the flags
// first.
void DamageModel::Nullify(HitResult& r) {
    r.woundBleedRate = 0.0f;
    r.penetrationDamage = 0.0f;
    r.regionDamage = 0.0f;
    r.organDamage = 0.0f;
    r.damage = 0.0f;
    r.depthCm = 0.0f;
    r.baseDamage = 0.0f;
    r.instantKill = false;
    r.severed = false;
    r.decapitated = false;
    r.hanging = false;
    r.bisected = false;
    r.organs.emplace();
}

}  // namespace qm
