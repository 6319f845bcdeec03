/*
 * Builds the thin meshes that carry gore: wound patches laid on a body part and the film that
 * covers a blade. A patch starts from a centre and a direction in the bone's space, which are
 * turned into two axes on the surface, along the wound and across it. A grid is laid over these
 * axes, fitted to a lathed segment, an ellipsoid or a plane, and raised a little off the surface.
 * Build then joins the grid into triangles, so the point order and cell counts of each patch must
 * agree with what it expects. The blade film makes its own triangles, as it has two separate
 * sheets.
 */
#include "game/body/mesh/GoreMesh.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "engine/math/Scalar.h"
#include "engine/render/Color.h"
#include "engine/render/Mesh.h"
#include "game/body/mesh/MannequinMesh.h"
#include "game/config/SwordDefinition.h"
#include "game/weapons/BladeShape.h"

namespace qm {

namespace {

constexpr float k_HeightStep = 0.002f;    // m: central differences along the segment
constexpr float k_AngleStep = 0.01f;      // rad: and around it
constexpr float k_FilmEdgeGap = 0.0004f;  // m the film stands past the blade's edges
constexpr float k_FilmFaceGap = 0.0006f;  // m it floats above the blade's faces
constexpr float k_FilmTipGap = 0.001f;    // m it stops short of the point

// `along` without its part along n, or the first usable fallback; unit, or zero.
eng::Vec3 AlongSurface(eng::Vec3 along, eng::Vec3 n) {
    eng::Vec3 u = along;
    if (eng::LengthSquared(n) >= std::numeric_limits<float>::epsilon())
        u = along - n * (eng::Dot(along, n) / eng::LengthSquared(n));
    // With nothing left of the direction, any tangent will do. If n is vertical, the cross product
    // with up vanishes as well and right takes over.
    if (eng::LengthSquared(u) < 1e-8f) u = eng::Cross(n, eng::k_Up);
    if (eng::LengthSquared(u) < 1e-8f) u = eng::Cross(n, eng::k_Right);
    return eng::Normalized(u);
}

}  // namespace

std::shared_ptr<eng::Mesh> GoreMesh::SegmentPatch(const SegmentProfile& p, eng::Vec3 centerL, eng::Vec3 alongL,
                                                  float length, float width, int nu, int nv) {
    // At least one cell each way, or the grid steps below would divide by zero.
    nu = std::max(nu, 1);
    nv = std::max(nv, 1);
    const float y0 = p.Y0();
    const float y1 = p.Y1();
    // A centre beyond the segment's ends is moved to the nearest end, where the profile has a
    // ring.
    const float yc = std::clamp(centerL.y, y0, y1);
    float rx = 0.0f;
    float rz = 0.0f;
    p.Sample(yc, rx, rz);
    // Dividing by the radii gives the angle that the elliptical ring is drawn by, not the plain
    // direction. With radii 0.05 and 0.025, the point x 0.03, z 0.015 gives 0.6 and 0.6, so 45
    // degrees, where the plain angle would be about 27. The floor on the radii keeps a pinched end
    // from dividing by zero.
    const float thetaC = std::atan2(centerL.z / std::max(rz, 1e-4f), centerL.x / std::max(rx, 1e-4f));
    const eng::Vec3 n = MannequinMesh::SurfaceNormal(p, yc, thetaC);
    // Movement of the surface point per metre of height. It leans with the taper, so it is neither
    // exactly vertical nor of unit length.
    const eng::Vec3 eY =
        (p.Point(yc + k_HeightStep, thetaC) - p.Point(yc - k_HeightStep, thetaC)) / (2.0f * k_HeightStep);
    const eng::Vec3 eTraw =
        (p.Point(yc, thetaC + k_AngleStep) - p.Point(yc, thetaC - k_AngleStep)) / (2.0f * k_AngleStep);
    // Metres travelled per radian around the ring. The floor of a millimetre stops the angles
    // below from blowing up where the ring is tiny.
    const float arc = std::max(eng::Length(eTraw), 0.001f);
    const eng::Vec3 eT = eTraw / arc;
    eng::Vec3 u = alongL;
    if (eng::LengthSquared(n) >= std::numeric_limits<float>::epsilon())
        u = alongL - n * (eng::Dot(alongL, n) / eng::LengthSquared(n));
    // A direction that runs straight into the surface leaves no tangent, so the patch then runs
    // around the segment.
    if (eng::LengthSquared(u) < 1e-8f) u = eTraw;
    u = eng::Normalized(u);
    const eng::Vec3 s = eng::Normalized(eng::Cross(n, u));
    // Both patch axes are rewritten as amounts of height and of distance around, since the grid is
    // walked in those two.
    float uy = 0.0f, ut = 0.0f, sy = 0.0f, st = 0.0f;
    Tangent(eY, eT, u, uy, ut);
    Tangent(eY, eT, s, sy, st);
    std::vector<eng::Vec3> verts, normals;
    std::vector<eng::Vec2> uvs;
    for (int i = 0; i <= nv; ++i) {
        const float v = 2.0f * static_cast<float>(i) / static_cast<float>(nv) - 1.0f;
        const float h = v * width / 2.0f;
        for (int j = 0; j <= nu; ++j) {
            const float a = (static_cast<float>(j) / static_cast<float>(nu) - 0.5f) * length;
            // Rows that would pass an end of the segment are pressed onto it instead of hanging in
            // the air.
            const float y = std::clamp(yc + a * uy + h * sy, y0, y1);
            // Distance around becomes an angle through arc: 0.02 m where a radian spans 0.04 m
            // turns by 0.5 rad.
            const float theta = thetaC + (a * ut + h * st) / arc;
            const eng::Vec3 normal = MannequinMesh::SurfaceNormal(p, y, theta);
            // Raised along the local normal so that the patch doesn't coincide with the surface
            // under it.
            verts.push_back(p.Point(y, theta) + normal * Lift);
            normals.push_back(normal);
            uvs.emplace_back(static_cast<float>(j) / static_cast<float>(nu), v);
        }
    }
    return Build("WoundPatch", verts, normals, uvs, nu, nv);
}

// Finds a and b so that a * eY + b * eT comes closest to t. The axes may be skewed, so plain dot
// products won't do. With eY (1, 1, 0), eT (1, 0, 0) and t (0, 1, 0), g is 1 and h is 1, which
// gives a = 1 and b = -1, and eY - eT is indeed t.
void GoreMesh::Tangent(eng::Vec3 eY, eng::Vec3 eT, eng::Vec3 t, float& a, float& b) {
    const float g = eng::Dot(eY, eT);
    const float yy = eng::LengthSquared(eY);
    const float tt = eng::LengthSquared(eT);
    const float h = yy * tt - g * g;
    // Parallel or vanishing axes have no unique answer and would divide by almost zero.
    if (std::fabs(h) < 1e-8f) {
        a = eng::Dot(eY, t);
        b = eng::Dot(eT, t);
        return;
    }
    a = (tt * eng::Dot(eY, t) - g * eng::Dot(eT, t)) / h;
    b = (yy * eng::Dot(eT, t) - g * eng::Dot(eY, t)) / h;
}

// Moves q onto the ellipsoid along the ray from its centre, which in general is not the nearest
// surface point.
eng::Vec3 GoreMesh::OnEllipsoid(eng::Vec3 c, eng::Vec3 radiiIn, eng::Vec3 q, eng::Vec3& normal) {
    // A flat ellipsoid would divide by zero: it keeps a tenth of a millimetre.
    const eng::Vec3 radii = glm::max(glm::abs(radiiIn), eng::Vec3(1e-4f));
    eng::Vec3 d = q - c;
    // The centre itself has no direction, so forward stands in and k can't be zero.
    if (eng::LengthSquared(d) < 1e-10f) d = eng::k_Forward;
    // The length of d measured in radii: 0.2 along an axis of radius 0.1 gives 2, and d / k then
    // ends on the surface.
    const float k = std::sqrt((d.x / radii.x) * (d.x / radii.x) + (d.y / radii.y) * (d.y / radii.y) +
                              (d.z / radii.z) * (d.z / radii.z));
    const eng::Vec3 p = c + d / k;
    // Dividing by the squared radii gives the true surface normal, which matches the ray's
    // direction on a sphere but not on a stretched shape.
    normal = eng::Normalized(eng::Vec3((p.x - c.x) / (radii.x * radii.x), (p.y - c.y) / (radii.y * radii.y),
                                       (p.z - c.z) / (radii.z * radii.z)));
    return p;
}

// Lays a flat grid on the tangent plane at the wound's centre and pulls every point back to the
// surface. Large patches therefore come out shorter than asked: on a sphere of radius 0.1, a point
// 0.1 along the plane lands at 45 degrees, only 0.079 along the surface.
std::shared_ptr<eng::Mesh> GoreMesh::EllipsoidPatch(eng::Vec3 c, eng::Vec3 radii, eng::Vec3 centerL, eng::Vec3 alongL,
                                                    float length, float width, int nu, int nv) {
    nu = std::max(nu, 1);
    nv = std::max(nv, 1);
    eng::Vec3 n;
    const eng::Vec3 p0 = OnEllipsoid(c, radii, centerL, n);
    const eng::Vec3 u = AlongSurface(alongL, n);
    const eng::Vec3 s = eng::Normalized(eng::Cross(n, u));
    std::vector<eng::Vec3> verts, normals;
    std::vector<eng::Vec2> uvs;
    for (int i = 0; i <= nv; ++i) {
        const float v = 2.0f * static_cast<float>(i) / static_cast<float>(nv) - 1.0f;
        for (int j = 0; j <= nu; ++j) {
            const float a = (static_cast<float>(j) / static_cast<float>(nu) - 0.5f) * length;
            eng::Vec3 normal;
            const eng::Vec3 q = OnEllipsoid(c, radii, p0 + u * a + s * (v * width / 2.0f), normal);
            verts.push_back(q + normal * Lift);
            normals.push_back(normal);
            uvs.emplace_back(static_cast<float>(j) / static_cast<float>(nu), v);
        }
    }
    return Build("WoundPatch", verts, normals, uvs, nu, nv);
}

std::shared_ptr<eng::Mesh> GoreMesh::FlatPatch(eng::Vec3 centerL, eng::Vec3 normalL, eng::Vec3 alongL, float length,
                                               float width) {
    // A zero normal has no direction to face, so the patch faces up.
    const eng::Vec3 n = eng::LengthSquared(normalL) > 1e-8f ? eng::Normalized(normalL) : eng::k_Up;
    const eng::Vec3 u = AlongSurface(alongL, n);
    // Already of unit length, because n and u are unit vectors at right angles.
    const eng::Vec3 s = eng::Cross(n, u);
    std::vector<eng::Vec3> verts, normals;
    std::vector<eng::Vec2> uvs;
    for (int i = 0; i <= 2; ++i) {
        const float v = static_cast<float>(i) - 1.0f;
        for (int j = 0; j <= 4; ++j) {
            const float w = static_cast<float>(j) * 0.25f;
            // Stands off by twice the lift of the fitted patches, as a plane can't follow any
            // bulge beneath it.
            verts.push_back(centerL + n * (2.0f * Lift) + u * ((w - 0.5f) * length) + s * (v * width / 2.0f));
            normals.push_back(n);
            uvs.emplace_back(w, v);
        }
    }
    return Build("WoundPatch", verts, normals, uvs, 4, 2);
}

// Expects nv + 1 rows of nu + 1 points each, with normals and UVs in the same order.
std::shared_ptr<eng::Mesh> GoreMesh::Build(const std::string& name, std::span<const eng::Vec3> verts,
                                           std::span<const eng::Vec3> normals, std::span<const eng::Vec2> uvs, int nu,
                                           int nv) {
    std::vector<uint32_t> tris;
    for (int i = 0; i < nv; ++i) {
        for (int j = 0; j < nu; ++j) {
            // Corner indices of one cell. With nu 4, row 1 and column 2 give a = 7, b = 8, f = 12
            // and g = 13.
            const auto a = static_cast<uint32_t>(i * (nu + 1) + j);
            const uint32_t b = a + 1;
            const uint32_t f = a + static_cast<uint32_t>(nu + 1);
            const uint32_t g = f + 1;
            // The winding is chosen per cell so that it agrees with the normal at its first
            // corner, whichever way the caller's axes turn. A collapsed first triangle gives 0 and
            // takes the first order.
            if (eng::Dot(normals[a], eng::Cross(verts[b] - verts[a], verts[f] - verts[a])) >= 0.0f)
                tris.insert(tris.end(), {a, b, f, b, g, f});
            else
                tris.insert(tris.end(), {a, f, b, b, f, g});
        }
    }
    auto mesh = eng::Mesh::Create(name);
    mesh->SetVertices(verts);
    mesh->SetNormals(normals);
    mesh->SetUVs(uvs);
    mesh->SetTriangles(tris, 0);
    mesh->RecalculateBounds();
    return mesh;
}

// Makes one sheet per blade face, with no triangles joining them at the edges. The first UV runs
// from 0 at the blade's start to 1 near the point, the second is the column's value across the
// width.
std::shared_ptr<eng::Mesh> GoreMesh::BladeFilm(const SwordDefinition& d, int segments) {
    segments = std::max(segments, 1);
    const float y0 = d.bladeStartY;
    const float y1 = BladeShape::PointY(d) - k_FilmTipGap;
    constexpr int k_Columns = static_cast<int>(BladeFilmColumns.size());
    std::vector<eng::Vec3> verts, normals;
    std::vector<eng::Vec2> uvs;
    std::vector<eng::Color32> colors;
    for (int face = 0; face < 2; ++face) {
        const float side = face == 0 ? 1.0f : -1.0f;
        for (int r = 0; r <= segments; ++r) {
            const float e = static_cast<float>(r) / static_cast<float>(segments);
            const float y = y0 + (y1 - y0) * eng::Clamp01(e);
            const float w = BladeShape::Width(d, y);
            for (const float c : BladeFilmColumns) {
                // The gap is scaled by the column too, so the middle stays centred: at column 1 a
                // width of 0.04 puts the vertex at 0.0204.
                verts.emplace_back((w / 2.0f + k_FilmEdgeGap) * c, y,
                                   side * (BladeShape::HalfThickness(d, c, y) + k_FilmFaceGap));
                // Normals point straight out from the flat of the blade and ignore any slope of
                // its faces.
                normals.emplace_back(0.0f, 0.0f, side);
                uvs.emplace_back(e, c);
                colors.push_back(eng::Color32{255, 0, 0, 0});
            }
        }
    }
    std::vector<uint32_t> tris;
    // The second face's vertices follow all of the first's, so its indices start this much higher.
    const auto faceSize = static_cast<uint32_t>((segments + 1) * k_Columns);
    for (int face = 0; face < 2; ++face) {
        const uint32_t base = static_cast<uint32_t>(face) * faceSize;
        for (int r = 0; r < segments; ++r) {
            for (int k = 0; k + 1 < k_Columns; ++k) {
                const uint32_t l = base + static_cast<uint32_t>(r * k_Columns + k);
                const uint32_t m = l + 1;
                const uint32_t g = l + static_cast<uint32_t>(k_Columns);
                const uint32_t h = g + 1;
                // Each face winds to face the way its normals point, away from the blade.
                if (face == 0)
                    tris.insert(tris.end(), {l, m, g, m, h, g});
                else
                    tris.insert(tris.end(), {l, g, m, m, g, h});
            }
        }
    }
    auto mesh = eng::Mesh::Create("BladeFilm");
    mesh->MarkDynamic();
    mesh->SetVertices(verts);
    mesh->SetNormals(normals);
    mesh->SetUVs(uvs);
    mesh->SetColors(colors);
    mesh->SetTriangles(tris, 0);
    mesh->RecalculateBounds();
    return mesh;
}

}  // namespace qm
