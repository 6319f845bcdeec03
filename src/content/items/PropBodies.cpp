#include "content/items/PropBodies.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "content/items/ContentTemplates.h"
#include "content/items/PropShapes.h"
#include "content/world/WorldColliders.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/core/Layers.h"
#include "game/phys/PhysProp.h"

namespace qm {

using eng::Vec3;

namespace {

constexpr float k_PropReturn = 60.0f;      // s a dropped prop lies before it goes home
constexpr float k_BarrelEndShare = 0.84f;  // of the belly radius at the barrel's ends, as drawn
constexpr float k_BucketFootShare = 0.8f;  // of the rim radius at the bucket's foot, as drawn

}  // namespace

std::vector<Vec3> BarrelHull() {
    const float h = k_BarrelHeight * 0.5f;
    const float end = k_BarrelRadius * k_BarrelEndShare;
    std::vector<eng::Vec2> rings;
    for (int i = 0; i <= 8; ++i) {
        const float t = static_cast<float>(i) / 8.0f;
        rings.emplace_back(end + (k_BarrelRadius - end) * std::sin(t * std::numbers::pi_v<float>),
                           -h + t * k_BarrelHeight);
    }
    return RingHull(rings);
}

std::vector<Vec3> BucketHull() {
    const float h = k_BucketHeight * 0.5f;
    return RingHull({eng::Vec2(k_BucketRadius * k_BucketFootShare, -h), eng::Vec2(k_BucketRadius, h)});
}

PropBody PropBodyOf(std::string_view name) {
    // A crate of thin boards: a hard drop or a swung blade's worth of impulse bursts it.
    if (name == templates::k_Crate) return PropBody{10.0f, 45.0f, k_PropReturn};
    if (name == templates::k_Plank) return PropBody{3.5f, 0.0f, k_PropReturn};
    if (name == templates::k_Barrel) return PropBody{18.0f, 110.0f, k_PropReturn};
    if (name == templates::k_Bucket) return PropBody{1.6f, 0.0f, k_PropReturn};
    return PropBody{};
}

void AddPropPhysics(eng::GameObject& root, std::string_view name) {
    root.SetLayer(Layers::Prop);
    if (name == templates::k_Crate) {
        root.AddComponent<eng::BoxCollider>().SetSize(k_CrateSize);
    } else if (name == templates::k_Plank) {
        root.AddComponent<eng::BoxCollider>().SetSize(k_PlankSize);
    } else if (name == templates::k_Barrel) {
        root.AddComponent<eng::ConvexCollider>().SetPoints(BarrelHull());
    } else if (name == templates::k_Bucket) {
        root.AddComponent<eng::ConvexCollider>().SetPoints(BucketHull());
    }
    auto& body = root.AddComponent<eng::Rigidbody>();
    body.SetInterpolate(true);
    const PropBody authored = PropBodyOf(name);
    auto& prop = root.AddComponent<PhysProp>();
    prop.material = PhysMat::Wood;
    prop.mass = authored.mass;
    prop.breakImpulse = authored.breakImpulse;
    prop.returnAfter = authored.returnAfter;
}

}  // namespace qm
