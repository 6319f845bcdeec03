/*
 * Builds the interior of a body type, one mesh per game bone, in that bone's own space with y
 * along the bone and z to the front. BuildMeshes gives every bone a buffer, lets Skeleton and then
 * Organs add shapes to them, and turns each into a mesh. Sizes come from the measured fit, less a
 * margin for the skin, and many have a floor so that a thin body still gets usable shapes. Both
 * passes take the braincase from Cranium, which keeps the brain centred in the skull.
 */
#include "game/body/anatomy/AnatomyMeshes.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/math/Scalar.h"
#include "engine/render/Mesh.h"
#include "game/body/tissue/Tissue.h"
#include "game/core/BodyTables.h"
#include "game/server/rulings/CombatNames.h"

namespace qm {

namespace {

constexpr int k_LongBonePoints = 11;
constexpr int k_LongBoneSides = 8;
constexpr float k_LimbFallbackRadius = 0.05f;  // m: a limb without measured slices
constexpr float k_OrganShrink = 0.88f;         // organs sit a little inside their hit volumes
constexpr float k_VesselInset = 0.007f;        // m of flesh kept between a limb's vessels and its skin
constexpr float k_TracheaMaxFront = 0.014f;    // m: the windpipe stays behind the neck's front skin

// Smoothstep: 0 up to x = 0, 1 from x = 1, with level ends, so 0.25 gives about 0.16.
float Smooth(float x) {
    x = eng::Clamp01(x);
    return x * x * (3.0f - 2.0f * x);
}

AnatomyBuf::Texture Cell(TissueCell cell) {
    return [cell](float u, float v) { return Tissue::UVMirrored(cell, 2.0f * u, v); };
}
// Here the second coordinate is a length in metres, not a share, so 14 texture units per metre
// make one unit about 7 cm whatever the tube's length.
AnatomyBuf::Texture CellTube(TissueCell cell) {
    return [cell](float u, float along) { return Tissue::UVMirrored(cell, 2.0f * u, 14.0f * along); };
}
const AnatomyBuf::Texture s_BoneUV = [](float u, float along) { return AnatomyMeshes::BoneUV(u, along); };
const AnatomyBuf::Texture s_GutUV = [](float u, float along) { return AnatomyMeshes::GutUV(u, along); };

AnatomyBuf::Radius Fixed(float r) {
    return [r](int) { return r; };
}

AnatomyBuf& Of(AnatomyMeshes::Bufs& bufs, Bone b) { return bufs[static_cast<size_t>(b)]; }

// One bone shaft, used for the left and right limb alike. The offset is x and z from the middle of
// the limb and is not mirrored; the two scales widen the shaft at its start and its far end.
// Forearm and shin have two rows each, as they hold two bones side by side.
struct LongBoneRow {
    Bone left;
    Bone right;
    float AvatarConfig::*length;
    float radius;
    eng::Vec2 offset;
    float headScale;
    float footScale;
};

// The same radii and offsets as the bone stubs of a stump.
const LongBoneRow s_LongBones[] = {
    {Bone::UpperArmL, Bone::UpperArmR, &AvatarConfig::upperArmLength, 0.0115f, {0.0f, -0.004f}, 1.75f, 1.6f},
    {Bone::ForearmL, Bone::ForearmR, &AvatarConfig::forearmLength, 0.0075f, {0.002f, 0.011f}, 1.3f, 1.8f},
    {Bone::ForearmL, Bone::ForearmR, &AvatarConfig::forearmLength, 0.0068f, {-0.002f, -0.011f}, 1.9f, 1.2f},
    {Bone::ThighL, Bone::ThighR, &AvatarConfig::thighLength, 0.0135f, {0.0f, -0.006f}, 1.9f, 2.1f},
    {Bone::ShinL, Bone::ShinR, &AvatarConfig::shinLength, 0.0125f, {0.0f, 0.012f}, 2.0f, 1.4f},
    {Bone::ShinL, Bone::ShinR, &AvatarConfig::shinLength, 0.0055f, {0.022f, -0.006f}, 1.5f, 1.6f},
};

}  // namespace

// A bone whose buffer stays empty gets a null mesh, which Anatomy takes to mean that there is no
// piece to hang.
AnatomyMeshes::Meshes AnatomyMeshes::BuildMeshes(const AvatarConfig& av, const AnatomyConfig& an, const TrunkFit& fit) {
    Bufs bufs;
    Skeleton(bufs, av, fit);
    Organs(bufs, av, an, fit);
    Meshes meshes;
    for (int i = 0; i < k_BoneCount; ++i)
        meshes[static_cast<size_t>(i)] =
            bufs[static_cast<size_t>(i)].ToMesh("Inside_" + std::string(CombatNames::Of(static_cast<Bone>(i))));
    return meshes;
}

void AnatomyMeshes::LongBone(AnatomyBuf& b, const TrunkFit& fit, Bone bone, float length, float radius,
                             eng::Vec2 offset, float headScale, float footScale) {
    std::vector<eng::Vec3> path;
    std::vector<float> radii;
    for (int i = 0; i < k_LongBonePoints; ++i) {
        const float f = static_cast<float>(i) / static_cast<float>(k_LongBonePoints - 1);
        // The start flare fades out over the first 16% of the length and the end flare over the
        // last 14%, so they never overlap and the larger one is the one in force. For the upper
        // arm the radius goes from 1.75 * 0.0115 = 0.020 at the start to 0.0115 in the middle.
        const float sh = eng::Lerp(headScale, 1.0f, Smooth(f / 0.16f));
        const float sf = eng::Lerp(footScale, 1.0f, Smooth((1.0f - f) / 0.14f));
        // The slice holds the limb's centre in x and y and its radius in z. Radius less Cover is
        // the room for bone, at least 4 mm.
        const eng::Vec3 c = fit.Limb(bone, f, k_LimbFallbackRadius);
        const float room = std::max(c.z - Cover, 0.004f);
        const float r = std::min(std::max(sh, sf) * radius, room);
        const float slack = std::max(room - r, 0.0f);
        eng::Vec2 off = offset;
        const float len = std::sqrt(off.x * off.x + off.y * off.y);
        // Shortens the offset until the shaft fits in the room. With 0.020 of room and a shaft of
        // 0.0055, the slack is 0.0145; the thin shin bone's offset is 0.0228 long, so it is scaled
        // by about 0.64.
        if (len > slack) off *= len > 0.0f ? slack / len : 0.0f;
        // Runs from 1.5% to 98.5% of the length, which leaves a gap at each joint: a bone of 0.3 m
        // goes from 0.0045 to 0.2955.
        path.emplace_back(c.x + off.x, (0.97f * f + 0.015f) * length, c.y + off.y);
        radii.push_back(r);
    }
    b.Tube(
        SubBone, path, [&radii](int i) { return radii[static_cast<size_t>(i)]; }, k_LongBoneSides, s_BoneUV);
}

// Lays `count` equal vertebrae between the two points, each a short waisted tube with a flattened
// spur behind it. No vertebrae means nothing to do, and returning early also avoids dividing by
// zero.
void AnatomyMeshes::Spine(AnatomyBuf& b, eng::Vec3 from, eng::Vec3 to, int count, float radius) {
    if (count < 1) return;
    const eng::Vec3 dir = eng::Normalized(to - from);
    const float seg = eng::Length(to - from) / static_cast<float>(count);
    const eng::Vec3 back(0.0f, 0.0f, -1.0f);
    const float r = radius;
    for (int i = 0; i < count; ++i) {
        const eng::Vec3 m = from + dir * (seg * (static_cast<float>(i) + 0.5f));
        // The body covers 72% of its spacing and the bulging end caps close the rest. In the
        // pelvis the spacing is 0.04, which leaves a gap of 0.0112, and two caps of 0.35 * 0.021
        // add 0.0147, so neighbours meet.
        const eng::Vec3 body[] = {m - dir * (0.36f * seg), m, m + dir * (0.36f * seg)};
        const float bodyR[] = {r, 0.9f * r, r};
        b.Tube(
            SubBone, body, [&bodyR](int k) { return bodyR[k]; }, 8, s_BoneUV, 1.0f);
        // Starts inside the body, so no gap shows, and leans back towards `from`, which is
        // downwards for callers that pass the lower end first.
        const eng::Vec3 process[] = {m + back * (0.8f * r), m + back * (1.6f * r) - dir * (0.3f * seg)};
        const float processR[] = {0.42f * r, 0.26f * r};
        b.Tube(
            SubBone, process, [&processR](int k) { return processR[k]; }, 5, s_BoneUV, 0.6f);
    }
}

// Gives the braincase ellipsoid, its top 11 mm below the top of the head. With headTop 0.12 the
// half-height is 0.0672 and the centre lies at 0.0418. Front and back are both positive distances,
// so half their difference is the centre and half their sum the half-depth.
void AnatomyMeshes::Cranium(const TrunkFit& fit, eng::Vec3& centre, eng::Vec3& radii) {
    const float ry = std::clamp(0.56f * fit.headTop, 0.045f, 0.068f);
    centre = eng::Vec3(0.0f, fit.headTop - 0.011f - ry, (fit.headFront - fit.headBack) / 2.0f);
    radii = eng::Vec3(std::max(fit.headHalfWidth - 0.011f, 0.045f), ry,
                      std::max((fit.headFront + fit.headBack) / 2.0f - 0.011f, 0.055f));
}

void AnatomyMeshes::Skeleton(Bufs& bufs, const AvatarConfig& av, const TrunkFit& fit) {
    // Half-widths and depths left for bone once the flesh is taken off; the floors keep narrow
    // bodies from folding the ribs or pelvis in on themselves.
    const float hw = std::max(fit.chestHalfWidth - 0.02f, 0.09f);
    const float cf = std::max(fit.chestFront - 0.018f, 0.05f);
    const float d = fit.bellyBack - 0.052f;
    const float bw = std::max(fit.bellyHalfWidth - 0.03f, 0.08f);
    const eng::Quat none = eng::Quat::Identity();

    for (const LongBoneRow& row : s_LongBones) {
        for (const Bone bone : {row.left, row.right})
            LongBone(Of(bufs, bone), fit, bone, av.*row.length, row.radius, row.offset, row.headScale, row.footScale);
    }

    const float chestBack = fit.chestBack - 0.05f;
    // The column is split over three bones, each part in its own bone's space, and the neck part
    // grows with the neck length.
    Spine(Of(bufs, Bone::Pelvis), {0.0f, -0.03f, -d}, {0.0f, 0.21f, -d}, 6, 0.021f);
    Spine(Of(bufs, Bone::Chest), {0.0f, -0.12f, -chestBack}, {0.0f, 0.2f, -chestBack}, 10, 0.019f);
    Spine(Of(bufs, Bone::Neck), {0.0f, -0.01f, -0.022f}, {0.0f, av.neckLength + 0.02f, -0.022f}, 5, 0.014f);

    AnatomyBuf& pelvis = Of(bufs, Bone::Pelvis);
    for (const float s : {-1.0f, 1.0f}) {
        pelvis.Blob(SubBone, {0.78f * bw * s, 0.015f, -0.02f}, {0.016f, 0.07f, 0.062f},
                    eng::Euler(0.0f, -24.0f * s, -16.0f * s), s_BoneUV, 0.25f, 3, 7, 10);
        // Both sides end at the same point on the midline, which joins the two bars in front.
        const eng::Vec3 bar[] = {{0.72f * bw * s, -0.045f, 0.01f},
                                 {0.42f * bw * s, -0.075f, 0.45f * fit.bellyFront},
                                 {0.0f, -0.08f, 0.55f * fit.bellyFront}};
        pelvis.Tube(SubBone, bar, Fixed(0.011f), 6, s_BoneUV);
    }
    pelvis.Blob(SubBone, {0.0f, -0.005f, 0.005f - d}, {0.045f, 0.055f, 0.018f}, eng::Euler(-14.0f, 0.0f, 0.0f),
                s_BoneUV, 0.2f, 5, 7, 10);

    AnatomyBuf& chest = Of(bufs, Bone::Chest);
    const float ribBack = std::max(fit.chestBack - 0.02f, 0.05f);
    for (int i = 0; i < 10; ++i) {
        const float u = static_cast<float>(i) / 9.0f;
        const float y = -0.1f + 0.265f * u;
        // Angles run from 0 at the spine to pi at the breastbone. Every rib starts at 0.2; the
        // lowest two pairs end near 112 degrees, at the flank, and the others near 167, almost at
        // the front.
        const float span = i < 2 ? 1.7477875f : 2.7216811f;
        // Narrows the cage at both ends: 0.9 at the lowest rib, full width from a third of the way
        // up, then down to 0.58 at the top.
        const float k =
            (1.0f - 0.42f * std::pow(eng::Clamp01((u - 0.55f) / 0.45f), 1.6f)) * (0.9f + 0.1f * Smooth(3.0f * u));
        for (const float s : {-1.0f, 1.0f}) {
            std::vector<eng::Vec3> rib;
            for (int j = 0; j < 11; ++j) {
                const float a = 0.2f + span * static_cast<float>(j) / 10.0f;
                // Back and front halves have their own depth. The change comes where the cosine,
                // and so z, is zero, so the rib has no step there. The y term lets the rib drop by
                // up to about 3 cm on its way forward.
                const float depth = std::cos(a) > 0.0f ? ribBack : cf;
                rib.emplace_back(k * hw * s * std::sin(a), y - 0.035f * a / eng::k_Pi, -std::cos(a) * k * depth);
            }
            chest.Tube(SubBone, rib, Fixed(0.0058f), 6, s_BoneUV, 0.6f);
        }
    }
    const float l = 0.95f * cf;
    // The upper chest is taken no deeper than the lower. The breastbone sits midway between the
    // two depths and tilts with their difference: 0.095 below and 0.07 above give about 11
    // degrees.
    const float fh = std::max(std::min(fit.chestFrontHigh, fit.chestFront) - 0.02f, 0.04f);
    chest.Blob(SubBone, {0.0f, 0.05f, (l + fh) / 2.0f - 0.004f}, {0.019f, 0.075f, 0.007f},
               eng::Euler(-std::atan2(l - fh, 0.13f) * eng::k_RadToDeg, 0.0f, 0.0f), s_BoneUV, 0.1f, 7, 7, 8);
    for (const float s : {-1.0f, 1.0f}) {
        const eng::Vec3 collar[] = {
            {0.02f * s, 0.15f, 0.9f * fh}, {0.5f * hw * s, 0.16f, 0.7f * fh}, {(hw - 0.005f) * s, 0.155f, 0.0f}};
        chest.Tube(SubBone, collar, Fixed(0.007f), 6, s_BoneUV);
    }

    AnatomyBuf& head = Of(bufs, Bone::Head);
    eng::Vec3 centre;
    eng::Vec3 radii;
    Cranium(fit, centre, radii);
    // With a measured skull the shell is the outside, and the ellipsoid shrinks by 2 cm on every
    // axis to lie within it; without one the ellipsoid itself serves as the skull.
    if (fit.HasSkull()) {
        head.Raw(SubBone, fit.skullPos, fit.skullNrm, fit.skullTris, s_BoneUV);
        radii -= eng::Vec3(0.02f);
    }
    head.Blob(SubBone, centre, radii, none, s_BoneUV, 0.05f, 11, 10, 14);
    // The two face blobs are held behind both the face and the front of the head, and no wider
    // than the face allows.
    const float ff = std::max(std::min(fit.faceFront - 0.045f, fit.headFront - 0.03f), 0.04f);
    const float e = std::max(fit.faceHalfWidth - 0.03f, 0.02f);
    head.Blob(SubBone, {0.0f, -0.016f, ff - 0.03f}, {std::min(0.04f, e), 0.03f, 0.028f}, none, s_BoneUV, 0.06f, 12, 7,
              10);
    head.Blob(SubBone, {0.0f, -0.062f, ff - 0.045f}, {std::min(e - 0.004f, 0.034f), 0.016f, 0.036f},
              eng::Euler(10.0f, 0.0f, 0.0f), s_BoneUV, 0.06f, 13, 7, 10);
}

void AnatomyMeshes::Organs(Bufs& bufs, const AvatarConfig& av, const AnatomyConfig& an, const TrunkFit& fit) {
    // Organ volumes are narrowed to a slim trunk but never widened, and their height stays: a
    // bellyHalfWidth of 0.146 gives 0.116 / 0.145 = 0.8 across. Bones other than pelvis and chest
    // keep their volumes unscaled.
    auto scaleOf = [&](Bone bone) {
        if (bone == Bone::Pelvis)
            return eng::Vec3(std::min((fit.bellyHalfWidth - 0.03f) / 0.145f, 1.0f), 1.0f,
                             std::min((fit.bellyFront - 0.025f) / 0.09f, 1.0f));
        if (bone == Bone::Chest)
            return eng::Vec3(std::min((fit.chestHalfWidth - 0.034f) / 0.15f, 1.0f), 1.0f,
                             std::min((fit.chestFront - 0.03f) / 0.085f, 1.0f));
        return eng::Vec3(1.0f);
    };
    eng::Vec3 craniumCentre;
    eng::Vec3 craniumRadii;
    Cranium(fit, craniumCentre, craniumRadii);
    for (size_t i = 0; i < an.organVolumes.size(); ++i) {
        const OrganVolumeDef& def = an.organVolumes[i];
        // Spine volumes are skipped because Skeleton has already built the vertebrae.
        if (static_cast<int>(def.bone) >= k_BoneCount || def.organ == OrganType::Spine) continue;
        AnatomyBuf& b = Of(bufs, def.bone);
        const ShapeDef& shape = def.shape;
        eng::Vec3 sizes;
        // Brings every shape to half-extents: a sphere's x is its radius, a capsule's y its whole
        // height, and a box has full edges.
        switch (shape.kind) {
            case ShapeKind::Sphere:
                sizes = eng::Vec3(shape.size.x);
                break;
            case ShapeKind::Capsule:
                sizes = eng::Vec3(shape.size.x, shape.size.y / 2.0f, shape.size.x);
                break;
            case ShapeKind::Box:
                sizes = shape.size / 2.0f;
                break;
        }
        const eng::Vec3 scale = scaleOf(def.bone);
        eng::Vec3 centre = shape.center * scale;
        if (def.organ == OrganType::Trachea) centre.z = std::min(centre.z, k_TracheaMaxFront);
        const eng::Vec3 radii = sizes * scale * k_OrganShrink;
        const eng::Quat rot = eng::Euler(shape.euler);
        // The place in the list is the seed, so two organs of one kind differ, yet a rebuild gives
        // the same lumps.
        const int seed = static_cast<int>(i) + 1;
        auto blob = [&](eng::Vec3 c, eng::Vec3 r, const eng::Quat& q, TissueCell cell, float lump) {
            b.Blob(SubTissue, c, r, q, Cell(cell), lump, seed, 9, 12);
        };
        switch (def.organ) {
            case OrganType::Brain: {
                // Taken from the braincase instead of the organ volume. It must shrink more than
                // Skeleton's ellipsoid does: 0.027 against 0.02 with a measured skull, 0.009
                // against none without.
                const float shrink = fit.HasSkull() ? 0.027f : 0.009f;
                blob({0.0f, craniumCentre.y, craniumCentre.z}, craniumRadii - eng::Vec3(shrink), eng::Quat::Identity(),
                     TissueCell::Brain, 0.12f);
                break;
            }
            case OrganType::Heart:
                blob(centre, radii * eng::Vec3(0.86f, 1.05f, 0.82f), eng::Euler(0.0f, 0.0f, 24.0f), TissueCell::Heart,
                     0.22f);
                break;
            case OrganType::Lung:
                blob(centre, radii, rot, TissueCell::Lung, 0.12f);
                break;
            case OrganType::Liver:
                blob(centre, radii, rot, TissueCell::Liver, 0.22f);
                break;
            case OrganType::Stomach:
                blob(centre, radii, rot, TissueCell::Stomach, 0.22f);
                break;
            case OrganType::Kidney:
                blob(centre, radii, rot, TissueCell::Kidney, 0.22f);
                break;
            case OrganType::Spleen:
                blob(centre, radii, rot, TissueCell::Spleen, 0.22f);
                break;
            case OrganType::Intestines:
                Bowel(b, centre, radii);
                break;
            case OrganType::NeckArtery:
            case OrganType::Artery:
            case OrganType::Trachea:
            case OrganType::Vein:
            case OrganType::SmallArtery: {
                const float r = (def.organ == OrganType::Trachea ? 0.85f : 0.7f) * sizes.x;
                // Half the path's length, shortened so that the end caps stay inside the capsule.
                // For a windpipe volume of radius 0.01 and height 0.1, m is 0.047 and the cap adds
                // 0.35 * 0.0085, ending just under 0.05.
                const float m = sizes.y - 0.3f * sizes.x;
                std::vector<eng::Vec3> path;
                for (int j = 0; j < 5; ++j) {
                    eng::Vec3 p = centre + rot * eng::Vec3(0.0f, -m + 2.0f * m * static_cast<float>(j) / 4.0f, 0.0f);
                    if (Limbs::Of(def.bone) >= 0) {
                        // Kept inside the limb, clear of its skin.
                        const float len = std::max(av.BoneLength(def.bone), 0.05f);
                        // The point's height picks the slice, and the floor on the length keeps
                        // the division sound for a very short bone.
                        const eng::Vec3 c = fit.Limb(def.bone, p.y / len, k_LimbFallbackRadius);
                        const float reach = std::max(c.z - k_VesselInset - r, 0.0f);
                        eng::Vec2 xz(p.x, p.z);
                        const float l = std::sqrt(xz.x * xz.x + xz.y * xz.y);
                        // Pulls the point in towards the middle of the slice. With a limb radius
                        // of 0.04 and a vessel of 0.005 the reach is 0.028, so a point 0.035 out
                        // is scaled by 0.8.
                        if (l > reach) xz *= l > 0.0f ? reach / l : 0.0f;
                        p.x = xz.x + c.x;
                        p.z = xz.y + c.y;
                    }
                    path.push_back(p);
                }
                const TissueCell cell = def.organ == OrganType::Vein      ? TissueCell::Vein
                                        : def.organ == OrganType::Trachea ? TissueCell::Cartilage
                                                                          : TissueCell::Artery;
                b.Tube(SubTissue, path, Fixed(r), 7, CellTube(cell), def.organ == OrganType::Vein ? 0.75f : 1.0f);
                break;
            }
            default:
                blob(centre, radii, rot, TissueCell::MuscleTube, 0.22f);
                break;
        }
    }
}

// One tube folded into six rows of nine points, from the bottom up, within the given half-extents.
void AnatomyMeshes::Bowel(AnatomyBuf& b, eng::Vec3 centre, eng::Vec3 radii) {
    // Thin enough for the six rows to lie on each other: a half-height of 0.06 gives a radius of
    // 0.0095 and rows about 0.020 apart.
    const float r = std::min(radii.y / 6.0f * 0.95f, 0.013f);
    const float depth = radii.z - r;
    std::vector<eng::Vec3> path;
    for (int i = 0; i < 6; ++i) {
        const float fi = static_cast<float>(i);
        const float y = -(radii.y - r) + 2.0f * (radii.y - r) * eng::Clamp01(fi / 5.0f);
        const float yr = radii.y != 0.0f ? y / radii.y : 0.0f;
        const float g = radii.x * std::sqrt(std::max(1.0f - 0.6f * yr * yr, 0.15f)) - r;
        for (int j = 0; j < 9; ++j) {
            const float m = static_cast<float>(j) / 8.0f;
            // Odd rows run backwards, so each row starts on the side where the last one ended and
            // the tube turns instead of crossing over.
            const float mm = i % 2 == 0 ? m : 1.0f - m;
            // The depth is negative when the volume is thinner than the tube, so the limits use
            // its absolute value; clamp needs the lower one first.
            const float z = std::clamp(
                (0.3f * std::cos(2.1f * fi) + 0.3f * std::sin(1.3f * fi + 3.0f * eng::k_Pi * m) + 0.25f) * depth,
                -std::fabs(depth), std::fabs(depth));
            path.emplace_back(centre.x + 2.0f * g * mm - g, centre.y + y + 0.006f * std::sin(4.0f * eng::k_Pi * m + fi),
                              centre.z + z);
        }
    }
    // Swells and narrows from point to point, between 0.78 and 1.02 of the radius.
    b.Tube(
        SubGut, path, [r](int k) { return (0.9f + 0.12f * std::sin(1.7f * static_cast<float>(k))) * r; }, 7, s_GutUV,
        1.0f);
}

}  // namespace qm
