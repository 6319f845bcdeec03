/*
 * Measures a skinned body in its bind pose and fills a TrunkFit with trunk and head extents, a
 * reduced skull mesh and a row of circles along each limb. Vertices are assigned by dominant bone
 * and moved into that bone's rest space, so limits and results are relative to the bone.
 * MeasureFit starts from defaults and overwrites only what could be measured. The head's width
 * must be known before Skull runs, because it is used there to cut away the ears.
 */
#include "game/body/fit/BodyFit.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "engine/math/Scalar.h"

namespace qm {

using eng::Vec3;

namespace {

// Bind space to the bone's rest space; identity when the view has no matrix for it.
eng::Mat4 RestFrom(const SkinBodyView& body, Bone bone) {
    const auto index = static_cast<size_t>(bone);
    return index < body.bind.size() ? body.bind[index] : eng::Mat4(1.0f);
}

Vec3 ToRest(const eng::Mat4& m, Vec3 p) {
    const glm::vec4 r = m * glm::vec4(p.x, p.y, p.z, 1.0f);
    return {r.x, r.y, r.z};
}

// With w = 0 only the matrix's linear part acts, and the result is brought back to unit length in
// case that part scales.
Vec3 DirToRest(const eng::Mat4& m, Vec3 d) {
    const glm::vec4 r = m * glm::vec4(d.x, d.y, d.z, 0.0f);
    return eng::Normalized(Vec3(r.x, r.y, r.z));
}

float BoneLength(const SkinBodyView& body, Bone bone) {
    // Without a config, a default-constructed one supplies the length.
    return body.cfg ? body.cfg->BoneLength(bone) : AvatarConfig{}.BoneLength(bone);
}

// Calls visit(restPoint) for every vertex index of the chosen submeshes whose dominant bone is
// `bone`; a vertex is visited once per triangle corner, as often as the triangles use it.
template <class Visit>
void ForEachVertex(const SkinBodyView& body, Bone bone, bool skinOnly, bool& any, Visit&& visit) {
    const eng::Mat4 rest = RestFrom(body, bone);
    for (const SkinPart& part : body.parts) {
        for (size_t s = 0; s < part.tris.size(); ++s) {
            if (skinOnly && static_cast<int>(s) != part.skinSub) continue;
            for (uint32_t index : part.tris[s]) {
                // Indices outside the position or dominant-bone arrays are skipped, so incomplete
                // parts do no harm to the result.
                if (index >= part.pos.size() || index >= part.dom.size() || part.dom[index] != bone) continue;
                // Set before the visitor applies its own limits: it tells that the bone has
                // vertices, not that one was in range.
                any = true;
                visit(ToRest(rest, part.pos[index]));
            }
        }
    }
}

}  // namespace

// Scans the band y0 to y1 for the largest extents. top is overwritten on every call, but width,
// front and back change only together, so on failure the caller's starting values stand.
void BodyFit::Measure(const SkinBodyView& body, Bone bone, float y0, float y1, float& halfWidth, float& front,
                      float& back, float& top) {
    top = 0.0f;
    float width = 0.0f, f = 0.0f, b = 0.0f, t = 0.0f;
    const auto pass = [&](bool skinOnly) {
        bool any = false;
        ForEachVertex(body, bone, skinOnly, any, [&](Vec3 p) {
            if (p.y < y0 || p.y > y1) return;
            // Depth counts only near the middle and width only near the side plane, so points in
            // between cannot distort either. Middle points at z = 0.11 and z = -0.09 give front
            // 0.11 and back 0.09.
            if (std::fabs(p.x) < k_MidX) {
                f = std::max(f, p.z);
                b = std::max(b, -p.z);
            }
            if (std::fabs(p.z) < k_MidZ) width = std::max(width, std::fabs(p.x));
            if (std::fabs(p.x) < k_TopX && std::fabs(p.z) < k_TopZ) t = std::max(t, p.y);
        });
    };
    pass(true);
    // Skin that never crosses the side plane: try the clothing too.
    if (width == 0.0f) pass(false);
    top = t;
    if (width > k_MinHalfWidth && f > k_MinDepth && b > k_MinDepth) {
        halfWidth = width;
        front = f;
        back = b;
    }
}

// Each returned element holds the circle's centre x, centre z and radius for one slice, from the
// bone's origin to its far end. The result is empty for no slices or no vertices.
std::vector<Vec3> BodyFit::MeasureLimb(const SkinBodyView& body, Bone bone, int slices) {
    if (slices <= 0) return {};
    const float length = std::max(BoneLength(body, bone), k_MinLimbLength);
    constexpr float k_Inf = std::numeric_limits<float>::infinity();
    std::vector<float> x0(static_cast<size_t>(slices), k_Inf), x1(static_cast<size_t>(slices), -k_Inf);
    std::vector<float> z0(static_cast<size_t>(slices), k_Inf), z1(static_cast<size_t>(slices), -k_Inf);
    const auto widen = [&](Vec3 p) {
        // With five slices and a length of 0.4, y = 0.2 gives s = 2, the middle slice. Points
        // beyond either end are clamped onto the end slices. Each vertex also widens the slices
        // within reach, which fills gaps on coarse meshes.
        const float s = eng::Clamp01(p.y / length) * static_cast<float>(slices - 1);
        const int from = std::max(0, static_cast<int>(std::floor(s - k_SliceReach)));
        const int to = std::min(slices - 1, static_cast<int>(std::ceil(s + k_SliceReach)));
        for (int i = from; i <= to; ++i) {
            const auto k = static_cast<size_t>(i);
            x0[k] = std::min(x0[k], p.x);
            x1[k] = std::max(x1[k], p.x);
            z0[k] = std::min(z0[k], p.z);
            z1[k] = std::max(z1[k], p.z);
        }
    };
    bool any = false;
    ForEachVertex(body, bone, true, any, widen);
    // Clothing is used only when the bone has no skin vertices at all; the two are never mixed.
    if (!any) ForEachVertex(body, bone, false, any, widen);
    if (!any) return {};

    std::vector<Vec3> out(static_cast<size_t>(slices));
    std::vector<bool> filled(static_cast<size_t>(slices), false);
    for (size_t k = 0; k < out.size(); ++k) {
        // The bounds are still infinite and inverted, so no vertex reached this slice.
        if (x1[k] < x0[k]) continue;
        // The narrower extent sets the radius: 0.10 wide and 0.08 deep gives 0.04, so the circle
        // does not stick out of a flat limb.
        out[k] = {(x0[k] + x1[k]) * 0.5f, (z0[k] + z1[k]) * 0.5f, std::min(x1[k] - x0[k], z1[k] - z0[k]) * 0.5f};
        filled[k] = true;
    }
    // The search below consults this record, so a slice filled by copying never serves as a source
    // for another.
    const std::vector<bool> measured = filled;
    for (int k = 0; k < slices; ++k) {
        if (measured[static_cast<size_t>(k)]) continue;
        // The nearest measured slice, the lower one first at equal distance.
        for (int d = 1; d < slices; ++d) {
            if (k - d >= 0 && measured[static_cast<size_t>(k - d)]) {
                out[static_cast<size_t>(k)] = out[static_cast<size_t>(k - d)];
                break;
            }
            if (k + d < slices && measured[static_cast<size_t>(k + d)]) {
                out[static_cast<size_t>(k)] = out[static_cast<size_t>(k + d)];
                break;
            }
        }
    }
    return out;
}

// Collects the head's skin triangles from all parts into one mesh with its own compact indices,
// pulled inward along the normals.
void BodyFit::Skull(const SkinBodyView& body, TrunkFit& fit) {
    const eng::Mat4 rest = RestFrom(body, Bone::Head);
    std::vector<Vec3> pos, nrm;
    std::vector<uint32_t> tris;
    for (const SkinPart& part : body.parts) {
        if (part.skinSub < 0 || static_cast<size_t>(part.skinSub) >= part.tris.size()) continue;
        const std::vector<uint32_t>& skin = part.tris[static_cast<size_t>(part.skinSub)];
        std::unordered_map<uint32_t, uint32_t> remap;
        const auto keeps = [&](uint32_t i) {
            if (i >= part.pos.size() || i >= part.dom.size() || part.dom[i] != Bone::Head) return false;
            const Vec3 p = ToRest(rest, part.pos[i]);
            if (p.y <= k_SkullFloor) return false;
            // The ears stand out from the skull: nothing wide and low.
            return !(std::fabs(p.x) > fit.headHalfWidth - k_SkullEarGap && p.y < k_SkullEarTop);
        };
        for (size_t t = 0; t + 2 < skin.size(); t += 3) {
            // A triangle stays only if all three corners pass, so no index can point at a dropped
            // vertex.
            if (!keeps(skin[t]) || !keeps(skin[t + 1]) || !keeps(skin[t + 2])) continue;
            for (size_t c = 0; c < 3; ++c) {
                const uint32_t i = skin[t + c];
                // The map is per part because indices repeat between parts, while pos.size() keeps
                // counting across them. The first use of a vertex adds it and later corners reuse
                // its number.
                auto [at, added] = remap.try_emplace(i, static_cast<uint32_t>(pos.size()));
                if (added) {
                    // A vertex without a normal gets a zero one and is therefore not inset.
                    const Vec3 n = i < part.nrm.size() ? DirToRest(rest, part.nrm[i]) : Vec3(0.0f);
                    pos.push_back(ToRest(rest, part.pos[i]) - n * k_SkullInset);
                    nrm.push_back(n);
                }
                tris.push_back(at->second);
            }
        }
    }
    // Too few triangles make no useful skull, so the skull fields of fit stay as they were.
    if (tris.size() < k_MinSkullIndices) return;
    fit.skullPos = std::move(pos);
    fit.skullNrm = std::move(nrm);
    fit.skullTris = std::move(tris);
}

TrunkFit BodyFit::MeasureFit(const SkinBodyView& body) {
    TrunkFit fit = TrunkFit::Default();
    float top = 0.0f;
    Measure(body, Bone::Chest, -0.06f, 0.1f, fit.chestHalfWidth, fit.chestFront, fit.chestBack, top);
    Measure(body, Bone::Pelvis, 0.02f, 0.16f, fit.bellyHalfWidth, fit.bellyFront, fit.bellyBack, top);
    Measure(body, Bone::Head, 0.0f, 0.2f, fit.headHalfWidth, fit.headFront, fit.headBack, top);
    // Must be read here: each later Measure call resets top.
    if (top > k_MinHeadTop) fit.headTop = top;
    {
        // Only the front near the collarbones counts.
        float width = fit.chestHalfWidth, front = fit.chestFrontHigh, back = fit.chestBack;
        // width and back are throwaway copies, so this higher band cannot overwrite the chest
        // values measured above. If measuring fails, front still holds the default.
        Measure(body, Bone::Chest, 0.12f, 0.17f, width, front, back, top);
        fit.chestFrontHigh = front;
    }
    {
        // The same pattern for the band below the head bone's origin; headBack only seeds a local
        // copy and is not written back.
        float width = fit.faceHalfWidth, front = fit.faceFront, back = fit.headBack;
        Measure(body, Bone::Head, -0.09f, -0.02f, width, front, back, top);
        fit.faceHalfWidth = width;
        fit.faceFront = front;
    }
    Skull(body, fit);
    for (Bone b : {Bone::UpperArmL, Bone::ForearmL, Bone::UpperArmR, Bone::ForearmR, Bone::ThighL, Bone::ShinL,
                   Bone::ThighR, Bone::ShinR}) {
        // Indexed by the bone's enum value. A limb with no vertices stores an empty list.
        fit.limbs[static_cast<size_t>(b)] = MeasureLimb(body, b, k_LimbSlices);
    }
    return fit;
}

}  // namespace qm
