/*
 * Rates a held blade's contact with flesh and works out how deep its energy carries it. Evaluate
 * packs the motion into a contact record, has DamageModel classify it, then scales the kinetic
 * energy by speed, incidence and alignment. StopDepth spends whatever energy exceeds the region's
 * threshold against ResistanceN, step by step. These functions keep no state of their own between
 * calls.
 */
#include "game/combat/FleshModel.h"

#include <algorithm>

#include "game/combat/ContactInfo.h"
#include "game/combat/DamageModel.h"
#include "game/core/Geometry.h"

namespace qm {

namespace {

constexpr float k_MinContactSpeed = 1e-4f;  // m/s; slower contacts carry no energy
constexpr float k_StopStepM = 0.001f;       // m, the resolution of a stopping depth
constexpr float k_CmPerM = 100.0f;

// Only a thrust has its own numbers; a slash and a flat blow both read the slash values, here and
// in ResistancePerCm.
float Threshold(const RegionProfile& region, ImpactType type) {
    return type == ImpactType::Thrust ? region.thrustThresholdJ : region.slashThresholdJ;
}

float ResistancePerCm(const RegionProfile& region, ImpactType type) {
    return type == ImpactType::Thrust ? region.thrustResistanceJPerCm : region.slashResistanceJPerCm;
}

}  // namespace

BladeImpact FleshModel::Evaluate(eng::Vec3 relativeVelocity, eng::Vec3 outwardNormal, eng::Vec3 bladeAxis,
                                 eng::Vec3 edgeDir, float bladeFraction, float effectiveMass,
                                 const RegionProfile& region, const CombatConfig& cfg) {
    return Evaluate(relativeVelocity, outwardNormal, bladeAxis, edgeDir, bladeFraction, effectiveMass, region, cfg,
                    WeaponProfile::Sword());
}

BladeImpact FleshModel::Evaluate(eng::Vec3 relativeVelocity, eng::Vec3 outwardNormal, eng::Vec3 bladeAxis,
                                 eng::Vec3 edgeDir, float bladeFraction, float effectiveMass,
                                 const RegionProfile& region, const CombatConfig& cfg, const WeaponProfile& weapon) {
    ContactInfo c;
    c.normal = outwardNormal;
    c.bladeAxis = bladeAxis;
    c.edgeDir = edgeDir;
    c.bladeFraction = bladeFraction;
    c.relativeVelocity = relativeVelocity;
    const ImpactClass impact = DamageModel::Classify(c, cfg, weapon);

    BladeImpact out;
    out.type = impact.type;
    out.alignment = impact.alignment;
    out.penetrationDir = impact.penetrationDir;
    out.speed = eng::Length(relativeVelocity);
    // Leaves before the division by speed below. Type, alignment and direction are already set,
    // while energy and threshold stay 0 and cuts stays false.
    if (out.speed < k_MinContactSpeed) return out;

    // The flesh feels the blade alone: no arm behind it and no grip strength.
    out.incidence = -eng::Dot(outwardNormal, relativeVelocity / out.speed);
    const eng::Vec2 ramp = cfg.SpeedMinFull(out.type);
    const float mass = std::min(cfg.maxEffectiveMass, effectiveMass);
    // The factors multiply, so one at zero cancels the whole energy. With 1 kg at 10 m/s there are
    // 50 J; a full speed ramp, 0.5 for incidence and 0.8 for alignment leave 20 J.
    out.effectiveEnergy = Geometry::Smooth01(ramp.x, ramp.y, out.speed) *
                          Geometry::Smooth01(cfg.minIncidence, cfg.fullIncidence, out.incidence) * out.alignment *
                          0.5f * mass * out.speed * out.speed;
    out.threshold = Threshold(region, out.type);
    // Energy that only equals the threshold does not cut, and a flat blow never does, however
    // strong.
    out.cuts = out.effectiveEnergy > out.threshold && out.type != ImpactType::Flat;
    return out;
}

float FleshModel::ResistanceN(const RegionProfile& region, ImpactType type, float depthM, float scale,
                              float stiffening) {
    // The 1 cm floor keeps the division finite for a region without depth.
    const float maxDepthM = std::max(region.maxDepthCm / k_CmPerM, 0.01f);
    // Past the deepest wound the resistance stops growing. At 20 J per cm, scale 1 and stiffening
    // 3, half the maximum depth gives 2000 * (1 + 2 * 0.5) = 4000 N.
    const float u = std::clamp(depthM / maxDepthM, 0.0f, 1.0f);
    // J per cm times 100 is J per m, that is newtons.
    return std::max(ResistancePerCm(region, type), 1.0f) * k_CmPerM * scale *
           (1.0f + (std::max(stiffening, 1.0f) - 1.0f) * u);
}

float FleshModel::StopDepth(const RegionProfile& region, ImpactType type, float energy, float scale, float stiffening) {
    // Breaking the surface is paid first; energy at or below the threshold gives depth 0.
    float left = std::max(energy - Threshold(region, type), 0.0f);
    const float maxDepthM = region.maxDepthCm / k_CmPerM;
    if (left <= 0.0f) return 0.0f;
    if (maxDepthM <= 0.0f) return maxDepthM;
    // Millimetre steps counted by an integer, so that the depth never stalls in float rounding.
    for (int step = 0;; ++step) {
        const float start = static_cast<float>(step) * k_StopStepM;
        // Each step is charged the resistance at its start. With 20 J left and a constant 2000 N,
        // a millimetre costs 2 J and the blade stops after ten steps, at 1 cm.
        left -= ResistanceN(region, type, start, scale, stiffening) * k_StopStepM;
        const float reached = static_cast<float>(step + 1) * k_StopStepM;
        if (left <= 0.0f) return std::min(reached, maxDepthM);
        // This bound also ends the loop when a scale of 0 makes the flesh cost nothing.
        if (reached >= maxDepthM) return maxDepthM;
    }
}

}  // namespace qm
