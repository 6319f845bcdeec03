#pragma once
// The surface a skinned hand closes its fingers on: the colliders of a held object reduced to
// capsules (spheres as zero-length capsules) and oriented boxes in the object's own space, with a
// signed distance query against them. Worked out once per object and kept for the process.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/scene/Ref.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace qm {

class GripShapes {
public:
    struct Shape {
        bool box = false;
        eng::Vec3 a{0.0f};  // capsule axis ends, equal for a sphere
        eng::Vec3 b{0.0f};
        float r = 0.0f;
        eng::Mat4 toBox{0.0f};  // root space into the box's own space
        eng::Vec3 half{0.0f};   // box half-extents
    };

    static constexpr size_t k_PruneAbove = 256;  // cache entries before dead roots are swept out

    // The shapes of `root`, or none when it is missing or has no solid collider.
    static std::shared_ptr<const GripShapes> For(eng::Transform* root);
    // Empties the cache (a process reset).
    static void ClearCache();

    explicit GripShapes(eng::Transform& root);

    // A world point in the root's space (its position and rotation, not its scale).
    eng::Vec3 ToLocal(eng::Vec3 world) const;
    // Signed distance to the nearest shape, negative inside; the largest float without shapes.
    float Distance(eng::Vec3 local) const;
    const std::vector<Shape>& Shapes() const { return m_Shapes; }
    eng::Transform* Root() const;

private:
    eng::Ref<eng::GameObject> m_Root;
    std::vector<Shape> m_Shapes;
    static std::unordered_map<uint64_t, std::shared_ptr<GripShapes>> s_Cache;
};

}  // namespace qm
