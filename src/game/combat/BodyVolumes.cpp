/*
 * Places an anatomy's hit and organ volumes on a posed skeleton, drops or shortens those on
 * severed limbs, and bounds what remains with one sphere. Every build goes through BuildRegions,
 * which keeps a copy of the skeleton so that work put off can still be done from the same pose.
 * Organs are posed by the full builds at once and otherwise on request; after BuildHitBounds an
 * uncut body holds only region centres and bounding radii until FinishRegion completes a shape.
 * VolumeRotations holds what does not depend on the pose, worked out once per anatomy and matched
 * to its volumes by index.
 */
#include "game/combat/BodyVolumes.h"

#include <algorithm>
#include <cassert>
#include <limits>

#include "engine/math/Rotation.h"
#include "game/body/pose/Skeleton.h"
#include "game/config/AnatomyConfig.h"
#include "game/config/AvatarConfig.h"
#include "game/core/DismemberState.h"

namespace qm {

namespace {
// m; a stump capsule shorter than this is no longer worth striking.
constexpr float k_MinStumpHalfSegment = 0.005f;
// A cut's position along its bone travels as a byte of 1..250.
constexpr float k_CutPositionScale = 250.0f;

// What WorldShape::FromDef works out for a posed shape, with the kind and sizes copied from the
// same shape made once at the origin.
void PoseSized(const WorldShape& sized, const ShapeDef& def, const BonePose& bone, const eng::Quat& local,
               WorldShape& out) {
    out = sized;
    out.center = bone.position + bone.rotation * def.center;
    out.rotation = bone.rotation * local;
    // Comes last, as the segment copied from `sized` belongs to the shape at the origin, not to
    // the centre and rotation just set.
    out.UpdateSegment();
}
}  // namespace

// Each entry is made with an identity bone at the origin, so its kind, sizes and bounding radius
// can be copied for any pose while centre and rotation are replaced. The arrays run parallel to
// the anatomy's volumes, so one made from another anatomy would give wrong shapes.
VolumeRotations::VolumeRotations(const AnatomyConfig& anatomy) {
    regions.reserve(anatomy.volumes.size());
    regionInverses.reserve(anatomy.volumes.size());
    regionShapes.reserve(anatomy.volumes.size());
    organs.reserve(anatomy.organVolumes.size());
    organShapes.reserve(anatomy.organVolumes.size());
    for (const auto& def : anatomy.volumes) {
        regions.push_back(eng::Euler(def.shape.euler));
        regionInverses.push_back(eng::Inverse(regions.back()));
        regionShapes.push_back(WorldShape::FromDef(def.shape, eng::k_Zero3, eng::Quat::Identity(), regions.back()));
    }
    for (const auto& def : anatomy.organVolumes) {
        organs.push_back(eng::Euler(def.shape.euler));
        organShapes.push_back(WorldShape::FromDef(def.shape, eng::k_Zero3, eng::Quat::Identity(), organs.back()));
    }
}

// The arrays get their lengths here and the builds never resize them: a build with a longer
// anatomy covers only as many volumes as fit.
BodyVolumes::BodyVolumes(const AnatomyConfig& anatomy)
    : regions(anatomy.volumes.size()),
      organs(anatomy.organVolumes.size()),
      regionActive(anatomy.volumes.size(), 1),
      organActive(anatomy.organVolumes.size(), 1),
      regionPosed(anatomy.volumes.size(), 1) {}

void BodyVolumes::Build(const Skeleton& skeleton, const AnatomyConfig& anatomy) {
    BuildImpl(skeleton, anatomy, nullptr, nullptr);
}

void BodyVolumes::Build(const Skeleton& skeleton, const AnatomyConfig& anatomy, const DismemberState& dismember,
                        const AvatarConfig* avatar) {
    BuildImpl(skeleton, anatomy, &dismember, avatar);
}

// Leaves the organs unposed, though their active flags are brought up to date; PoseOrgans must run
// before CopyOrgansTo.
void BodyVolumes::BuildHitVolumes(const Skeleton& skeleton, const AnatomyConfig& anatomy,
                                  const DismemberState& dismember, const AvatarConfig* avatar) {
    BuildRegions(skeleton, anatomy, nullptr, &dismember, avatar);
}

void BodyVolumes::BuildHitVolumes(const Skeleton& skeleton, const AnatomyConfig& anatomy,
                                  const VolumeRotations& rotations, const DismemberState& dismember,
                                  const AvatarConfig* avatar) {
    BuildRegions(skeleton, anatomy, &rotations, &dismember, avatar);
}

void BodyVolumes::BuildHitBounds(const Skeleton& skeleton, const AnatomyConfig& anatomy,
                                 const VolumeRotations& rotations, const DismemberState& dismember,
                                 const AvatarConfig* avatar) {
    // A stump's capsule is cut short from its posed ends, so a body with cuts is posed whole.
    BuildRegions(skeleton, anatomy, &rotations, &dismember, avatar, !dismember.Any());
}

void BodyVolumes::PoseRegions(const AnatomyConfig& anatomy, const VolumeRotations& rotations) {
    for (size_t i = 0; i < regionPosed.size(); ++i) PoseRegion(i, anatomy, rotations);
}

// Takes the place of the whole shape with full-size values, so it would undo a stump's shortening.
// That cannot arise after BuildHitBounds, which leaves shapes unfinished only on a body without
// cuts.
void BodyVolumes::FinishRegion(size_t index, const AnatomyConfig& anatomy, const VolumeRotations& rotations) {
    // The centre was placed by the build; the rest is what PoseSized adds to it.
    WorldShape& shape = regions[index];
    // Saved first because the next assignment overwrites the whole shape, centre included.
    const eng::Vec3 center = shape.center;
    shape = rotations.regionShapes[index];
    shape.center = center;
    shape.rotation = m_Skeleton[anatomy.volumes[index].bone].rotation * rotations.regions[index];
    shape.UpdateSegment();
    regionPosed[index] = 1;
}

void BodyVolumes::BuildImpl(const Skeleton& skeleton, const AnatomyConfig& anatomy, const DismemberState* dismember,
                            const AvatarConfig* avatar) {
    BuildRegions(skeleton, anatomy, nullptr, dismember, avatar);
    PoseOrgans(anatomy);
}

void BodyVolumes::BuildRegions(const Skeleton& skeleton, const AnatomyConfig& anatomy, const VolumeRotations* rotations,
                               const DismemberState* dismember, const AvatarConfig* avatar, bool centresOnly) {
    // FinishRegion and PoseOrgans read this copy later, when the caller's skeleton may have moved
    // on.
    m_Skeleton.CopyFrom(skeleton);
    m_OrgansPosed = false;
    const bool anyCut = dismember != nullptr && dismember->Any();
    constexpr float k_Big = std::numeric_limits<float>::max();
    eng::Vec3 lo(k_Big);
    eng::Vec3 hi(-k_Big);

    const size_t volumeCount = std::min(regions.size(), anatomy.volumes.size());
    // Rotations too short for the volumes are ignored, and each shape is then worked out in full
    // from its definition.
    const bool given = rotations != nullptr && rotations->regions.size() >= volumeCount &&
                       rotations->regionShapes.size() >= volumeCount;
    const bool lazy = centresOnly && given && !anyCut;
    for (size_t i = 0; i < volumeCount; ++i) {
        const auto& def = anatomy.volumes[i];
        const BonePose& bone = skeleton[def.bone];
        WorldShape& shape = regions[i];
        regionPosed[i] = lazy ? 0 : 1;
        if (lazy) {
            // The same centre and bounding radius as the whole volume has once posed.
            shape.center = bone.position + bone.rotation * def.shape.center;
            shape.boundRadius = rotations->regionShapes[i].boundRadius;
        } else if (given) {
            PoseSized(rotations->regionShapes[i], def.shape, bone, rotations->regions[i], shape);
        } else {
            shape = WorldShape::FromDef(def.shape, bone.position, bone.rotation);
        }
        bool active = true;
        LimbCut cut;
        // A removed bone is tested before a cut one: its volume goes entirely, whatever cut is
        // recorded.
        if (anyCut && dismember->IsBoneRemoved(def.bone)) {
            active = false;
        } else if (anyCut && dismember->TryGetCut(def.bone, cut)) {
            // Only a capsule can be shortened, and the cut's place needs the avatar's bone length;
            // without either, the volume is dropped whole.
            if (shape.kind != ShapeKind::Capsule || avatar == nullptr) {
                active = false;
            } else {
                // The cut lies along the bone's own y axis from its root: on a 0.30 m bone, t =
                // 125 gives 0.30 * 125 / 250 = 0.15 m.
                const float along = avatar->BoneLength(def.bone) * static_cast<float>(cut.t) / k_CutPositionScale;
                shape.TruncateCapsule(bone.position + bone.rotation * eng::Vec3(0.0f, along, 0.0f));
                active = shape.halfSegment > k_MinStumpHalfSegment;
            }
        }
        regionActive[i] = active ? 1 : 0;
        // Inactive volumes stay out of the box, so the bound shrinks with the body as limbs are
        // lost.
        if (active) {
            const eng::Vec3 r(shape.boundRadius);
            lo = glm::min(lo, shape.center - r);
            hi = glm::max(hi, shape.center + r);
        }
    }

    const size_t organCount = std::min(organs.size(), anatomy.organVolumes.size());
    for (size_t i = 0; i < organCount; ++i) {
        // An organ goes only with a removed bone; one in a bone that is merely cut stays active.
        organActive[i] = anyCut && dismember->IsBoneRemoved(anatomy.organVolumes[i].bone) ? 0 : 1;
    }

    // With no active volume the box still has its starting corners, lo above hi, and their
    // difference would overflow. The bound becomes a point at the pelvis with radius 0.
    if (lo.x > hi.x) {
        lo = skeleton[Bone::Pelvis].position;
        hi = lo;
    }
    boundCenter = (lo + hi) * 0.5f;
    // Half the box's diagonal, so the sphere holds the whole box and with it every active volume's
    // bounding sphere. A box of 0.6 by 1.8 by 0.4 m gives about 0.97 m.
    boundRadius = eng::Length(hi - lo) * 0.5f;
}

void BodyVolumes::PoseOrgans(const AnatomyConfig& anatomy) { PoseOrganShapes(anatomy, nullptr); }

void BodyVolumes::PoseOrgans(const AnatomyConfig& anatomy, const VolumeRotations& rotations) {
    PoseOrganShapes(anatomy, &rotations);
}

void BodyVolumes::PoseOrganShapes(const AnatomyConfig& anatomy, const VolumeRotations* rotations) {
    // Organs are posed at most once per build; a further call does nothing, even with other
    // rotations, until BuildRegions clears the flag.
    if (m_OrgansPosed) return;
    const size_t organCount = std::min(organs.size(), anatomy.organVolumes.size());
    const bool given =
        rotations != nullptr && rotations->organs.size() >= organCount && rotations->organShapes.size() >= organCount;
    for (size_t i = 0; i < organCount; ++i) {
        const auto& def = anatomy.organVolumes[i];
        const BonePose& bone = m_Skeleton[def.bone];
        if (given) {
            PoseSized(rotations->organShapes[i], def.shape, bone, rotations->organs[i], organs[i]);
        } else {
            organs[i] = WorldShape::FromDef(def.shape, bone.position, bone.rotation);
        }
    }
    m_OrgansPosed = true;
}

// `dst` must already hold at least as many shapes as there are organs, since the copy writes over
// elements and does not grow the vector. Organs on removed bones are copied too, so organActive
// has to be consulted separately.
void BodyVolumes::CopyOrgansTo(std::vector<WorldShape>& dst) const {
    assert(m_OrgansPosed);
    std::copy(organs.begin(), organs.end(), dst.begin());
}

}  // namespace qm
