/*
 * Turns the solid colliders under a held object into capsules and boxes and measures how far a
 * point lies from their surface. For keeps the result in a process-wide cache, and the constructor
 * does all the collider work, so a query only walks the finished list. A caller takes a world
 * point through ToLocal and passes the result to Distance, because the shapes are stored relative
 * to the root's position and rotation. Colliders that change after the first call are not seen
 * until the entry is dropped.
 */
#include "game/body/skin/GripShapes.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Colliders.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"

namespace qm {
namespace {

constexpr float k_NoAxis = 1e-5f;           // an axis shorter than this has no direction
constexpr float k_RoundShare = 0.15f;       // extents this close make a hull round, a capsule
constexpr float k_CapsuleShoulder = 0.35f;  // of the radius the hull's capsule stops short of its ends
constexpr float k_ZeroSegment = 1e-10f;     // m², a capsule this short is a sphere

eng::Mat4 PoseMatrix(eng::Vec3 position, const eng::Quat& rotation) {
    return glm::translate(eng::Mat4(1.0f), position) * glm::mat4_cast(rotation);
}

eng::Vec3 AxisThrough(const eng::Mat4& m, eng::Vec3 axis) {
    const eng::Vec3 d = eng::Vec3(m * eng::Vec4(axis, 0.0f));
    const float length = eng::Length(d);
    return length > k_NoAxis ? d / length : eng::Vec3(0.0f);
}

[[maybe_unused]] const bool k_ResetHooked = [] {
    eng::RegisterProcessReset([] { GripShapes::ClearCache(); });
    return true;
}();

}  // namespace

std::unordered_map<uint64_t, std::shared_ptr<GripShapes>> GripShapes::s_Cache;

void GripShapes::ClearCache() { s_Cache.clear(); }

// An object without solid colliders is cached too, so it answers null without its colliders being
// walked again. The returned pointer keeps the shapes alive even if the cache is cleared
// meanwhile.
std::shared_ptr<const GripShapes> GripShapes::For(eng::Transform* root) {
    if (!root) return nullptr;
    const uint64_t key = root->Object().HandleId();
    auto it = s_Cache.find(key);
    if (it == s_Cache.end() || !it->second->Root()) {
        // Dead roots are swept only when a new entry is due, so hits stay a plain lookup. Live
        // entries are kept, and the cache can grow past the limit when that many objects live.
        if (s_Cache.size() > k_PruneAbove) {
            for (auto at = s_Cache.begin(); at != s_Cache.end();) {
                at = at->second->Root() ? std::next(at) : s_Cache.erase(at);
            }
        }
        it = s_Cache.insert_or_assign(key, std::make_shared<GripShapes>(*root)).first;
    }
    return it->second->m_Shapes.empty() ? nullptr : it->second;
}

GripShapes::GripShapes(eng::Transform& root) : m_Root(&root.Object()) {
    const eng::Quat rootRotation = root.Rotation();
    // The root's scale is left out of this inverse, so root space keeps world units and the scale
    // stays in m and s. A distance measured there is a world distance.
    const eng::Mat4 m0 = glm::inverse(PoseMatrix(root.Position(), rootRotation));
    for (eng::Collider* collider : root.Object().GetComponentsInChildren<eng::Collider>(true)) {
        if (collider->IsTrigger()) continue;
        const eng::Transform& t = collider->GetTransform();
        const eng::Mat4 m = m0 * t.LocalToWorld();
        const eng::Vec3 s = glm::abs(t.LossyScale());
        Shape shape;
        if (const auto* sphere = dynamic_cast<const eng::SphereCollider*>(collider)) {
            shape.a = shape.b = eng::Vec3(m * eng::Vec4(sphere->Center(), 1.0f));
            shape.r = sphere->Radius() * std::max({s.x, s.y, s.z});
        } else if (const auto* capsule = dynamic_cast<const eng::CapsuleCollider*>(collider)) {
            const int axis = std::clamp(capsule->Direction(), 0, 2);
            const float along = s[axis];
            const float across = std::max(s[(axis + 1) % 3], s[(axis + 2) % 3]);
            shape.r = capsule->Radius() * across;
            // Height includes both round ends: height 0.4, radius 0.05 and a scale of 1 give 0.2 -
            // 0.05 = 0.15 each way from the centre. A capsule no taller than it is wide gets 0 and
            // becomes a sphere.
            const float half = std::max(capsule->Height() * along * 0.5f - shape.r, 0.0f);
            eng::Vec3 unit(0.0f);
            unit[axis] = 1.0f;
            const eng::Vec3 dir = AxisThrough(m, unit);
            const eng::Vec3 c = eng::Vec3(m * eng::Vec4(capsule->Center(), 1.0f));
            shape.a = c - dir * half;
            shape.b = c + dir * half;
        } else if (const auto* hull = dynamic_cast<const eng::ConvexCollider*>(collider)) {
            if (hull->Points().empty()) continue;
            eng::Vec3 lo(std::numeric_limits<float>::max());
            eng::Vec3 hi(-std::numeric_limits<float>::max());
            for (const eng::Vec3& p : hull->Points()) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            const eng::Vec3 cb = (lo + hi) * 0.5f;
            const eng::Vec3 ex = (hi - lo) * 0.5f * s;
            const eng::Vec3 centre = eng::Vec3(m * eng::Vec4(cb, 1.0f));
            // Half-extents of 0.05, 0.3 and 0.045 differ across by 0.005, under 0.15 * 0.05 =
            // 0.0075, so this hull is round about its y axis: r is 0.0475 and half is 0.3 - 0.35 *
            // 0.0475, about 0.283.
            if (std::abs(ex.x - ex.z) < k_RoundShare * std::max(ex.x, ex.z)) {
                shape.r = (ex.x + ex.z) * 0.5f;
                const float half = std::max(ex.y - k_CapsuleShoulder * shape.r, 0.0f);
                const eng::Vec3 up = AxisThrough(m, eng::k_Up);
                shape.a = centre - up * half;
                shape.b = centre + up * half;
            } else {
                shape.box = true;
                const eng::Quat rotation = eng::Inverse(rootRotation) * t.Rotation();
                // A rigid transform without scale; the scale is already in ex, and a scaled matrix
                // would distort the lengths Distance measures.
                shape.toBox = glm::inverse(PoseMatrix(centre, rotation));
                shape.half = ex;
            }
        } else if (const auto* box = dynamic_cast<const eng::BoxCollider*>(collider)) {
            shape.box = true;
            const eng::Vec3 centre = eng::Vec3(m * eng::Vec4(box->Center(), 1.0f));
            const eng::Quat rotation = eng::Inverse(rootRotation) * t.Rotation();
            shape.toBox = glm::inverse(PoseMatrix(centre, rotation));
            shape.half = s * box->Size() * 0.5f;
        } else {
            continue;
        }
        m_Shapes.push_back(shape);
    }
}

eng::Transform* GripShapes::Root() const {
    eng::GameObject* object = m_Root.Get();
    return object ? &object->GetTransform() : nullptr;
}

eng::Vec3 GripShapes::ToLocal(eng::Vec3 world) const {
    const eng::Transform* root = Root();
    if (!root) return world;
    return eng::Inverse(root->Rotation()) * (world - root->Position());
}

float GripShapes::Distance(eng::Vec3 local) const {
    float best = std::numeric_limits<float>::max();
    for (const Shape& s : m_Shapes) {
        float d;
        if (s.box) {
            // Each component of q is how far the point lies past a pair of faces. With
            // half-extents of 1, the point (3, 0.5, 0) gives q = (2, -0.5, -1) and a distance of
            // 2; (0.5, 0, 0) gives -0.5, the depth below the nearest face.
            const eng::Vec3 q = glm::abs(eng::Vec3(s.toBox * eng::Vec4(local, 1.0f))) - s.half;
            d = eng::Length(glm::max(q, eng::Vec3(0.0f))) + std::min(std::max({q.x, q.y, q.z}), 0.0f);
        } else {
            const eng::Vec3 ab = s.b - s.a;
            const float len2 = eng::LengthSquared(ab);
            eng::Vec3 nearest = s.a;
            // Without this test a sphere, whose ends coincide, would divide by zero.
            if (len2 > k_ZeroSegment) nearest = s.a + ab * std::clamp(eng::Dot(local - s.a, ab) / len2, 0.0f, 1.0f);
            d = eng::Length(local - nearest) - s.r;
        }
        best = std::min(best, d);
    }
    return best;
}

}  // namespace qm
