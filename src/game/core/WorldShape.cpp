/*
 * Poses an authored shape with its bone and answers geometric queries on the result. FromDef fixes
 * the sizes and the bounding radius, then the axis ends a and b are derived from centre, rotation
 * and half segment. Queries on spheres and capsules work in world space from the centre or the
 * axis, while boxes are handled by taking the point or ray into the box's own frame. Code that
 * changes the centre, rotation or half segment must renew a and b, or capsule queries will use the
 * old axis.
 */
#include "game/core/WorldShape.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"
#include "game/core/Geometry.h"

namespace qm {

namespace {

constexpr float k_MinExtent = 0.001f;    // m; no radius or half extent is smaller
constexpr float k_MinDirection = 1e-6f;  // a shorter vector has no direction

}  // namespace

WorldShape WorldShape::FromDef(const ShapeDef& def, eng::Vec3 bonePosition, const eng::Quat& boneRotation) {
    return FromDef(def, bonePosition, boneRotation, eng::Euler(def.euler));
}

WorldShape WorldShape::FromDef(const ShapeDef& def, eng::Vec3 bonePosition, const eng::Quat& boneRotation,
                               const eng::Quat& localRotation) {
    WorldShape shape;
    shape.kind = def.kind;
    // The offset turns with the bone alone; the local rotation then turns the shape about its own
    // centre.
    shape.center = bonePosition + boneRotation * def.center;
    shape.rotation = boneRotation * localRotation;
    switch (def.kind) {
        case ShapeKind::Sphere:
            shape.radius = std::max(def.size.x, k_MinExtent);
            shape.boundRadius = shape.radius;
            break;
        case ShapeKind::Capsule:
            shape.radius = std::max(def.size.x, k_MinExtent);
            // The authored length includes both caps, so radius 0.05 and length 0.4 give a half
            // segment of 0.15 and a bounding radius of 0.2.
            shape.halfSegment = std::max(0.0f, def.size.y * 0.5f - shape.radius);
            shape.boundRadius = shape.radius + shape.halfSegment;
            break;
        case ShapeKind::Box:
            shape.halfExtents = glm::max(def.size * 0.5f, eng::Vec3(k_MinExtent));
            shape.boundRadius = glm::length(shape.halfExtents);
            break;
        default:
            // An unknown kind keeps no extent: it answers every query as a box of size zero.
            break;
    }
    shape.UpdateSegment();
    return shape;
}

WorldShape WorldShape::Lerp(const WorldShape& x, const WorldShape& y, float t) {
    // Sizes and bounding radius come from y unblended; the copied axis ends still belong to y's
    // pose, hence the update below.
    WorldShape shape = y;
    shape.center = eng::LerpUnclamped(x.center, y.center, t);
    shape.rotation = eng::Slerp(x.rotation, y.rotation, t);
    shape.UpdateSegment();
    return shape;
}

eng::Vec3 WorldShape::SafeNormal(eng::Vec3 v, eng::Vec3 fallback) {
    const float length = glm::length(v);
    return length > k_MinDirection ? v / length : fallback;
}

void WorldShape::UpdateSegment() {
    if (kind == ShapeKind::Capsule) {
        const eng::Vec3 offset = Up() * halfSegment;
        a = center - offset;
        b = center + offset;
    } else {
        a = center;
        b = center;
    }
}

eng::Vec3 WorldShape::InverseTransformPoint(eng::Vec3 world) const { return eng::Inverse(rotation) * (world - center); }

eng::Vec3 WorldShape::TransformPoint(eng::Vec3 local) const { return center + rotation * local; }

float WorldShape::Depth(eng::Vec3 point) const {
    if (kind == ShapeKind::Sphere) return radius - glm::length(point - center);
    if (kind == ShapeKind::Capsule) return radius - glm::length(point - Geometry::ClosestPointOnSegment(point, a, b));
    // Each component of q is the signed distance past a pair of faces. With half extents (0.1,
    // 0.2, 0.3), the local point (0.05, 0, 0) gives q = (-0.05, -0.2, -0.3) and depth 0.05 to the
    // nearest face; (0.13, 0.24, 0) keeps only 0.03 and 0.04 and gives -0.05.
    const eng::Vec3 q = glm::abs(InverseTransformPoint(point)) - halfExtents;
    if (q.x <= 0.0f && q.y <= 0.0f && q.z <= 0.0f) return -std::max({q.x, q.y, q.z});
    return -glm::length(glm::max(q, eng::k_Zero3));
}

float WorldShape::ThicknessAlong(eng::Vec3 direction) const {
    if (kind == ShapeKind::Sphere || kind == ShapeKind::Capsule) return 2.0f * radius;
    const eng::Vec3 local = eng::Inverse(rotation) * direction;
    return 2.0f * glm::dot(halfExtents, glm::abs(local));
}

void WorldShape::TruncateCapsule(eng::Vec3 distalEnd) {
    if (kind != ShapeKind::Capsule) return;
    const eng::Vec3 up = Up();
    // End a stays put, and the radius is taken off so that the cap, not the segment, ends at the
    // cut. With radius 0.05 and a cut 0.25 along the axis, b lands at 0.2. A cut closer than the
    // radius leaves a sphere at a.
    const float length = std::max(0.0f, glm::dot(up, distalEnd - a) - radius);
    halfSegment = length * 0.5f;
    center = a + up * halfSegment;
    b = a + up * length;
    boundRadius = radius + halfSegment;
}

eng::Vec3 WorldShape::BoxNormal(eng::Vec3 local) const {
    // Scaling by the half extents makes every face lie at 1, so the largest component picks the
    // face even on a long, thin box. FromDef's minimum extent keeps a box's divisors above zero.
    const eng::Vec3 u = local / halfExtents;
    const eng::Vec3 m = glm::abs(u);
    // Ties go to x, then y, so a corner has one answer.
    int axis = 2;
    if (m.x >= m.y && m.x >= m.z) {
        axis = 0;
    } else if (m.y >= m.z) {
        axis = 1;
    }
    eng::Vec3 n = eng::k_Zero3;
    n[axis] = u[axis] >= 0.0f ? 1.0f : -1.0f;
    return rotation * n;
}

eng::Vec3 WorldShape::Normal(eng::Vec3 point) const {
    // Used when the point sits on the centre or the axis, where no outward direction exists.
    const eng::Vec3 fallback = rotation * eng::k_Forward;
    if (kind == ShapeKind::Sphere) return SafeNormal(point - center, fallback);
    if (kind == ShapeKind::Capsule) return SafeNormal(point - Geometry::ClosestPointOnSegment(point, a, b), fallback);
    return BoxNormal(InverseTransformPoint(point));
}

bool WorldShape::Raycast(eng::Vec3 origin, eng::Vec3 direction, float maxDistance, float inflate, float& distance,
                         eng::Vec3& normal) const {
    distance = 0.0f;
    normal = eng::k_Zero3;
    if (Depth(origin) >= -inflate) return false;
    if (kind == ShapeKind::Sphere || kind == ShapeKind::Capsule) {
        float t = 0.0f;
        const bool hit = kind == ShapeKind::Sphere ? Geometry::RaySphere(origin, direction, center, radius + inflate, t)
                                                   : Geometry::RayCapsule(origin, direction, a, b, radius + inflate, t);
        if (!hit || t > maxDistance) return false;
        // The hit is a multiple of the direction, so maxDistance is in metres only for a unit
        // direction.
        const eng::Vec3 point = origin + direction * t;
        const eng::Vec3 axisPoint = kind == ShapeKind::Sphere ? center : Geometry::ClosestPointOnSegment(point, a, b);
        distance = t;
        normal = SafeNormal(point - axisPoint, -direction);
        return true;
    }
    // In the box's frame the box is axis-aligned about the origin. Rotation keeps lengths, so t
    // holds in the world too, and only the normal has to be turned back.
    const eng::Quat inverse = eng::Inverse(rotation);
    float t = 0.0f;
    eng::Vec3 localNormal;
    if (!Geometry::RayAabb(inverse * (origin - center), inverse * direction, halfExtents + eng::Vec3(inflate), t,
                           localNormal) ||
        t > maxDistance) {
        return false;
    }
    distance = t;
    normal = rotation * localNormal;
    return true;
}

}  // namespace qm
