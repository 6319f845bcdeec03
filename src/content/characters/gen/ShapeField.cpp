/*
 * Folds primitives into one signed field, negative inside, and follows its slope to move points
 * onto the surface. Finish has to run once the primitives are set and before the field is read: it
 * fills the bounding spheres and the grid cells from which Eval takes a short list. Folding goes
 * in list order, so reordering can change the shape, and a carve cuts only what comes before it.
 * Nearest and Values instead ask the primitives one by one, without blending or layer.
 */
#include "content/characters/gen/ShapeField.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace qm::chargen {
namespace {

constexpr float k_GradientStep = 0.0005f;  // m, central differences
constexpr float k_FlatGradient = 1e-8f;    // squared; a gradient this small gives no direction
constexpr float k_Cell = 0.04f;            // m, the coarse grid of primitive lists
constexpr float k_Reach = 0.1f;            // m; near the surface a primitive farther than this cannot count

// Polynomial smooth minimum: equal to min when a and b differ by more than k.
float SmoothMin(float a, float b, float k) {
    if (k <= 0.0f) return std::min(a, b);
    // h is 1 where a equals b and 0 where they are k apart or more: a = b = 0.01 with k = 0.02
    // gives 0.01 - 0.005 = 0.005.
    const float h = std::max(k - std::abs(a - b), 0.0f) / k;
    return std::min(a, b) - h * h * k * 0.25f;
}
float SmoothMax(float a, float b, float k) { return -SmoothMin(-a, -b, k); }

// Round cone along +y from 0 (radius r0) to h (radius r1).
float RoundCone(eng::Vec3 p, float r0, float r1, float h) {
    const float qx = std::sqrt(p.x * p.x + p.z * p.z);
    const float qy = p.y;
    // Sine of the side's slope. h must not be zero, which Cone ensures with its minimum length.
    const float b = (r0 - r1) / h;
    const float a = std::sqrt(std::max(1.0f - b * b, 0.0f));
    const float k = -b * qx + a * qy;  // position along the axis of the tangent line
    if (k < 0.0f) return std::sqrt(qx * qx + qy * qy) - r0;
    if (k > a * h) return std::sqrt(qx * qx + (qy - h) * (qy - h)) - r1;
    return qx * a + qy * b - r0;
}

// Not a true distance for unequal radii, but zero on the surface. For a sphere of radius 0.1 and a
// point 0.2 from its centre, k0 is 2 and k1 is 20, which gives 0.1.
float EllipsoidValue(eng::Vec3 p, eng::Vec3 r) {
    const eng::Vec3 q = p / r;
    const eng::Vec3 s = p / (r * r);
    const float k0 = eng::Length(q);
    const float k1 = eng::Length(s);
    if (k1 < 1e-9f) return -std::min({r.x, r.y, r.z});
    return k0 * (k0 - 1.0f) / k1;
}

float BoxValue(eng::Vec3 p, eng::Vec3 half, float rounding) {
    const eng::Vec3 q = glm::abs(p) - half;
    const eng::Vec3 outside = glm::max(q, eng::Vec3(0.0f));
    return eng::Length(outside) + std::min(std::max({q.x, q.y, q.z}), 0.0f) - rounding;
}

}  // namespace

float Prim::Eval(eng::Vec3 p) const {
    const eng::Vec3 local = eng::Inverse(rotation) * (p - centre);
    switch (kind) {
        case PrimKind::Cone: {
            const float s = std::max(squash, 0.05f);
            const eng::Vec3 q{local.x, local.y, local.z / s};
            // Dividing z by s stretched the depths, so a flat cone would report too large a
            // distance: at s = 0.5 a gap of 0.02 in z reads as 0.04 and is scaled back to 0.02.
            return RoundCone(q, r0, r1, length) * std::min(1.0f, s);
        }
        case PrimKind::Ellipsoid:
            return EllipsoidValue(local, size);
        case PrimKind::Box:
            return BoxValue(local, size, r0);
    }
    return std::numeric_limits<float>::max();
}

void Prim::Finish() {
    switch (kind) {
        case PrimKind::Cone:
            boundCentre = centre + rotation * eng::Vec3(0.0f, length * 0.5f, 0.0f);
            boundRadius = length * 0.5f + std::max(r0, r1) * std::max(1.0f, squash);
            break;
        case PrimKind::Ellipsoid:
            boundCentre = centre;
            boundRadius = std::max({size.x, size.y, size.z});
            break;
        case PrimKind::Box:
            boundCentre = centre;
            boundRadius = eng::Length(size) + r0;
            break;
    }
}

Prim Cone(eng::Vec3 a, eng::Vec3 b, float ra, float rb, int bone, eng::Vec3 side, float squash, float blend) {
    Prim p;
    p.kind = PrimKind::Cone;
    p.centre = a;
    const eng::Vec3 axis = eng::Normalized(b - a);
    eng::Vec3 x = side - axis * eng::Dot(side, axis);
    // A side parallel to the axis leaves no perpendicular part, so a world axis stands in; that
    // one is not yet perpendicular, hence the second projection below.
    if (eng::LengthSquared(x) < 1e-8f) x = std::abs(axis.x) < 0.9f ? eng::k_Right : eng::k_Forward;
    x = eng::Normalized(x - axis * eng::Dot(x, axis));
    const eng::Vec3 z = glm::cross(x, axis);
    p.rotation = eng::LookRotation(z, axis);
    p.length = std::max(eng::Length(b - a), 1e-4f);
    p.r0 = ra;
    p.r1 = rb;
    p.squash = squash;
    p.bone = bone;
    p.blend = blend;
    return p;
}

Prim Ellipsoid(eng::Vec3 c, eng::Vec3 radii, const eng::Quat& rotation, int bone, float blend) {
    Prim p;
    p.kind = PrimKind::Ellipsoid;
    p.centre = c;
    p.size = radii;
    p.rotation = rotation;
    p.bone = bone;
    p.blend = blend;
    return p;
}

Prim RoundBox(eng::Vec3 c, eng::Vec3 half, float rounding, const eng::Quat& rotation, int bone, float blend) {
    Prim p;
    p.kind = PrimKind::Box;
    p.centre = c;
    p.size = half;
    p.r0 = rounding;
    p.rotation = rotation;
    p.bone = bone;
    p.blend = blend;
    return p;
}

void ShapeField::Finish() {
    m_Min = eng::Vec3(std::numeric_limits<float>::max());
    m_Max = eng::Vec3(-std::numeric_limits<float>::max());
    for (Prim& p : prims) {
        p.Finish();
        // A carve only removes material, so it cannot enlarge the bounds.
        if (p.carve) continue;
        m_Min = glm::min(m_Min, p.boundCentre - eng::Vec3(p.boundRadius));
        m_Max = glm::max(m_Max, p.boundCentre + eng::Vec3(p.boundRadius));
    }
    m_GridOrigin = m_Min - eng::Vec3(k_Reach);
    const eng::Vec3 extent = m_Max + eng::Vec3(k_Reach) - m_GridOrigin;
    for (int a = 0; a < 3; ++a) m_GridSize[a] = static_cast<int>(std::ceil(extent[a] / k_Cell));
    m_Cells.assign(static_cast<size_t>(m_GridSize[0]) * m_GridSize[1] * m_GridSize[2], {});
    const float halfDiagonal = std::sqrt(3.0f) * 0.5f * k_Cell;
    for (int z = 0; z < m_GridSize[2]; ++z) {
        for (int y = 0; y < m_GridSize[1]; ++y) {
            for (int x = 0; x < m_GridSize[0]; ++x) {
                const eng::Vec3 c = m_GridOrigin + (eng::Vec3(x, y, z) + eng::Vec3(0.5f)) * k_Cell;
                auto& list = m_Cells[(static_cast<size_t>(z) * m_GridSize[1] + y) * m_GridSize[0] + x];
                for (size_t i = 0; i < prims.size(); ++i) {
                    const Prim& q = prims[i];
                    // Measured from the cell's centre, so half a diagonal is added to cover the
                    // corners: with a blend of 0.02 the limit is about 0.035 + 0.1 + 0.02 = 0.155
                    // m. Indices go in ascending, which keeps the folding order of the full list.
                    if (eng::Length(c - q.boundCentre) - q.boundRadius <= halfDiagonal + k_Reach + q.blend) {
                        list.push_back(static_cast<int>(i));
                    }
                }
            }
        }
    }
}

float ShapeField::Eval(eng::Vec3 p) const {
    const eng::Vec3 g = (p - m_GridOrigin) / k_Cell;
    const int x = static_cast<int>(std::floor(g.x));
    const int y = static_cast<int>(std::floor(g.y));
    const int z = static_cast<int>(std::floor(g.z));
    if (x >= 0 && y >= 0 && z >= 0 && x < m_GridSize[0] && y < m_GridSize[1] && z < m_GridSize[2]) {
        const auto& list = m_Cells[(static_cast<size_t>(z) * m_GridSize[1] + y) * m_GridSize[0] + x];
        const float d = EvalList(p, &list);
        // The short list leaves out distant primitives, so its value is used only inside or close
        // to the surface, below 0.05 m. Larger values and points off the grid go through the full
        // list.
        if (d < k_Reach * 0.5f) return d;
    }
    return EvalList(p, nullptr);
}

float ShapeField::EvalList(eng::Vec3 p, const std::vector<int>* list) const {
    float d = std::numeric_limits<float>::max();
    const size_t count = list ? list->size() : prims.size();
    for (size_t n = 0; n < count; ++n) {
        const Prim& prim = prims[static_cast<size_t>(list ? (*list)[n] : static_cast<int>(n))];
        // A primitive farther away than the blend reach cannot change the value.
        const float bound = eng::Length(p - prim.boundCentre) - prim.boundRadius;
        if (prim.carve) {
            if (bound > prim.blend) continue;
            // Negating turns the inside of the carve into outside: with blend 0, a point at d =
            // -0.03 that lies 0.01 inside the carve gets 0.01.
            d = SmoothMax(d, -prim.Eval(p), prim.blend);
        } else {
            if (bound > d + prim.blend) continue;
            d = SmoothMin(d, prim.Eval(p), prim.blend);
        }
    }
    // Taken off after all blending and carving, so the layer raises carved parts as well.
    if (layer) d -= layer(p);
    return d;
}

// Raw differences, not divided by twice the step: Normal needs only the direction, and the
// projections do the division themselves.
eng::Vec3 ShapeField::Gradient(eng::Vec3 p) const {
    const float h = k_GradientStep;
    return {Eval(p + eng::Vec3(h, 0, 0)) - Eval(p - eng::Vec3(h, 0, 0)),
            Eval(p + eng::Vec3(0, h, 0)) - Eval(p - eng::Vec3(0, h, 0)),
            Eval(p + eng::Vec3(0, 0, h)) - Eval(p - eng::Vec3(0, 0, h))};
}

eng::Vec3 ShapeField::Normal(eng::Vec3 p) const { return eng::Normalized(Gradient(p)); }

eng::Vec3 ShapeField::Project(eng::Vec3 p, int steps) const {
    // One field value per step is enough once the gradient is known near the start.
    for (int i = 0; i < steps; ++i) {
        const float d = Eval(p);
        const eng::Vec3 g = Gradient(p) / (2.0f * k_GradientStep);
        const float g2 = eng::LengthSquared(g);
        if (g2 < k_FlatGradient) break;
        // A Newton step: dividing by the squared slope allows for a field that is not a true
        // distance. With d = 0.004 and a slope of 2 the point moves 0.002.
        p -= g * (d / g2);
    }
    return p;
}

eng::Vec3 ShapeField::ProjectInPlaneY(eng::Vec3 p, int steps) const {
    for (int i = 0; i < steps; ++i) {
        const float d = Eval(p);
        eng::Vec3 g = Gradient(p) / (2.0f * k_GradientStep);
        // Dropping y keeps the point at its height. Where the horizontal slope vanishes the loop
        // ends and the point stays put, even if it is off the surface.
        g.y = 0.0f;
        const float g2 = eng::LengthSquared(g);
        if (g2 < k_FlatGradient) break;
        p -= g * (d / g2);
    }
    return p;
}

int ShapeField::Nearest(eng::Vec3 p) const {
    // A carved surface lies inside the shapes around it: the shape whose own surface passes
    // nearest is the one the point is on.
    int best = -1;
    float bestValue = std::numeric_limits<float>::max();
    for (size_t i = 0; i < prims.size(); ++i) {
        if (prims[i].carve) continue;
        // The absolute value lets a close surface win over a shape the point is buried in: 0.03
        // deep in one and 0.002 outside another picks the second. Ties go to the earlier
        // primitive, and with none added the result is -1.
        const float v = std::abs(prims[i].Eval(p));
        if (v < bestValue) {
            bestValue = v;
            best = static_cast<int>(i);
        }
    }
    return best;
}

void ShapeField::Values(eng::Vec3 p, std::vector<float>& out) const {
    out.resize(prims.size());
    for (size_t i = 0; i < prims.size(); ++i) {
        out[i] = prims[i].carve ? std::numeric_limits<float>::max() : prims[i].Eval(p);
    }
}

}  // namespace qm::chargen
