/*
 * Gathers simple solids into shared vertex arrays and one triangle list per submesh, then hands
 * them to a mesh. The shapes place their points through a Placement, or take them already placed,
 * add vertices with Add or AddBoxMapped, and join them with Tri, which settles the winding from an
 * outward direction. Texture coordinates are mostly lengths divided by m_Tile, so the pattern
 * keeps its scale from piece to piece. Builders can be merged with Append, rid of empty submeshes
 * with Compacted, and written out with ToMesh, which leaves the builder unchanged.
 */
#include "content/art/ShapeBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <utility>

#include "engine/render/Mesh.h"

namespace qm {

using eng::Vec2;
using eng::Vec3;

namespace {

constexpr float k_TwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr size_t k_Max16BitVertices = 65000;  // above this the mesh takes 32-bit indices

// Any direction across `axis`, for turning a ring of points around it.
Vec3 Across(Vec3 axis) {
    // Expects a unit axis. An axis close to vertical takes Right as its seed, because the cross
    // product with a nearly parallel Up would shrink towards zero and give no usable direction.
    const Vec3 seed = std::fabs(axis.y) < 0.9f ? eng::k_Up : eng::k_Right;
    return eng::Normalized(eng::Cross(axis, seed));
}

}  // namespace

// Reads inner in this placement's space: its origin goes through Point, and its rotation stands on
// the right so that it turns first.
Placement Placement::Then(const Placement& inner) const { return {Point(inner.position), rotation * inner.rotation}; }

// A count of zero or less still gives one submesh, so list 0 exists from the start.
ShapeBuilder::ShapeBuilder(int subMeshes) : m_Triangles(static_cast<size_t>(std::max(subMeshes, 1))) {}

int ShapeBuilder::TriangleCount(int sub) const {
    if (sub < 0 || sub >= SubMeshCount()) return 0;
    return static_cast<int>(m_Triangles[static_cast<size_t>(sub)].size() / 3);
}

// The three arrays grow together, so one index serves position, normal and uv alike. The normal
// may come in at any length, as it is normalized here.
uint32_t ShapeBuilder::Add(Vec3 position, Vec3 normal, Vec2 uv) {
    m_Positions.push_back(position);
    m_Normals.push_back(eng::Normalized(normal));
    m_Uvs.push_back(uv);
    return static_cast<uint32_t>(m_Positions.size() - 1);
}

// The corners may come in either order: if their cross product points against outward, b and c
// change places. For a (0,0,0), b (1,0,0), c (0,0,1) it is (0,-1,0), so with outward up the
// triangle is stored as a, c, b. The vertices must have been added already. A negative submesh
// drops the triangle, and one past the end adds lists up to it.
void ShapeBuilder::Tri(int sub, uint32_t a, uint32_t b, uint32_t c, Vec3 outward) {
    if (sub < 0) return;
    if (sub >= SubMeshCount()) m_Triangles.resize(static_cast<size_t>(sub) + 1);
    const Vec3 face = eng::Cross(m_Positions[b] - m_Positions[a], m_Positions[c] - m_Positions[a]);
    auto& list = m_Triangles[static_cast<size_t>(sub)];
    if (eng::Dot(face, outward) >= 0.0f) {
        list.insert(list.end(), {a, b, c});
    } else {
        list.insert(list.end(), {a, c, b});
    }
}

// The face is projected on the plane of its dominant axis; the other two axes give u and v,
// v running up walls so that courses of stone stay level.
Vec2 ShapeBuilder::BoxUv(Vec3 p, Vec3 normal) const {
    const Vec3 n(std::fabs(normal.x), std::fabs(normal.y), std::fabs(normal.z));
    Vec2 uv;
    if (n.y >= n.x && n.y >= n.z) {
        uv = Vec2(p.x, p.z);
    } else if (n.x >= n.z) {
        uv = Vec2(p.z, p.y);
    } else {
        uv = Vec2(p.x, p.y);
    }
    // Positions are in the builder's space, so faces lying in one plane carry the pattern on
    // across their joint. With m_Tile at 2, a point 3 along the axis gets 1.5.
    return uv / m_Tile;
}

uint32_t ShapeBuilder::AddBoxMapped(Vec3 position, Vec3 normal) {
    return Add(position, normal, BoxUv(position, normal));
}

// The corners must go round the rim in either direction, since the face is split along a to c.
// Each call adds four vertices of its own, which keeps the edges between neighbouring faces hard.
void ShapeBuilder::Quad(int sub, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 outward) {
    const Vec3 n = eng::Normalized(outward);
    const uint32_t ia = AddBoxMapped(a, n), ib = AddBoxMapped(b, n), ic = AddBoxMapped(c, n), id = AddBoxMapped(d, n);
    Tri(sub, ia, ib, ic, n);
    Tri(sub, ia, ic, id, n);
}

// Centred on the placement, with size as full extents. Without a top, the face on the local +Y
// side is left out, whichever way the placement then turns it.
void ShapeBuilder::Box(int sub, const Placement& at, Vec3 size, bool withTop) {
    const Vec3 h = size * 0.5f;
    for (int axis = 0; axis < 3; ++axis) {
        for (float s : {-1.0f, 1.0f}) {
            if (axis == 1 && s > 0.0f && !withTop) continue;
            Vec3 local(0.0f);
            local[axis] = s;
            // The two axes that span the face. For axis 0 they start as u = 1 and v = 2; the swap
            // below makes v = 1, so the picture's v runs up the wall.
            int u = (axis + 1) % 3, v = (axis + 2) % 3;
            if (m_GrainAlongLength) {
                // The texture runs down the face's longer side: grain along a beam or a board.
                if (size[u] > size[v]) std::swap(u, v);
            } else if (axis != 1 ? u == 1 : u == 2) {
                // Up the sides, so that courses of stone lie level; x then z across the tops.
                std::swap(u, v);
            }
            Vec3 du(0.0f), dv(0.0f);
            du[u] = 1.0f;
            dv[v] = 1.0f;
            const Vec3 normal = at.Direction(local), axisU = at.Direction(du), axisV = at.Direction(dv);
            const float us[4] = {-1, 1, 1, -1}, vs[4] = {-1, -1, 1, 1};
            uint32_t corner[4];
            for (int k = 0; k < 4; ++k) {
                // The fixed axis keeps its -1 or 1 and the other two take the corner signs, so
                // scaling by the half size lands on the face.
                Vec3 q = local;
                q[u] = us[k];
                q[v] = vs[k];
                const Vec3 p = at.Point(q * h);
                // Measured along the face's own turned axes rather than the builder's, as BoxUv
                // would do, so the pattern turns with the box. The placed point is used, so boxes
                // with the same rotation continue each other's pattern.
                corner[k] = Add(p, normal, Vec2(eng::Dot(p, axisU), eng::Dot(p, axisV)) / m_Tile);
            }
            Tri(sub, corner[0], corner[1], corner[2], normal);
            Tri(sub, corner[0], corner[2], corner[3], normal);
        }
    }
}

// A box with a gabled roof: the ridge runs along local x above z = 0, ridgeHeight over the box's
// top. A negative height counts as zero and leaves the roof flat.
void ShapeBuilder::Ridge(int sub, const Placement& at, Vec3 size, float ridgeHeight) {
    const Vec3 h = size * 0.5f;
    auto P = [&](float x, float y, float z) { return at.Point(Vec3(x, y, z)); };
    const float top = h.y + std::max(ridgeHeight, 0.0f);
    // Bottom, the two long sides, the two sloping roofs, and the two gable ends.
    Quad(sub, P(-h.x, -h.y, -h.z), P(h.x, -h.y, -h.z), P(h.x, -h.y, h.z), P(-h.x, -h.y, h.z), at.Direction(-eng::k_Up));
    Quad(sub, P(-h.x, -h.y, -h.z), P(h.x, -h.y, -h.z), P(h.x, h.y, -h.z), P(-h.x, h.y, -h.z),
         at.Direction(-eng::k_Forward));
    Quad(sub, P(-h.x, -h.y, h.z), P(h.x, -h.y, h.z), P(h.x, h.y, h.z), P(-h.x, h.y, h.z), at.Direction(eng::k_Forward));
    for (float s : {-1.0f, 1.0f}) {
        // Perpendicular to the roof's fall: with h.z = 1 and a rise of 1 it is (0, 0.71, 0.71) on
        // the +z side, and with no rise it points straight up.
        const Vec3 slope = at.Direction(eng::Normalized(Vec3(0.0f, h.z, s * (top - h.y))));
        Quad(sub, P(-h.x, h.y, s * h.z), P(h.x, h.y, s * h.z), P(h.x, top, 0.0f), P(-h.x, top, 0.0f), slope);
        const Vec3 endNormal = at.Direction(Vec3(s, 0.0f, 0.0f));
        // The end wall is a pentagon: two triangles fill the rectangle a, b, c, e and a third, e,
        // c, d, closes the gable up to the ridge.
        const uint32_t a = AddBoxMapped(P(s * h.x, -h.y, -h.z), endNormal);
        const uint32_t b = AddBoxMapped(P(s * h.x, -h.y, h.z), endNormal);
        const uint32_t c = AddBoxMapped(P(s * h.x, h.y, h.z), endNormal);
        const uint32_t d = AddBoxMapped(P(s * h.x, top, 0.0f), endNormal);
        const uint32_t e = AddBoxMapped(P(s * h.x, h.y, -h.z), endNormal);
        Tri(sub, a, b, c, endNormal);
        Tri(sub, a, c, e, endNormal);
        Tri(sub, e, c, d, endNormal);
    }
}

// The placement marks the centre of the square base, half is half a side, and the apex stands at
// height on local Y.
void ShapeBuilder::Pyramid(int sub, const Placement& at, float half, float height) {
    const Vec3 apex = at.Point(Vec3(0.0f, height, 0.0f));
    const Vec3 c[4] = {at.Point(Vec3(-half, 0.0f, -half)), at.Point(Vec3(half, 0.0f, -half)),
                       at.Point(Vec3(half, 0.0f, half)), at.Point(Vec3(-half, 0.0f, half))};
    for (int i = 0; i < 4; ++i) {
        const Vec3 a = c[i], b = c[(i + 1) % 4];
        const Vec3 n = eng::Normalized(eng::Cross(b - a, apex - a));
        // The cross product's sign depends on the corner order, so it is checked against the way
        // from the base centre to the edge's middle. The apex is added anew for each side, as the
        // sides do not share a normal.
        const Vec3 outward = eng::Dot(n, (a + b) * 0.5f - at.position) >= 0.0f ? n : -n;
        Tri(sub, AddBoxMapped(a, outward), AddBoxMapped(b, outward), AddBoxMapped(apex, outward), outward);
    }
    const Vec3 down = at.Direction(-eng::k_Up);
    Quad(sub, c[0], c[1], c[2], c[3], down);
}

// Turns a profile of radius and height about local Y. Fewer than two keys or three sides adds
// nothing.
void ShapeBuilder::Lathe(int sub, const Placement& at, std::span<const LatheKey> profile, int sides, bool capEnds) {
    if (profile.size() < 2 || sides < 3) return;
    const size_t rows = profile.size();
    const size_t first = m_Positions.size();
    float widest = 0.0f;
    for (const LatheKey& key : profile) widest = std::max(widest, key.radius);
    // A whole number of repeats around, so that the seam meets itself.
    const float repeats = std::max(1.0f, std::round(k_TwoPi * widest / m_Tile));
    // Each ring's normal leans by the profile's slope; the seam column repeats the first.
    for (size_t i = 0; i < rows; ++i) {
        // The slope is taken between the neighbours on both sides, or from the one neighbour at an
        // end, which smooths the shading over the bends.
        const LatheKey& prev = profile[i == 0 ? 0 : i - 1];
        const LatheKey& next = profile[i + 1 < rows ? i + 1 : i];
        const float dr = next.radius - prev.radius, dy = next.y - prev.y;
        float vAlong = 0.0f;
        // The v coordinate follows the length of the profile, not its height, so a flat shoulder
        // is not left with a stretched picture.
        for (size_t k = 1; k <= i; ++k) {
            vAlong += std::hypot(profile[k].radius - profile[k - 1].radius, profile[k].y - profile[k - 1].y);
        }
        for (int j = 0; j <= sides; ++j) {
            const float th = k_TwoPi * static_cast<float>(j) / static_cast<float>(sides);
            const Vec3 radial(std::cos(th), 0.0f, std::sin(th));
            const Vec3 local = radial * profile[i].radius + Vec3(0.0f, profile[i].y, 0.0f);
            // A straight wall has dr = 0 and gives the plain radial direction. Going from radius 1
            // to 0 over a rise of 1 tilts it halfway up. Keys that run back down turn it towards
            // the axis, as the inside of a bowl needs, so the order of the keys decides which side
            // is out.
            const Vec3 normal = eng::Normalized(radial * dy - Vec3(0.0f, dr, 0.0f));
            const float around = static_cast<float>(j) / static_cast<float>(sides);
            Add(at.Point(local), at.Direction(normal), Vec2(around * repeats, vAlong / m_Tile));
        }
    }
    const uint32_t stride = static_cast<uint32_t>(sides + 1);
    for (size_t i = 0; i + 1 < rows; ++i) {
        for (int j = 0; j < sides; ++j) {
            // a and b lie on ring i, c and d straight after them on the next ring.
            const uint32_t a = static_cast<uint32_t>(first + i * stride + static_cast<size_t>(j));
            const uint32_t b = a + 1, c = a + stride, d = a + stride + 1;
            const Vec3 outward = m_Normals[a] + m_Normals[d];
            // Where a ring has shrunk to a point, two corners coincide and that half of the quad
            // has no area. It is skipped and the other half closes the tip.
            if (eng::LengthSquared(m_Positions[b] - m_Positions[a]) > 1e-12f) Tri(sub, a, b, d, outward);
            if (eng::LengthSquared(m_Positions[d] - m_Positions[c]) > 1e-12f) Tri(sub, a, d, c, outward);
        }
    }
    if (!capEnds) return;
    // The caps have vertices of their own, because the rings carry the wall's normals and would
    // shade the flat end as if it were round. A radius close to zero has nothing to close.
    auto cap = [&](const LatheKey& key, float facing) {
        if (key.radius <= 1e-5f) return;
        const Vec3 n = at.Direction(Vec3(0.0f, facing, 0.0f));
        const uint32_t centre = Add(at.Point(Vec3(0.0f, key.y, 0.0f)), n, Vec2(0.5f));
        uint32_t previous = 0;
        for (int j = 0; j <= sides; ++j) {
            const float th = k_TwoPi * static_cast<float>(j) / static_cast<float>(sides);
            const Vec3 local(std::cos(th) * key.radius, key.y, std::sin(th) * key.radius);
            const uint32_t v =
                Add(at.Point(local), n,
                    Vec2(0.5f + std::cos(th) * key.radius / m_Tile, 0.5f + std::sin(th) * key.radius / m_Tile));
            if (j > 0) Tri(sub, centre, previous, v, n);
            previous = v;
        }
    };
    // The first key is taken as the bottom and the last as the top, so a capped profile should run
    // upwards.
    cap(profile.front(), -1.0f);
    cap(profile.back(), 1.0f);
}

// Stands on the placement's origin and rises along local Y. A radius of zero at one end makes a
// cone, as Lathe leaves out that cap and the collapsed triangles.
void ShapeBuilder::Cylinder(int sub, const Placement& at, float radiusBottom, float radiusTop, float height,
                            int sides) {
    const LatheKey keys[2] = {{radiusBottom, 0.0f}, {radiusTop, height}};
    Lathe(sub, at, keys, sides, true);
}

// Path points are in the builder's own space, with no placement. If path and radii differ in
// length, the surplus of the longer one is ignored.
void ShapeBuilder::Tube(int sub, std::span<const Vec3> path, std::span<const float> radii, int sides, bool capEnds) {
    const size_t n = std::min(path.size(), radii.size());
    if (n < 2 || sides < 3) return;
    const size_t first = m_Positions.size();
    // The ring frame is carried along the path so that the tube does not twist.
    Vec3 tangent = eng::Normalized(path[1] - path[0]);
    Vec3 side = Across(tangent);
    float along = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        const Vec3 next = i + 1 < n ? path[i + 1] : path[i];
        const Vec3 prev = i > 0 ? path[i - 1] : path[i];
        // Inner points take the direction from the previous point to the next, so a ring at a bend
        // leans halfway between the two stretches. If those two points coincide, the last frame is
        // kept.
        const Vec3 t = eng::Normalized(next - prev);
        if (eng::LengthSquared(t) > 0.0f) {
            // Takes out the part of the old side that lies along the new tangent, the smallest
            // turn that squares it again. If the path turns right along the old side, nothing is
            // left and a fresh direction is picked.
            side = eng::Normalized(side - t * eng::Dot(side, t));
            if (eng::LengthSquared(side) < 0.5f) side = Across(t);
            tangent = t;
        }
        const Vec3 up = eng::Cross(tangent, side);
        if (i > 0) along += eng::Distance(path[i], path[i - 1]);
        for (int j = 0; j <= sides; ++j) {
            const float th = k_TwoPi * static_cast<float>(j) / static_cast<float>(sides);
            const Vec3 radial = side * std::cos(th) + up * std::sin(th);
            // The normal is purely radial and ignores any change of radius. The picture goes round
            // once whatever the girth, while v counts the length travelled.
            Add(path[i] + radial * radii[i], radial,
                Vec2(static_cast<float>(j) / static_cast<float>(sides), along / m_Tile));
        }
    }
    const uint32_t stride = static_cast<uint32_t>(sides + 1);
    for (size_t i = 0; i + 1 < n; ++i) {
        for (int j = 0; j < sides; ++j) {
            const uint32_t a = static_cast<uint32_t>(first + i * stride + static_cast<size_t>(j));
            const Vec3 outward = m_Normals[a] + m_Normals[a + stride + 1];
            Tri(sub, a, a + 1, a + stride + 1, outward);
            Tri(sub, a, a + stride + 1, a + stride, outward);
        }
    }
    if (!capEnds) return;
    // The start cap looks back along the first stretch and the end cap on along the last. The rim
    // repeats the ring's positions with that flat normal, and its single uv gives the cap one
    // colour.
    for (size_t end : {size_t{0}, n - 1}) {
        const Vec3 out = end == 0 ? eng::Normalized(path[0] - path[1]) : eng::Normalized(path[n - 1] - path[n - 2]);
        const uint32_t centre = Add(path[end], out, Vec2(0.5f));
        const uint32_t ring = static_cast<uint32_t>(first + end * stride);
        std::vector<uint32_t> rim;
        for (int j = 0; j <= sides; ++j)
            rim.push_back(Add(m_Positions[ring + static_cast<uint32_t>(j)], out, Vec2(0.5f)));
        for (int j = 0; j < sides; ++j)
            Tri(sub, centre, rim[static_cast<size_t>(j)], rim[static_cast<size_t>(j) + 1], out);
    }
}

// Rows run from the top pole at phi = 0 to the bottom one at pi. The picture is laid once over the
// whole surface, not by m_Tile.
void ShapeBuilder::Ellipsoid(int sub, const Placement& at, Vec3 radii, int bands, int sectors) {
    if (bands < 2 || sectors < 3) return;
    const size_t first = m_Positions.size();
    for (int i = 0; i <= bands; ++i) {
        const float phi = std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(bands);
        for (int j = 0; j <= sectors; ++j) {
            const float th = k_TwoPi * static_cast<float>(j) / static_cast<float>(sectors);
            const Vec3 unit(std::sin(phi) * std::cos(th), std::cos(phi), std::sin(phi) * std::sin(th));
            // Dividing by the radii gives the true normal of a stretched sphere, so no radius may
            // be zero. With radii (2, 1, 1), the unit point (0.71, 0.71, 0) yields (0.35, 0.71, 0)
            // before normalizing, leaning to the flatter side.
            const Vec3 normal = eng::Normalized(Vec3(unit.x / radii.x, unit.y / radii.y, unit.z / radii.z));
            Add(at.Point(unit * radii), at.Direction(normal),
                Vec2(static_cast<float>(j) / static_cast<float>(sectors),
                     static_cast<float>(i) / static_cast<float>(bands)));
        }
    }
    const uint32_t stride = static_cast<uint32_t>(sectors + 1);
    for (int i = 0; i < bands; ++i) {
        for (int j = 0; j < sectors; ++j) {
            const uint32_t a =
                static_cast<uint32_t>(first) + static_cast<uint32_t>(i) * stride + static_cast<uint32_t>(j);
            const Vec3 outward = m_Normals[a] + m_Normals[a + stride + 1];
            // The first row's upper corners all lie on the top pole and the last row's lower ones
            // on the bottom pole, so each of those rows keeps one triangle per sector. With 8
            // bands and 12 sectors that makes 168.
            if (i > 0) Tri(sub, a, a + stride, a + 1, outward);
            if (i < bands - 1) Tri(sub, a + 1, a + stride, a + stride + 1, outward);
        }
    }
}

// The outline lies in local x and z and rises from y = 0 to height, which must be positive for the
// upper cap to face up. Its corners may run either way round. The side normals and the fan caps
// both work from the corners' mean, so the outline should be convex.
void ShapeBuilder::Slab(int sub, const Placement& at, std::span<const Vec2> outline, float height) {
    const size_t n = outline.size();
    if (n < 3) return;
    Vec2 mid(0.0f);
    for (const Vec2& p : outline) mid += p;
    mid /= static_cast<float>(n);
    for (size_t i = 0; i < n; ++i) {
        const Vec2 a = outline[i], b = outline[(i + 1) % n];
        const Vec2 edge = b - a;
        // A quarter turn of the edge, flipped if it points towards the mean. In a unit square, the
        // edge (0,0) to (1,0) gives (0, 0, -1), which already points away from (0.5, 0.5).
        Vec3 out(edge.y, 0.0f, -edge.x);
        if (eng::Dot(out, Vec3(a.x - mid.x, 0.0f, a.y - mid.y)) < 0.0f) out = -out;
        Quad(sub, at.Point(Vec3(a.x, 0.0f, a.y)), at.Point(Vec3(b.x, 0.0f, b.y)), at.Point(Vec3(b.x, height, b.y)),
             at.Point(Vec3(a.x, height, a.y)), at.Direction(out));
    }
    for (float y : {0.0f, height}) {
        const Vec3 n3 = at.Direction(Vec3(0.0f, y > 0.0f ? 1.0f : -1.0f, 0.0f));
        const uint32_t centre = AddBoxMapped(at.Point(Vec3(mid.x, y, mid.y)), n3);
        std::vector<uint32_t> rim;
        for (const Vec2& p : outline) rim.push_back(AddBoxMapped(at.Point(Vec3(p.x, y, p.y)), n3));
        for (size_t i = 0; i < n; ++i) Tri(sub, centre, rim[i], rim[(i + 1) % n], n3);
    }
}

// Copies the other's vertices through the placement and its submesh s into firstSub + s, adding
// lists where needed. The uvs are copied unchanged, so the pattern moves with the piece and is not
// fitted again to its new place.
void ShapeBuilder::Append(const ShapeBuilder& other, const Placement& at, int firstSub) {
    // Taken before the copy, since the other's index 0 lands here: with 24 vertices present, its
    // index 5 becomes 29.
    const uint32_t base = static_cast<uint32_t>(m_Positions.size());
    for (size_t i = 0; i < other.m_Positions.size(); ++i) {
        m_Positions.push_back(at.Point(other.m_Positions[i]));
        m_Normals.push_back(at.Direction(other.m_Normals[i]));
        m_Uvs.push_back(other.m_Uvs[i]);
    }
    for (int s = 0; s < other.SubMeshCount(); ++s) {
        const int target = firstSub + s;
        if (target >= SubMeshCount()) m_Triangles.resize(static_cast<size_t>(target) + 1);
        auto& list = m_Triangles[static_cast<size_t>(target)];
        for (uint32_t index : other.m_Triangles[static_cast<size_t>(s)]) list.push_back(base + index);
    }
}

// Only the triangle lists change; the vertices stay whole, so the indices remain valid. The lists
// keep their order but not their numbers, so a caller must drop the materials of empty ones to
// match. A builder with no triangles keeps one empty list.
ShapeBuilder ShapeBuilder::Compacted() const {
    ShapeBuilder out(*this);
    out.m_Triangles.clear();
    for (const auto& list : m_Triangles) {
        if (!list.empty()) out.m_Triangles.push_back(list);
    }
    if (out.m_Triangles.empty()) out.m_Triangles.emplace_back();
    return out;
}

std::shared_ptr<eng::Mesh> ShapeBuilder::ToMesh(const std::string& name) const {
    auto mesh = eng::Mesh::Create(name);
    if (m_Positions.size() > k_Max16BitVertices) mesh->SetIndexFormat(eng::IndexFormat::UInt32);
    mesh->SetVertices(m_Positions);
    mesh->SetNormals(m_Normals);
    mesh->SetUVs(m_Uvs);
    // Only empty submeshes at the end are cut. One in the middle stays, so the numbers of those
    // after it still match their materials; with lists 0 and 2 filled out of 5, three remain.
    int used = SubMeshCount();
    while (used > 1 && m_Triangles[static_cast<size_t>(used) - 1].empty()) --used;
    mesh->SetSubMeshCount(used);
    for (int s = 0; s < used; ++s) mesh->SetTriangles(m_Triangles[static_cast<size_t>(s)], s);
    mesh->RecalculateBounds();
    return mesh;
}

// Centred on the origin in the xy plane and facing -z, with the whole picture laid over it once at
// any size. The corners go bottom left, top left, top right, bottom right.
std::shared_ptr<eng::Mesh> FlatQuad(const char* name, float width, float height) {
    const float w = width * 0.5f;
    const float h = height * 0.5f;
    auto mesh = eng::Mesh::Create(name);
    const std::array<eng::Vec3, 4> positions = {eng::Vec3(-w, -h, 0), eng::Vec3(-w, h, 0), eng::Vec3(w, h, 0),
                                                eng::Vec3(w, -h, 0)};
    const std::array<eng::Vec3, 4> normals = {eng::Vec3(0, 0, -1), eng::Vec3(0, 0, -1), eng::Vec3(0, 0, -1),
                                              eng::Vec3(0, 0, -1)};
    const std::array<eng::Vec2, 4> uvs = {eng::Vec2(0, 0), eng::Vec2(0, 1), eng::Vec2(1, 1), eng::Vec2(1, 0)};
    // In this order the cross product of the edges points to -z, as the normals do, the same rule
    // that Tri keeps.
    const std::array<uint32_t, 6> triangles = {0, 1, 2, 0, 2, 3};
    mesh->SetVertices(positions);
    mesh->SetNormals(normals);
    mesh->SetUVs(uvs);
    mesh->SetTriangles(triangles);
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace qm
