#pragma once
// What a stump shows in cross-section: the bone stubs of each bone and the arteries, veins, nerves,
// windpipe, gullet and spinal cord, placed as fractions of the stump's radius in the cut bone's own
// x/z plane. The right side and the trunk are authored; the left side is their mirror.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Vector.h"
#include "game/body/tissue/Tissue.h"
#include "game/core/Enums.h"

namespace qm {

enum class StumpPart : uint8_t { Artery = 0, Vein = 1, Nerve = 2, Windpipe = 3, Gullet = 4, SpinalCord = 5 };

struct StumpVessel {
    StumpPart part = StumpPart::Artery;
    float radius = 0.0f;     // share of the stump radius
    eng::Vec2 offset{0.0f};  // (x, z), shares of the stump radius

    StumpVessel() = default;
    StumpVessel(StumpPart part_, float radius_, float x, float z) : part(part_), radius(radius_), offset(x, z) {}
};

// One bone in a stump's cross-section, metres in the cut bone's x/z plane.
struct BoneSection {
    float radius = 0.0f;
    float x = 0.0f;
    float z = 0.0f;
};

// How a vessel stub of each part looks.
struct VesselShape {
    TissueCell cell = TissueCell::Nerve;
    float squash = 1.0f;  // the cross-section squashed across
    bool hollow = false;  // its end opens into a lumen
    float inner = 0.6f;   // inner radius as a share of its radius
};

struct StumpAnatomy {
    // The vessel table of a bone: the limb tables, their mirrors on the left, the neck, the trunk for
    // pelvis and chest, nothing for the head, hands and feet.
    static std::span<const StumpVessel> Of(Bone bone);
    static std::vector<StumpVessel> Mirror(std::span<const StumpVessel> table);
    // m: the bone's typical stump radius.
    static float NominalRadius(Bone bone);
    // Where the arterial stream of a stump leaves, in the bone's own space; zero without an artery.
    static eng::Vec3 MainArtery(Bone bone);
    static std::span<const BoneSection> BoneSections(Bone bone);
    static VesselShape ShapeOf(StumpPart part);
};

}  // namespace qm
