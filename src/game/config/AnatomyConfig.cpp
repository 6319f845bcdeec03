/*
 * Looks up wound profiles by linear search, picks a region's damage factor by impact type, and
 * builds volume table entries from their parts.
 */
#include "game/config/AnatomyConfig.h"

#include <utility>

namespace qm {

namespace {

// Lookups return references, so their empty results need objects that outlive the call.
const RegionProfile k_NoRegion{};
const OrganProfile k_NoOrgan{};

}  // namespace

float RegionProfile::Multiplier(ImpactType type) const {
    switch (type) {
        case ImpactType::Thrust:
            return thrustMultiplier;
        case ImpactType::Flat:
            return flatMultiplier;
        default:
            return slashMultiplier;
    }
}

const RegionProfile& AnatomyConfig::Region(RegionType region) const {
    // The result points into the vector, so changing the table can leave it dangling.
    for (const RegionProfile& profile : regions) {
        if (profile.region == region) return profile;
    }
    return regions.empty() ? k_NoRegion : regions.front();
}

const OrganProfile& AnatomyConfig::Organ(OrganType organ) const {
    for (const OrganProfile& profile : organs) {
        if (profile.organ == organ) return profile;
    }
    // Unlike Region, a missing organ does not borrow the first entry's values.
    return k_NoOrgan;
}

HitVolumeDef AnatomyConfig::Vol(std::string name, Bone bone, RegionType region, float scale, const ShapeDef& shape) {
    return HitVolumeDef{std::move(name), bone, region, scale, shape};
}

OrganVolumeDef AnatomyConfig::Org(std::string name, Bone bone, OrganType organ, const ShapeDef& shape) {
    return OrganVolumeDef{std::move(name), bone, organ, shape};
}

}  // namespace qm
