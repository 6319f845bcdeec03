#pragma once
// The shapes: box, sphere, capsule and convex hull. Sizes are in the object's own space and are
// scaled with it; negative or non-finite sizes are refused with a warning.

#include <vector>

#include "engine/physics/Collider.h"

namespace eng {

class BoxCollider final : public Collider {
public:
    Vec3 Size() const { return m_Size; }
    bool SetSize(Vec3 size);
    std::unique_ptr<btCollisionShape> BuildShape(Vec3 scale) const override;
    float Volume(Vec3 scale) const override;

private:
    Vec3 m_Size{1.0f};
};

class SphereCollider final : public Collider {
public:
    float Radius() const { return m_Radius; }
    bool SetRadius(float radius);
    std::unique_ptr<btCollisionShape> BuildShape(Vec3 scale) const override;
    float Volume(Vec3 scale) const override;

private:
    float m_Radius = 0.5f;
};

// Height is the whole length, caps included, along the axis `direction` (0 x, 1 y, 2 z).
class CapsuleCollider final : public Collider {
public:
    float Radius() const { return m_Radius; }
    float Height() const { return m_Height; }
    int Direction() const { return m_Direction; }
    bool SetRadius(float radius);
    bool SetHeight(float height);
    bool SetDirection(int axis);
    std::unique_ptr<btCollisionShape> BuildShape(Vec3 scale) const override;
    float Volume(Vec3 scale) const override;

private:
    float m_Radius = 0.5f;
    float m_Height = 2.0f;
    int m_Direction = 1;
};

// The convex hull of a set of points in the object's space. Fewer than four points make no shape
// worth having and are refused.
class ConvexCollider final : public Collider {
public:
    const std::vector<Vec3>& Points() const { return m_Points; }
    bool SetPoints(std::vector<Vec3> points);
    std::unique_ptr<btCollisionShape> BuildShape(Vec3 scale) const override;
    // Shares mass by the hull's bounding box, a fair guess for the rough hulls of props.
    float Volume(Vec3 scale) const override;

private:
    std::vector<Vec3> m_Points;
};

}  // namespace eng
