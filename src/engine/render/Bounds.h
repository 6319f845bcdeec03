#pragma once
// An axis-aligned box by centre and half-extents, the shape culling works with.

#include "engine/math/Vector.h"

namespace eng {

struct Bounds {
    Vec3 center{0.0f};
    Vec3 extents{0.0f};  // half the size on each axis

    Vec3 Min() const { return center - extents; }
    Vec3 Max() const { return center + extents; }
    static Bounds FromMinMax(Vec3 min, Vec3 max) { return {(min + max) * 0.5f, (max - min) * 0.5f}; }
    // Grows to hold the point.
    void Encapsulate(Vec3 point);
    // The box around this box after a transform (loose for rotations, exact for the corners).
    Bounds Transformed(const Mat4& m) const;
    bool Contains(Vec3 point) const;
};

// The six planes of a view-projection, normals inward; a box wholly outside any plane is culled.
class Frustum {
public:
    explicit Frustum(const Mat4& viewProjection);
    bool Intersects(const Bounds& box) const;

private:
    Vec4 m_Planes[6];
};

}  // namespace eng
