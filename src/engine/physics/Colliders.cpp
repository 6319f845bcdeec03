#include "engine/physics/Colliders.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/physics/BulletBridge.h"
#include "engine/physics/WorldState.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"

namespace eng {
namespace {

constexpr float k_ThinMargin = 0.001f;    // m; a thin blade keeps its shape with a small margin
constexpr float k_DefaultMargin = 0.04f;  // m; Bullet's own, for large shapes
constexpr float k_HullMargin = 0.002f;    // m; grown outward around a hull

bool Finite(Vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
bool NonNegative(Vec3 v) { return Finite(v) && v.x >= 0 && v.y >= 0 && v.z >= 0; }
bool NonNegative(float v) { return std::isfinite(v) && v >= 0; }
Vec3 Abs(Vec3 v) { return Vec3(std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)); }

bool Refuse(const Collider& collider, const char* what) {
    LogWarning("Refused a {} that is negative or not finite on '{}'", what, collider.Object().Name());
    return false;
}

// A capsule along any axis whose size can be changed where it stands: a capsule refitted every
// frame (a body's blocker) keeps its world object and its contacts instead of being built anew.
// Sized exactly as Bullet's own capsules are, so the shape is the same either way.
class SizedCapsule final : public btCapsuleShape {
public:
    SizedCapsule(int axis, btScalar radius, btScalar straight) {
        m_upAxis = axis;
        Resize(radius, straight);
    }
    void Resize(btScalar radius, btScalar straight) {
        m_collisionMargin = radius;
        m_implicitShapeDimensions.setValue(radius, radius, radius);
        m_implicitShapeDimensions[m_upAxis] = 0.5f * straight;
    }
};

}  // namespace

bool BoxCollider::SetSize(Vec3 size) {
    if (!NonNegative(size)) return Refuse(*this, "box size");
    m_Size = size;
    ShapeChanged();
    return true;
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(Vec3 scale) const {
    const Vec3 half = Abs(m_Size * scale) * 0.5f;
    auto shape = std::make_unique<btBoxShape>(ToBt(half));
    // The box keeps its size whatever the margin, but a margin above a quarter of its thinnest
    // side rounds a blade into a rod.
    const float smallest = std::min({half.x, half.y, half.z});
    shape->setMargin(std::clamp(smallest * 0.25f, std::min(k_ThinMargin, smallest), k_DefaultMargin));
    return shape;
}

float BoxCollider::Volume(Vec3 scale) const {
    const Vec3 size = Abs(m_Size * scale);
    return size.x * size.y * size.z;
}

bool SphereCollider::SetRadius(float radius) {
    if (!NonNegative(radius)) return Refuse(*this, "sphere radius");
    m_Radius = radius;
    ShapeChanged();
    return true;
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(Vec3 scale) const {
    const Vec3 s = Abs(scale);
    return std::make_unique<btSphereShape>(m_Radius * std::max({s.x, s.y, s.z}));
}

float SphereCollider::Volume(Vec3 scale) const {
    const Vec3 s = Abs(scale);
    const float r = m_Radius * std::max({s.x, s.y, s.z});
    return 4.0f / 3.0f * std::numbers::pi_v<float> * r * r * r;
}

bool CapsuleCollider::SetRadius(float radius) {
    if (!NonNegative(radius)) return Refuse(*this, "capsule radius");
    m_Radius = radius;
    ShapeChanged();
    return true;
}

bool CapsuleCollider::SetHeight(float height) {
    if (!NonNegative(height)) return Refuse(*this, "capsule height");
    m_Height = height;
    ShapeChanged();
    return true;
}

bool CapsuleCollider::SetDirection(int axis) {
    if (axis < 0 || axis > 2) {
        LogWarning("Refused capsule axis {} on '{}': it is 0, 1 or 2", axis, Object().Name());
        return false;
    }
    m_Direction = axis;
    ShapeChanged();
    return true;
}

namespace {

// The radius and the straight length between the caps of a capsule at this world scale (m).
void CapsuleSize(const CapsuleCollider& capsule, Vec3 scale, float& radius, float& straight) {
    const Vec3 s = Abs(scale);
    const int axis = capsule.Direction();
    const float along = s[axis];
    const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
    radius = capsule.Radius() * across;
    straight = std::max(capsule.Height() * along - 2.0f * radius, 0.0f);
}

}  // namespace

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(Vec3 scale) const {
    float radius = 0;
    float straight = 0;
    CapsuleSize(*this, scale, radius, straight);
    return std::make_unique<SizedCapsule>(m_Direction, radius, straight);
}

bool ResizeOwnShape(const Collider& collider, btCollisionShape& shape, Vec3 scale) {
    const auto* capsule = dynamic_cast<const CapsuleCollider*>(&collider);
    auto* built = dynamic_cast<SizedCapsule*>(&shape);
    if (!capsule || !built || built->getUpAxis() != capsule->Direction()) return false;
    float radius = 0;
    float straight = 0;
    CapsuleSize(*capsule, scale, radius, straight);
    built->Resize(radius, straight);
    return true;
}

float CapsuleCollider::Volume(Vec3 scale) const {
    const Vec3 s = Abs(scale);
    const float radius = m_Radius * std::max(s[(m_Direction + 1) % 3], s[(m_Direction + 2) % 3]);
    const float straight = std::max(m_Height * s[m_Direction] - 2.0f * radius, 0.0f);
    const float pi = std::numbers::pi_v<float>;
    return pi * radius * radius * straight + 4.0f / 3.0f * pi * radius * radius * radius;
}

bool ConvexCollider::SetPoints(std::vector<Vec3> points) {
    if (points.size() < 4 || !std::all_of(points.begin(), points.end(), Finite)) {
        LogWarning("Refused a convex hull of {} points on '{}': it needs four finite points or more", points.size(),
                   Object().Name());
        return false;
    }
    m_Points = std::move(points);
    ShapeChanged();
    return true;
}

std::unique_ptr<btCollisionShape> ConvexCollider::BuildShape(Vec3 scale) const {
    if (m_Points.empty()) return nullptr;  // no points given yet: no shape
    auto hull = std::make_unique<btConvexHullShape>();
    for (const Vec3& point : m_Points) hull->addPoint(ToBt(point * scale), false);
    hull->recalcLocalAabb();
    hull->setMargin(k_HullMargin);
    return hull;
}

float ConvexCollider::Volume(Vec3 scale) const {
    if (m_Points.empty()) return 0.0f;
    Vec3 lo = m_Points.front() * scale;
    Vec3 hi = lo;
    for (const Vec3& point : m_Points) {
        lo = glm::min(lo, point * scale);
        hi = glm::max(hi, point * scale);
    }
    const Vec3 size = hi - lo;
    return size.x * size.y * size.z;
}

}  // namespace eng
