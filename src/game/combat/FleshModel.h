#pragma once
// The flesh as held blades feel it: the same impact classification and energy rule as the damage
// model, the resisting force of a region's flesh along a cut or a stab, and how deep an energy
// carries a blade before that flesh stops it.

#include "engine/math/Vector.h"
#include "game/config/AnatomyConfig.h"
#include "game/config/CombatConfig.h"
#include "game/config/WeaponProfile.h"
#include "game/core/Enums.h"

namespace qm {

struct BladeImpact {
    ImpactType type = ImpactType::Slash;
    float alignment = 0.0f;
    eng::Vec3 penetrationDir;
    float speed = 0.0f;  // m/s
    float incidence = 0.0f;
    float effectiveEnergy = 0.0f;  // J
    float threshold = 0.0f;        // J the region's flesh takes before it is cut
    bool cuts = false;
};

class FleshModel {
public:
    static BladeImpact Evaluate(eng::Vec3 relativeVelocity, eng::Vec3 outwardNormal, eng::Vec3 bladeAxis,
                                eng::Vec3 edgeDir, float bladeFraction, float effectiveMass,
                                const RegionProfile& region, const CombatConfig& cfg, const WeaponProfile& weapon);
    static BladeImpact Evaluate(eng::Vec3 relativeVelocity, eng::Vec3 outwardNormal, eng::Vec3 bladeAxis,
                                eng::Vec3 edgeDir, float bladeFraction, float effectiveMass,
                                const RegionProfile& region, const CombatConfig& cfg);

    // N; the flesh stiffens linearly with depth, by up to `stiffening` times at the region's
    // deepest wound.
    static float ResistanceN(const RegionProfile& region, ImpactType type, float depthM, float scale, float stiffening);
    // m a blade with this energy reaches before the flesh stops it, at most the region's deepest.
    static float StopDepth(const RegionProfile& region, ImpactType type, float energy, float scale, float stiffening);
};

}  // namespace qm
