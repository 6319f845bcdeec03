#pragma once
// A ShapeDef posed in world space with the bone that carries it. Answers signed depth, outward
// normal, ray and containment queries; the combat sweeps call these for every blade point and
// volume, so nothing here allocates.

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/core/Enums.h"
#include "game/core/ShapeDef.h"

namespace qm {

struct WorldShape {
    ShapeKind kind = ShapeKind::Sphere;
    eng::Vec3 center;
    eng::Quat rotation;
    eng::Vec3 halfExtents;     // m; boxes only
    float radius = 0.0f;       // m; spheres and capsules
    float halfSegment = 0.0f;  // m; capsules: half the axis segment, caps excluded
    eng::Vec3 a;               // capsules: lower end of the axis segment; the centre otherwise
    eng::Vec3 b;               // capsules: upper end of the axis segment; the centre otherwise
    float boundRadius = 0.0f;  // m; a sphere about the centre that holds the shape

    static WorldShape FromDef(const ShapeDef& def, eng::Vec3 bonePosition, const eng::Quat& boneRotation);
    // The same with the shape's own rotation on its bone, Euler(def.euler), worked out by the
    // caller once for a shape that is posed again and again.
    static WorldShape FromDef(const ShapeDef& def, eng::Vec3 bonePosition, const eng::Quat& boneRotation,
                              const eng::Quat& localRotation);
    // A copy of y moved t of the way from x (t unclamped) and turned from x's rotation (clamped).
    static WorldShape Lerp(const WorldShape& x, const WorldShape& y, float t);
    // The vector over its length, or the fallback when it is too short to have a direction.
    static eng::Vec3 SafeNormal(eng::Vec3 v, eng::Vec3 fallback);

    // Places the axis ends from the centre, rotation and half segment.
    void UpdateSegment();

    eng::Vec3 InverseTransformPoint(eng::Vec3 world) const;
    eng::Vec3 TransformPoint(eng::Vec3 local) const;
    // Positive inside, zero on the surface, minus the distance outside.
    float Depth(eng::Vec3 point) const;
    bool Contains(eng::Vec3 point, float inflate) const { return Depth(point) >= -inflate; }
    // How much of the shape a straight path along the direction crosses at most. The direction's
    // length scales the answer for boxes and is ignored for round shapes.
    float ThicknessAlong(eng::Vec3 direction) const;
    // Ends a capsule at a cut: the far cap then reaches the projection of the point on the axis.
    // Other kinds are left as they are.
    void TruncateCapsule(eng::Vec3 distalEnd);
    eng::Vec3 Normal(eng::Vec3 point) const;
    // A ray from outside the shape inflated by `inflate`; an origin already inside answers false.
    // On a miss the distance is 0 and the normal zero.
    bool Raycast(eng::Vec3 origin, eng::Vec3 direction, float maxDistance, float inflate, float& distance,
                 eng::Vec3& normal) const;

private:
    eng::Vec3 Up() const { return rotation * eng::k_Up; }
    eng::Vec3 BoxNormal(eng::Vec3 local) const;
};

}  // namespace qm
