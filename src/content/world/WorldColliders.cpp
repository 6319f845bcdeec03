/*
 * Makes still collision shapes as objects of their own, each on Layers::Default with the physics
 * material of its surface. AddSolidBox takes a size and a yaw, while AddSolidHull takes a set of
 * points, which RingHull can compute and BrazierHull supplies for one prop. The point functions
 * create no objects, so their result can be moved straight into AddSolidHull.
 */
#include "content/world/WorldColliders.h"

#include <cmath>
#include <numbers>

#include "content/items/PropShapes.h"
#include "engine/physics/Colliders.h"
#include "engine/scene/GameObject.h"
#include "game/core/Layers.h"

namespace qm {

eng::GameObject& AddSolidBox(eng::Transform* parent, const std::string& name, eng::Vec3 centre, eng::Vec3 size,
                             float yawDegrees, PhysMat surface) {
    eng::GameObject& object = eng::GameObject::Create(name, parent);
    object.SetLayer(Layers::Default);
    object.GetTransform().SetLocalPosition(centre);
    object.GetTransform().SetLocalRotation(eng::Euler(0.0f, yawDegrees, 0.0f));
    auto& box = object.AddComponent<eng::BoxCollider>();
    box.SetSize(size);
    // The surface's name says what it is made of, which is how impacts tell wood from stone.
    box.SetMaterial(PhysMats::Material(surface));
    return object;
}

eng::GameObject& AddSolidHull(eng::Transform* parent, const std::string& name, eng::Vec3 position,
                              std::vector<eng::Vec3> points, PhysMat surface) {
    eng::GameObject& object = eng::GameObject::Create(name, parent);
    object.SetLayer(Layers::Default);
    object.GetTransform().SetLocalPosition(position);
    auto& hull = object.AddComponent<eng::ConvexCollider>();
    hull.SetPoints(std::move(points));
    hull.SetMaterial(PhysMats::Material(surface));
    return object;
}

std::vector<eng::Vec3> RingHull(const std::vector<eng::Vec2>& rings, int sides) {
    std::vector<eng::Vec3> points;
    for (const eng::Vec2& ring : rings) {
        for (int i = 0; i < sides; ++i) {
            // The angle stops one step short of a full turn, so no point is doubled. The corners
            // lie on the circle and the flats a little inside it: with 16 sides, a radius of 0.36
            // shrinks to about 0.353 at the middle of a flat.
            const float th = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(sides);
            points.emplace_back(std::cos(th) * ring.x, ring.y, std::sin(th) * ring.x);
        }
    }
    return points;
}

std::vector<eng::Vec3> BrazierHull() {
    // The upper two rings are measured from the bowl's constants, so a change to the bowl moves
    // them too.
    return RingHull({eng::Vec2(0.36f, 0.0f), eng::Vec2(0.2f, k_BrazierBowlHeight - 0.16f),
                     eng::Vec2(k_BrazierBowlRadius + 0.03f, k_BrazierBowlHeight + 0.06f)});
}

}  // namespace qm
