#include "engine/render/Bounds.h"

#include <glm/common.hpp>

namespace eng {

void Bounds::Encapsulate(Vec3 point) {
    const Vec3 lo = glm::min(Min(), point);
    const Vec3 hi = glm::max(Max(), point);
    *this = FromMinMax(lo, hi);
}

Bounds Bounds::Transformed(const Mat4& m) const {
    // The centre moves through the full transform; each axis of the box adds its absolute reach.
    const Vec3 c = Vec3(m * Vec4(center, 1.0f));
    const Mat3 linear(m);
    Vec3 e{0.0f};
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) e[row] += glm::abs(linear[col][row]) * extents[col];
    }
    return {c, e};
}

bool Bounds::Contains(Vec3 point) const {
    const Vec3 d = glm::abs(point - center);
    return d.x <= extents.x && d.y <= extents.y && d.z <= extents.z;
}

Frustum::Frustum(const Mat4& vp) {
    // Rows of the matrix, combined as clip-space bounds: -w <= x, y, z <= w.
    const Vec4 row0(vp[0][0], vp[1][0], vp[2][0], vp[3][0]);
    const Vec4 row1(vp[0][1], vp[1][1], vp[2][1], vp[3][1]);
    const Vec4 row2(vp[0][2], vp[1][2], vp[2][2], vp[3][2]);
    const Vec4 row3(vp[0][3], vp[1][3], vp[2][3], vp[3][3]);
    m_Planes[0] = row3 + row0;
    m_Planes[1] = row3 - row0;
    m_Planes[2] = row3 + row1;
    m_Planes[3] = row3 - row1;
    m_Planes[4] = row3 + row2;
    m_Planes[5] = row3 - row2;
}

bool Frustum::Intersects(const Bounds& box) const {
    for (const Vec4& p : m_Planes) {
        const Vec3 n(p);
        const float reach = glm::dot(glm::abs(n), box.extents);
        if (glm::dot(n, box.center) + p.w + reach < 0.0f) return false;
    }
    return true;
}

}  // namespace eng
