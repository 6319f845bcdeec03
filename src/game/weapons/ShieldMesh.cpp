/*
 * Builds a round shield's visual and collider meshes in item space from its definition. The visual
 * is made of vertex rings joined into bands, with a fan for the back and boxes for the handle, all
 * gathered in a Builder that becomes a mesh at the end. Callers pass an outward direction with
 * each triangle and the winding is chosen from it, so corner order never has to match the facing.
 * The collider keeps its own vertex list but applies the same winding test. Nothing is kept
 * between calls.
 */
#include "game/weapons/ShieldMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>

#include "engine/render/Mesh.h"
#include "game/config/ShieldDefinition.h"

namespace qm {

using eng::Vec2;
using eng::Vec3;

namespace {

constexpr float k_DomeHeight = 0.012f;  // m the plate's front rises at its centre
// Ring counts include both ends, so 7 rings make 6 bands. Visual divides by the count less one, so
// neither count may be 1.
constexpr int k_PlateRings = 7;
constexpr int k_BossRings = 8;
constexpr float k_ColliderFrontLift = 0.006f;  // m; the collider covers the dome
constexpr Vec3 k_GripSize{0.024f, 0.15f, 0.022f};
constexpr float k_PostY = 0.065f;  // m from the grip's middle to each post
constexpr Vec2 k_PostSize{0.022f, 0.02f};

// A ring of Segments + 1 vertices (the last repeating the first) at radius r and height z.
std::vector<uint32_t> RingVertices(ShieldMesh::Builder& b, float r, float z, float radialNormal, float forwardNormal) {
    std::vector<uint32_t> ring;
    // The doubled seam vertex lets quad j use j and j + 1 without wrapping: 41 vertices for 40
    // segments.
    for (int j = 0; j <= ShieldMesh::Segments; ++j) {
        const float th = 2.0f * std::numbers::pi_v<float> * static_cast<float>(j) / ShieldMesh::Segments;
        const Vec3 n(radialNormal * std::cos(th), radialNormal * std::sin(th), forwardNormal);
        ring.push_back(b.Add(ShieldMesh::Ring(r, th, z), n));
    }
    return ring;
}

// The band between two rings, each quad facing `facing`, or the mean of its corners' normals when
// none is given.
void Band(ShieldMesh::Builder& b, int sub, const std::vector<uint32_t>& inner, const std::vector<uint32_t>& outer,
          const std::vector<Vec3>& normals, std::optional<Vec3> facing = std::nullopt) {
    for (int j = 0; j < ShieldMesh::Segments; ++j) {
        const size_t k = static_cast<size_t>(j);
        // Only the side this vector points to matters to the winding test, so the sum needs no
        // scaling. Without a facing, each index must have an entry in normals.
        const Vec3 outward =
            facing ? *facing : normals[inner[k]] + normals[inner[k + 1]] + normals[outer[k]] + normals[outer[k + 1]];
        b.Quad(sub, inner[k], inner[k + 1], outer[k + 1], outer[k], outward);
    }
}

}  // namespace

// The dome falls off with the square of the radius: halfway out t is 0.5 and the rise is 0.75 of
// 12 mm, or 9 mm. From the edge outwards it is zero. The radius divides here, so it must be above
// zero.
float ShieldMesh::FrontZ(const ShieldDefinition& d, float r) {
    const float t = std::clamp(r / d.radius, 0.0f, 1.0f);
    return d.plateOffset + d.HalfThickness() + k_DomeHeight * (1.0f - t * t);
}

Vec3 ShieldMesh::Ring(float r, float th, float z) { return Vec3(r * std::cos(th), r * std::sin(th), z); }

// The reserves are only capacity, not limits; Visual adds 975 vertices.
ShieldMesh::Builder::Builder(float radius) : m_R(radius) {
    m_V.reserve(2048);
    m_N.reserve(2048);
    m_Uv.reserve(2048);
    m_Tris[0].reserve(4096);
    m_Tris[1].reserve(2048);
}

// Returns the index that Tri and Quad take. Texture coordinates come from x and y alone, so
// -radius maps to 0 and +radius to 1, and front and back share them. The rim's widest ring, 3 mm
// past the radius, lands slightly outside that range.
uint32_t ShieldMesh::Builder::Add(Vec3 p, Vec3 normal) {
    m_V.push_back(p);
    m_N.push_back(eng::Normalized(normal));
    const float span = std::max(2.0f * m_R, 1e-6f);
    m_Uv.emplace_back(p.x / span + 0.5f, p.y / span + 0.5f);
    return static_cast<uint32_t>(m_V.size() - 1);
}

// Keeps a, b, c when their cross product points to the outward side and swaps b and c otherwise.
// The corners must already have been added, since their positions are read here. A triangle of no
// area keeps the given order.
void ShieldMesh::Builder::Tri(int sub, uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
    auto& list = m_Tris[sub == 0 ? 0 : 1];
    if (eng::Dot(eng::Cross(m_V[b] - m_V[a], m_V[c] - m_V[a]), outward) >= 0.0f) {
        list.insert(list.end(), {a, b, c});
    } else {
        list.insert(list.end(), {a, c, b});
    }
}

// Splits along the a to c diagonal, so the corners must go round the outline; a crossed order
// would fold the two halves over each other.
void ShieldMesh::Builder::Quad(int sub, uint32_t a, uint32_t b, uint32_t c, uint32_t d, Vec3 outward) {
    Tri(sub, a, b, c, outward);
    Tri(sub, a, c, d, outward);
}

std::shared_ptr<eng::Mesh> ShieldMesh::Builder::ToMesh(const std::string& name) const {
    auto mesh = eng::Mesh::Create(name);
    mesh->SetVertices(m_V);
    mesh->SetNormals(m_N);
    mesh->SetUVs(m_Uv);
    mesh->SetSubMeshCount(2);
    mesh->SetTriangles(m_Tris[0], 0);
    mesh->SetTriangles(m_Tris[1], 1);
    mesh->RecalculateBounds();
    return mesh;
}

// Each face has its own four vertices, 24 in all, so its normal stays flat instead of being shared
// round an edge.
void ShieldMesh::Box(Builder& b, int sub, Vec3 centre, Vec3 size) {
    const Vec3 h = size * 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float s : {-1.0f, 1.0f}) {
            Vec3 n(0.0f);
            n[axis] = s;
            const int u = (axis + 1) % 3, v = (axis + 2) % 3;
            uint32_t corners[4];
            // The signs walk round the square, as Quad needs. For axis 0 and s = 1 the corners are
            // (1, ±1, ±1), then scaled by the half size.
            const float us[4] = {-1.0f, 1.0f, 1.0f, -1.0f}, vs[4] = {-1.0f, -1.0f, 1.0f, 1.0f};
            for (int k = 0; k < 4; ++k) {
                Vec3 p = n;
                p[u] = us[k];
                p[v] = vs[k];
                corners[k] = b.Add(centre + p * h, n);
            }
            b.Quad(sub, corners[0], corners[1], corners[2], corners[3], n);
        }
    }
}

// The definition must have a boss radius above zero, as the boss normals divide by it, and smaller
// than the radius less the rim width, or the plate's rings would run inwards.
std::shared_ptr<eng::Mesh> ShieldMesh::Visual(const ShieldDefinition& d) {
    Builder b(d.radius);
    std::vector<Vec3> normals;  // kept beside the builder for facing the bands
    const float zb = d.plateOffset - d.HalfThickness();
    const float ri = d.radius - d.rimWidth;
    const float r2 = d.radius * d.radius;
    auto ring = [&](float r, float z, float radial, float forward) {
        std::vector<uint32_t> indices = RingVertices(b, r, z, radial, forward);
        for (int j = 0; j <= Segments; ++j) {
            const float th = 2.0f * std::numbers::pi_v<float> * static_cast<float>(j) / Segments;
            // Normals are stored under the builder's own index. Vertices added directly, such as
            // the back's centre, leave an unused slot, so only rings may go to Band.
            if (normals.size() <= indices[static_cast<size_t>(j)]) normals.resize(indices[static_cast<size_t>(j)] + 1);
            normals[indices[static_cast<size_t>(j)]] =
                eng::Normalized(Vec3(radial * std::cos(th), radial * std::sin(th), forward));
        }
        return indices;
    };

    // Front plate: from the boss out to the rim, domed.
    std::vector<std::vector<uint32_t>> plate;
    for (int i = 0; i < k_PlateRings; ++i) {
        // Runs from the boss edge to the rim's inner edge: from 0.07 to 0.37 m the rings lie 5 cm
        // apart.
        const float r = d.bossRadius + (ri - d.bossRadius) * static_cast<float>(i) / (k_PlateRings - 1);
        // The radial part is the dome's slope, 2 * k_DomeHeight * r / radius². The 0.024 is twice
        // k_DomeHeight and must change with it, or the shading won't match the surface.
        plate.push_back(ring(r, FrontZ(d, r), r * 0.024f / r2, 1.0f));
    }
    const Vec3 forward(0.0f, 0.0f, 1.0f);
    for (size_t i = 0; i + 1 < plate.size(); ++i) Band(b, 0, plate[i], plate[i + 1], normals, forward);

    // Rim: a rolled iron edge from the plate's front, round the edge, to the back.
    const float edgeFront = FrontZ(d, d.radius) + 0.002f;
    const float edgeBack = zb - 0.002f;
    struct RimRing {
        float r, z, radial, forward;
    };
    // The profile runs front to back in order, since each ring is joined to the next. Its first
    // ring lies on the plate's last one but has its own vertices, so wood and iron keep separate
    // normals.
    const RimRing rim[6] = {
        {ri, FrontZ(d, ri), 0.0f, 1.0f},   {ri + 0.15f * d.rimWidth, FrontZ(d, ri) + 0.004f, 0.0f, 1.0f},
        {d.radius, edgeFront, 1.0f, 0.6f}, {d.radius + 0.003f, (edgeFront + zb) * 0.5f, 1.0f, 0.0f},
        {d.radius, edgeBack, 1.0f, -0.6f}, {ri + 0.3f * d.rimWidth, edgeBack, 0.0f, -1.0f},
    };
    std::vector<std::vector<uint32_t>> rimRings;
    for (const RimRing& r : rim) rimRings.push_back(ring(r.r, r.z, r.radial, r.forward));
    // No single facing fits a surface that turns from front to back, so each quad takes its side
    // from its corners.
    for (size_t i = 0; i + 1 < rimRings.size(); ++i) Band(b, 1, rimRings[i], rimRings[i + 1], normals);

    // Back: a flat fan facing behind.
    const Vec3 back(0.0f, 0.0f, -1.0f);
    const uint32_t centre = b.Add(Vec3(0.0f, 0.0f, zb), back);
    // Lies 2 mm in front of the rim's last ring at the same radius, so the iron stands out behind
    // the wood.
    const std::vector<uint32_t> backRing = ring(ri + 0.3f * d.rimWidth, zb, 0.0f, -1.0f);
    for (int j = 0; j < Segments; ++j) {
        b.Tri(0, centre, backRing[static_cast<size_t>(j)], backRing[static_cast<size_t>(j) + 1], back);
    }

    // Boss: a quarter-round dome on the plate's middle.
    std::vector<std::vector<uint32_t>> boss;
    const float bossBase = FrontZ(d, d.bossRadius);
    for (int i = 0; i < k_BossRings; ++i) {
        const float phi = static_cast<float>(i) / (k_BossRings - 1) * std::numbers::pi_v<float> * 0.5f;
        // The extra 2 mm laps the boss over the plate's inner edge and keeps the top ring from
        // shrinking to a point.
        const float r = d.bossRadius * std::cos(phi) + 0.002f;
        // This is the normal of an ellipse, each part divided by its own half-axis. The 1 cm floor
        // avoids dividing by zero for a flat boss.
        boss.push_back(ring(r, bossBase + d.bossHeight * std::sin(phi), std::cos(phi) / d.bossRadius,
                            std::sin(phi) / std::max(d.bossHeight, 0.01f)));
    }
    for (size_t i = 0; i + 1 < boss.size(); ++i) Band(b, 1, boss[i], boss[i + 1], normals, forward);

    // Handle: the grip bar and two posts to the back of the plate.
    Box(b, 1, Vec3(0.0f), k_GripSize);
    for (float s : {-1.0f, 1.0f}) {
        // Each post runs 11 mm past both the origin and the plate's back: with zb at 0.05 it spans
        // -0.011 to 0.061, from the grip's rear face into the plate.
        Box(b, 1, Vec3(0.0f, s * k_PostY, zb * 0.5f), Vec3(k_PostSize.x, k_PostSize.y, std::fabs(zb) + 0.022f));
    }
    return b.ToMesh("ShieldVisual");
}

std::shared_ptr<eng::Mesh> ShieldMesh::Collider(const ShieldDefinition& d, int sides) {
    // Fewer than three sides enclose no volume.
    sides = std::max(sides, 3);
    std::vector<Vec3> v;
    const float zf = d.plateOffset + d.HalfThickness() + k_ColliderFrontLift;
    const float zb = d.plateOffset - d.HalfThickness();
    for (int i = 0; i < sides; ++i) {
        const float th = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(sides);
        // The walls and caps below rely on this interleaving: corner i is 2i in front and 2i + 1
        // behind.
        v.push_back(Ring(d.radius, th, zf));  // front: even
        v.push_back(Ring(d.radius, th, zb));  // back: odd
    }
    std::vector<uint32_t> tris;
    auto tri = [&](uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
        if (eng::Dot(eng::Cross(v[b] - v[a], v[c] - v[a]), outward) >= 0.0f) {
            tris.insert(tris.end(), {a, b, c});
        } else {
            tris.insert(tris.end(), {a, c, b});
        }
    };
    const uint32_t n = static_cast<uint32_t>(sides);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t f0 = 2 * i, b0 = 2 * i + 1, f1 = 2 * ((i + 1) % n), b1 = 2 * ((i + 1) % n) + 1;
        // Taking away the front height leaves the edge's middle as a purely radial direction.
        const Vec3 out = eng::Normalized((v[f0] + v[f1]) * 0.5f - Vec3(0.0f, 0.0f, v[f0].z));
        tri(f0, f1, b1, out);
        tri(f0, b1, b0, out);
    }
    // Both caps fan out from corner 0, so 8 sides give 6 triangles each.
    for (uint32_t i = 1; i + 1 < n; ++i) {
        tri(0, 2 * i, 2 * (i + 1), Vec3(0.0f, 0.0f, 1.0f));
        tri(1, 2 * i + 1, 2 * (i + 1) + 1, Vec3(0.0f, 0.0f, -1.0f));
    }
    auto mesh = eng::Mesh::Create("ShieldCollider");
    mesh->SetVertices(v);
    mesh->SetTriangles(tris);
    mesh->RecalculateNormals();
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace qm
