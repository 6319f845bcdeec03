// The entrails' tube mesh along each rope, rebuilt every frame that the ropes or the body moved, and
// the dark drops they shed.

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/math/Random.h"
#include "engine/math/Rotation.h"
#include "engine/math/Scalar.h"
#include "engine/render/Bounds.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Transform.h"
#include "engine/system/ProcessState.h"
#include "game/gore/Entrails.h"
#include "game/gore/GoreFX.h"
#include "game/gore/GoreKit.h"

namespace qm {

namespace {

// 13 rope segments of 3 rings plus a closing one: 13 * 3 + 1 = 40. With 9 vertices a ring that is
// 360, so this, k_Nodes, k_Sub, k_VertsPerLoop and the copy in Entrails.cpp must change together.
constexpr int k_Rings = 40;
constexpr int k_RingVerts = Entrails::k_Sides + 1;
constexpr float k_TangentMinSq = 1e-10f;
constexpr float k_SteepTangent = 0.9f;  // |y| of a tangent too close to up for the up reference
constexpr float k_Ripple = 0.1f;        // share of the radius the surface ripples by
constexpr float k_RippleFreq = 34.0f;
constexpr float k_EndThin = 0.72f;     // radius share at the pinned ends
constexpr float k_BoundsPad = 0.01f;   // m
constexpr float k_DripGrowth = 0.08f;  // drips thin out by this share per second
constexpr float k_DripGapMin = 0.12f;  // s
constexpr float k_DripGapMax = 0.5f;
constexpr float k_DripSizeCap = 0.7f;  // of the largest drop
constexpr float k_DripLife = 1.0f;     // s

// The curve passes through p1 at t = 0 and p2 at t = 1, so the tube runs through the simulated
// nodes; p0 and p3 only shape the bend.
eng::Vec3 CatmullRom(eng::Vec3 p0, eng::Vec3 p1, eng::Vec3 p2, eng::Vec3 p3, float t) {
    const float t2 = t * t;
    const float t3 = t2 * t;
    return (p1 * 2.0f + (p2 - p0) * t + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * t2 +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * t3) *
           0.5f;
}

// The derivative of the curve above, not normalised; at t = 0 it is half of p2 - p0. It can vanish
// when nodes coincide, which BuildMesh has to handle.
eng::Vec3 CatmullRomTangent(eng::Vec3 p0, eng::Vec3 p1, eng::Vec3 p2, eng::Vec3 p3, float t) {
    const float t2 = t * t;
    return ((p2 - p0) + (p0 * 2.0f - p1 * 5.0f + p2 * 4.0f - p3) * (2.0f * t) +
            (p1 * 3.0f - p0 - p2 * 3.0f + p3) * (3.0f * t2)) *
           0.5f;
}

eng::Random& DripRandom() {
    static eng::Random& s_Random = eng::ProcessRandom(0xD21BB10D6075ull);
    return s_Random;
}

}  // namespace

void Entrails::BuildMesh() {
    // The vertex buffers must already match the loops, since the code below writes by index;
    // ResizeBuffers sees to that after loops are added.
    if (!m_Mesh || m_Verts.size() != m_Loops.size() * k_VertsPerLoop || m_Loops.empty()) return;
    const eng::Transform& self = GetTransform();
    // Ropes at rest under a body that lies still would give the very same tube again.
    const uint64_t stamp = self.Changed();
    // Nodes are in world space but vertices are local, so a moved body needs a new tube even when
    // its ropes held still. Hence both the stamp and the nodes are compared.
    bool same = stamp == m_BuiltStamp && m_BuiltNodes.size() == m_Loops.size();
    for (size_t l = 0; same && l < m_Loops.size(); ++l) same = m_BuiltNodes[l] == m_Loops[l].p;
    if (same) return;
    m_BuiltStamp = stamp;
    m_BuiltNodes.resize(m_Loops.size());
    for (size_t l = 0; l < m_Loops.size(); ++l) m_BuiltNodes[l] = m_Loops[l].p;
    const eng::WorldToLocal toLocal = self.ToLocal();
    // The same eighths of a turn go round every ring.
    std::array<float, k_RingVerts> cosines{};
    std::array<float, k_RingVerts> sines{};
    // Nine entries for eight sides: the last is a full turn and lands on the first, closing the
    // seam.
    for (int s = 0; s < k_RingVerts; ++s) {
        const float angle = eng::k_Pi * 0.25f * static_cast<float>(s);
        cosines[static_cast<size_t>(s)] = std::cos(angle);
        sines[static_cast<size_t>(s)] = std::sin(angle);
    }
    // The box starts inside out, so the first vertex sets both corners.
    eng::Vec3 lo(std::numeric_limits<float>::max());
    eng::Vec3 hi(-std::numeric_limits<float>::max());
    const float r = m_Gore.entrailRadius;
    for (size_t l = 0; l < m_Loops.size(); ++l) {
        const Loop& loop = m_Loops[l];
        eng::Vec3 normal(0.0f);
        eng::Vec3 prevTangent(0.0f);
        for (int t = 0; t < k_Rings; ++t) {
            // Ring 7 lies on segment 2 at u = 1/3. Ring 39 would give segment 13, which does not
            // exist, so it is set to the end of segment 12, exactly on the last pinned node.
            int v = std::min(t / k_Sub, k_Nodes - 2);
            float u = static_cast<float>(t % k_Sub) / static_cast<float>(k_Sub);
            if (t == k_Rings - 1) {
                v = k_Nodes - 2;
                u = 1.0f;
            }
            // Past the rope's ends the end node is used twice, so the first and last segments need
            // no extra points.
            const eng::Vec3 p0 = loop.p[static_cast<size_t>(std::max(v - 1, 0))];
            const eng::Vec3 p1 = loop.p[static_cast<size_t>(v)];
            const eng::Vec3 p2 = loop.p[static_cast<size_t>(v + 1)];
            const eng::Vec3 p3 = loop.p[static_cast<size_t>(std::min(v + 2, k_Nodes - 1))];
            const eng::Vec3 centre = CatmullRom(p0, p1, p2, p3, u);
            eng::Vec3 tangent = CatmullRomTangent(p0, p1, p2, p3, u);
            // Where the curve has no direction the straight segment is used, and if its two nodes
            // coincide too, straight down. The frame below needs a unit tangent.
            if (eng::LengthSquared(tangent) < k_TangentMinSq) tangent = p2 - p1;
            tangent = eng::LengthSquared(tangent) < k_TangentMinSq ? -eng::k_Up : eng::Normalized(tangent);
            if (t == 0) {
                // The first ring has no predecessor, so its normal comes from a cross product with
                // up, or with right when the tangent is too nearly vertical for that to be stable.
                const eng::Vec3 reference = std::abs(tangent.y) >= k_SteepTangent ? eng::k_Right : eng::k_Up;
                normal = eng::Normalized(eng::Cross(tangent, reference));
            } else {
                // Parallel transport keeps the rings from twisting along the tube.
                normal = eng::FromToRotation(prevTangent, tangent) * normal;
                // Drops any part along the tangent left by the rotation, so that errors do not
                // pile up over 40 rings and skew them. If almost nothing remains, the normal is
                // picked afresh as on the first ring.
                normal = normal - tangent * eng::Dot(normal, tangent);
                normal = eng::LengthSquared(normal) < k_TangentMinSq
                             ? eng::Normalized(eng::Cross(
                                   tangent, std::abs(tangent.y) >= k_SteepTangent ? eng::k_Right : eng::k_Up))
                             : eng::Normalized(normal);
            }
            prevTangent = tangent;
            const eng::Vec3 binormal = eng::Cross(tangent, normal);
            const float w = static_cast<float>(t) / static_cast<float>(k_Rings - 1);
            // The factor 4 brings the tube to full thickness where the sine reaches 0.25, about 8%
            // in from each pin. Ring 0 has 0.72 of the radius, ring 1 about 0.81, and ring 4 all
            // of it.
            const float k = k_EndThin + (1.0f - k_EndThin) * eng::Clamp01(4.0f * std::sin(eng::k_Pi * w));
            // Swells and narrows the radius by up to 10% in a little over five waves per loop,
            // offset by the phase so that loops differ.
            const float radius = r * k * (1.0f + k_Ripple * std::sin(k_RippleFreq * w + loop.phase));
            for (int s = 0; s < k_RingVerts; ++s) {
                const eng::Vec3 dir =
                    normal * cosines[static_cast<size_t>(s)] + binormal * sines[static_cast<size_t>(s)];
                const size_t at = l * k_VertsPerLoop + static_cast<size_t>(t * k_RingVerts + s);
                const eng::Vec3 local = toLocal.Point(centre + dir * radius);
                m_Verts[at] = local;
                // The normal points straight out from the centre line and leaves out the slight
                // slope of the ripple.
                m_Normals[at] = eng::Normalized(toLocal.Direction(dir));
                lo = glm::min(lo, local);
                hi = glm::max(hi, local);
            }
        }
    }
    m_Mesh->SetVertices(m_Verts);
    m_Mesh->SetNormals(m_Normals);
    // The box is taken from the vertices just written, because the ropes swing freely and an older
    // box could cull a visible tube.
    m_Mesh->SetBounds(eng::Bounds::FromMinMax(lo - eng::Vec3(k_BoundsPad), hi + eng::Vec3(k_BoundsPad)));
}

// Runs on the entrails' own clock: one drop at most per call, and none once k_DripUntil has
// passed.
void Entrails::Drip() {
    if (m_Now > k_DripUntil || m_Now < m_NextDrip || m_Loops.empty()) return;
    eng::Random& random = DripRandom();
    // The gap widens with age: 0.12 to 0.5 s at first, but 0.36 to 1.5 s at 25 s, where the factor
    // is 1 + 0.08 * 25 = 3.
    m_NextDrip = m_Now + (1.0f + k_DripGrowth * m_Now) * random.Range(k_DripGapMin, k_DripGapMax);
    const Loop& loop = m_Loops[static_cast<size_t>(random.RangeInt(0, static_cast<int>(m_Loops.size())))];
    // The search covers nodes 1 to 12 and skips the pinned ends, which sit in the wound.
    size_t lowest = 1;
    for (size_t j = 2; j < static_cast<size_t>(k_Nodes - 1); ++j) {
        if (loop.p[j].y < loop.p[lowest].y) lowest = j;
    }
    // One step's movement divided by the step time is the node's velocity, and the drop inherits
    // half. A node that moved 0.01 m gives 0.01 * 45 = 0.45 m/s.
    const eng::Vec3 velocity = (loop.p[lowest] - loop.prev[lowest]) * (0.5f / k_Step);
    const float size = random.Range(m_Gore.dropSize.x, k_DripSizeCap * m_Gore.dropSize.y);
    // The node lies on the centre line, so the drop starts one radius lower, at the tube's
    // underside.
    GoreFX::Drop(loop.p[lowest] - eng::k_Up * m_Gore.entrailRadius, velocity, size, k_DripLife,
                 gore::ToColor(m_Gore.venousColor));
}

}  // namespace qm
