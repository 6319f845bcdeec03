/*
 * Turns segment profiles, ellipsoids and capsules into triangle meshes by filling a Builder and
 * handing it to ToMesh. A segment first fixes a height range for each sector line, shortened by
 * the plane when there is a cut, then lays a grid of rings over those ranges. Poles and the cut
 * cap come after the grid because they read its end rings back. Winding is left to Builder::Tri,
 * which needs no more than a rough outward direction.
 */
#include "game/body/mesh/MannequinMesh.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/render/Mesh.h"

namespace qm {

using eng::Vec2;
using eng::Vec3;

namespace {

constexpr float k_TwoPi = 2.0f * std::numbers::pi_v<float>;
constexpr float k_HeightStep = 0.002f;  // m either side for the height tangent
constexpr float k_AngleStep = 0.01f;    // rad either side for the angle tangent
constexpr int k_Bisections = 24;        // halvings of the crossing search: far below a micrometre
// The cap's layers lift off the cut so that flesh, bone and skin never fight over one depth.
constexpr float k_InnerLift = 0.002f, k_CentreLift = 0.003f, k_BoneLift = 0.0005f;  // m
constexpr float k_OuterV = 0.02f, k_InnerV = 0.98f;  // texture rows of the flesh ring's edges
constexpr float k_CapsuleBoneFraction = 0.32f;

}  // namespace

// Crosses two central differences of Point, one along the height and one around the axis, so the
// normal follows the taper of the profile as well as its ellipse.
Vec3 MannequinMesh::SurfaceNormal(const SegmentProfile& p, float y, float th) {
    const Vec3 ty = (p.Point(y + k_HeightStep, th) - p.Point(y - k_HeightStep, th)) / (2.0f * k_HeightStep);
    const Vec3 tt = (p.Point(y, th + k_AngleStep) - p.Point(y, th - k_AngleStep)) / (2.0f * k_AngleStep);
    float rx = 0.0f, rz = 0.0f;
    p.Sample(y, rx, rz);
    const Vec3 radial = eng::Normalized(Vec3(std::cos(th) * rx, 0.0f, std::sin(th) * rz));
    Vec3 n = eng::Cross(ty, tt);
    // Where both radii are zero the angle tangent vanishes and so does the cross product; the
    // radial direction, or forward when that is zero too, stands in to avoid a division by zero.
    if (eng::Length(n) > 1e-9f) {
        n = n / eng::Length(n);
    } else {
        n = eng::LengthSquared(radial) <= 1e-12f ? eng::k_Forward : radial;
    }
    if (eng::Dot(n, radial) < 0.0f) n = -n;
    return n;
}

float MannequinMesh::CrossingY(const SegmentProfile& p, const CutPlane& plane, float theta, float lo, float hi) {
    if (plane.Side(p.Point(lo, theta)) >= 0.0f) return lo;
    if (plane.Side(p.Point(hi, theta)) <= 0.0f) return hi;
    for (int i = 0; i < k_Bisections; ++i) {
        const float mid = (lo + hi) * 0.5f;
        if (plane.Side(p.Point(mid, theta)) < 0.0f) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
    return (lo + hi) * 0.5f;
}

std::shared_ptr<eng::Mesh> MannequinMesh::Segment(const std::string& name, const SegmentProfile& p,
                                                  const std::optional<CutPlane>& cut, bool keepDistal,
                                                  float boneFraction) {
    Builder b;
    const float y0 = p.Y0(), y1 = p.Y1();
    // One column more than there are sectors: the last repeats the first at a full turn, so the
    // cap can give the seam two different u values.
    constexpr int columns = Sides + 1;
    std::array<float, columns> bottom{}, top{}, theta{};
    for (int j = 0; j < columns; ++j) {
        theta[static_cast<size_t>(j)] = static_cast<float>(j) / Sides * k_TwoPi;
        float lo = y0, hi = y1;
        if (cut) {
            const float crossing = CrossingY(p, *cut, theta[static_cast<size_t>(j)], y0, y1);
            (keepDistal ? lo : hi) = crossing;
        }
        bottom[static_cast<size_t>(j)] = lo;
        top[static_cast<size_t>(j)] = hi;
    }

    std::vector<uint32_t> grid(static_cast<size_t>((Rings + 1) * columns));
    for (int i = 0; i <= Rings; ++i) {
        for (int j = 0; j < columns; ++j) {
            const size_t c = static_cast<size_t>(j);
            // Each column spreads its rings over its own range, which tilts the end ring onto a
            // slanted plane. With y0 = 0, y1 = 0.4 and a crossing at 0.1, ring 7 of 14 sits at
            // 0.05 on the stump and at 0.25 on the distal piece.
            const float y = bottom[c] + (static_cast<float>(i) / Rings) * (top[c] - bottom[c]);
            grid[static_cast<size_t>(i * columns + j)] =
                b.Add(p.Point(y, theta[c]), SurfaceNormal(p, y, theta[c]), Vec2(0.0f));
        }
    }
    auto at = [&](int i, int j) { return grid[static_cast<size_t>(i * columns + j)]; };
    for (int i = 0; i < Rings; ++i) {
        for (int j = 0; j < Sides; ++j) {
            // The normals at both ends of the shared diagonal are summed, so the two triangles of
            // a cell are wound by the same direction.
            const Vec3 outward = eng::Normalized(b.n[at(i, j)] + b.n[at(i + 1, j + 1)]);
            b.Tri(0, at(i, j), at(i + 1, j), at(i + 1, j + 1), outward);
            b.Tri(0, at(i, j), at(i + 1, j + 1), at(i, j + 1), outward);
        }
    }

    // A cut replaces the pole on the side it removed.
    if (p.closeStart && !(cut && keepDistal)) Pole(b, grid, 0, Sides, Vec3(0.0f, y0, 0.0f), Vec3(0.0f, -1.0f, 0.0f));
    if (p.closeEnd && (!cut || keepDistal)) Pole(b, grid, Rings, Sides, Vec3(0.0f, y1, 0.0f), Vec3(0.0f, 1.0f, 0.0f));
    if (cut) {
        // The distal piece lies on the positive side of the plane, so its cut face is ring 0 and
        // looks against the plane's normal; the stump's is the last ring and looks along it.
        if (keepDistal) {
            Cap(b, grid, 0, Sides, -cut->normal, boneFraction);
        } else {
            Cap(b, grid, Rings, Sides, cut->normal, boneFraction);
        }
    }
    return b.ToMesh(name);
}

// Closes a ring with a fan around one new vertex. The ring's own grid vertices are reused with
// their side normals, so shading blends from the wall into the pole.
void MannequinMesh::Pole(Builder& b, const std::vector<uint32_t>& grid, int ring, int sides, Vec3 pole, Vec3 dir) {
    const size_t row = static_cast<size_t>(ring * (sides + 1));
    const uint32_t centre = b.Add(pole, dir);
    for (int i = 0; i < sides; ++i) {
        b.Tri(0, centre, grid[row + static_cast<size_t>(i)], grid[row + static_cast<size_t>(i) + 1], dir);
    }
}

void MannequinMesh::Cap(Builder& b, const std::vector<uint32_t>& grid, int ring, int sides, Vec3 normal,
                        float boneFraction) {
    const float f = std::clamp(boneFraction, 0.0f, 1.0f);
    const size_t row = static_cast<size_t>(ring * (sides + 1));
    // Returns a copy, so a point taken from here stays valid while Add grows b.v.
    auto ringPoint = [&](int j) { return b.v[grid[row + static_cast<size_t>(j)]]; };
    Vec3 c(0.0f);
    // Stops short of column `sides`, which repeats column 0 and would pull the centroid towards
    // the seam.
    for (int j = 0; j < sides; ++j) c += ringPoint(j);
    c /= static_cast<float>(std::max(sides, 1));

    std::vector<uint32_t> outer, inner, rim;
    for (int j = 0; j <= sides; ++j) {
        const float u = 2.0f * static_cast<float>(j) / static_cast<float>(sides);
        const Vec3 edge = ringPoint(j);
        // The rim of the cut gets new vertices in place of the grid's, because the cap needs its
        // own flat normal and texture coordinates.
        outer.push_back(b.Add(edge, normal, Vec2(u, k_OuterV)));
        // f is measured from the centroid outwards: with 0.32, an edge point 5 cm away puts the
        // bone's border at 1.6 cm and leaves the rest to flesh. At 0 the bone disc has no area, at
        // 1 the flesh shrinks to a thin lip.
        inner.push_back(b.Add(c + (edge - c) * f + normal * k_InnerLift, normal, Vec2(u, k_InnerV)));
    }
    const uint32_t centre = b.Add(c + normal * k_CentreLift, normal, Vec2(1.0f, k_OuterV));
    for (int j = 0; j <= sides; ++j) {
        const float u = 2.0f * static_cast<float>(j) / static_cast<float>(sides);
        // The bone's rim sits 0.5 mm above the flesh's inner edge, 2.5 mm off the cut, and the
        // centre at 3 mm, which makes the disc very slightly domed.
        rim.push_back(b.Add(b.v[inner[static_cast<size_t>(j)]] + normal * k_BoneLift, normal, Vec2(u, k_InnerV)));
    }
    for (size_t j = 0; j < static_cast<size_t>(sides); ++j) {
        b.Tri(1, outer[j], outer[j + 1], inner[j + 1], normal);
        b.Tri(1, outer[j], inner[j + 1], inner[j], normal);
        b.Tri(2, centre, rim[j], rim[j + 1], normal);
    }
}

std::shared_ptr<eng::Mesh> MannequinMesh::Ellipsoid(const std::string& name, Vec3 c, Vec3 radii, int lat, int lon,
                                                    const std::optional<eng::Quat>& rot) {
    Builder b;
    const eng::Quat r = rot.value_or(eng::Quat::Identity());
    lat = std::max(lat, 1);
    lon = std::max(lon, 1);
    const int stride = lon + 1;
    for (int i = 0; i <= lat; ++i) {
        const float phi = static_cast<float>(i) * std::numbers::pi_v<float> / static_cast<float>(lat);
        for (int j = 0; j <= lon; ++j) {
            const float th = k_TwoPi * static_cast<float>(j) / static_cast<float>(lon);
            const Vec3 point(radii.x * std::sin(phi) * std::cos(th), radii.y * std::cos(phi),
                             radii.z * std::sin(phi) * std::sin(th));
            // Dividing by the radii, where the point multiplies by them, gives the true ellipsoid
            // normal; the point's own direction would be right for a sphere only. No radius may be
            // zero.
            const Vec3 normal = eng::Normalized(Vec3(std::sin(phi) * std::cos(th) / radii.x, std::cos(phi) / radii.y,
                                                     std::sin(phi) * std::sin(th) / radii.z));
            b.Add(c + r * point, r * normal);
        }
    }
    auto at = [&](int i, int j) { return static_cast<uint32_t>(i * stride + j); };
    // A single band touches both poles and yields no triangles, so lat must be at least 2 for a
    // surface. With lat 8 and lon 12 there are 2 * 12 * 7 = 168.
    for (int i = 0; i < lat; ++i) {
        for (int j = 0; j < lon; ++j) {
            const Vec3 outward = eng::Normalized(b.n[at(i, j)] + b.n[at(i + 1, j + 1)]);
            // The bands at the poles keep only the triangle that has area.
            if (i > 0) b.Tri(0, at(i, j), at(i + 1, j), at(i, j + 1), outward);
            if (i < lat - 1) b.Tri(0, at(i, j + 1), at(i + 1, j), at(i + 1, j + 1), outward);
        }
    }
    return b.ToMesh(name);
}

std::shared_ptr<eng::Mesh> MannequinMesh::Capsule(const std::string& name, float length, float radius,
                                                  float tipRadius) {
    // The domes are approximated by keys that stop short of a point, and the poles close the small
    // remaining discs. A length of 0.3 with radii 0.05 and 0.04 spans y from -0.045 to 0.338. The
    // length must be positive to keep the keys in increasing order.
    const SegmentProfile profile(true, true,
                                 {{-0.9f * radius, 0.45f * radius, 0.45f * radius},
                                  {-0.35f * radius, 0.92f * radius, 0.92f * radius},
                                  {0.0f, radius, radius},
                                  {length, tipRadius, tipRadius},
                                  {length + 0.4f * tipRadius, 0.9f * tipRadius, 0.9f * tipRadius},
                                  {length + 0.95f * tipRadius, 0.4f * tipRadius, 0.4f * tipRadius}});
    return Segment(name, profile, std::nullopt, false, k_CapsuleBoneFraction);
}

}  // namespace qm
