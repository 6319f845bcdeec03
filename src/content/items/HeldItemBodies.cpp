// The bodies of the held items: thin colliders laid over each model's parts, and the parts that
// make the model a replicated held item.

#include "content/items/HeldItemBodies.h"

#include <cmath>
#include <numbers>
#include <string>

#include <fmt/format.h>

#include "content/gore/GoreArt.h"
#include "content/gore/GoreHub.h"
#include "content/items/ContentTemplates.h"
#include "content/items/RangedParts.h"
#include "engine/interaction/GrabInteractable.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Mesh.h"
#include "engine/replication/NetEntity.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/config/GameConfig.h"
#include "game/config/ShieldDefinition.h"
#include "game/core/Layers.h"
#include "game/gore/BladeBlood.h"
#include "game/session/DedicatedServer.h"
#include "game/weapons/BladeShape.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/ShieldMesh.h"
#include "game/weapons/SwordCollisionGuard.h"
#include "game/weapons/SwordLocalFeedback.h"
#include "game/weapons/SwordLodge.h"
#include "game/weapons/SwordPhysicsFollower.h"

namespace qm {

using eng::Vec3;

namespace {

ItemCollider Box(Vec3 center, Vec3 size, const eng::Quat& rotation = eng::Quat::Identity()) {
    ItemCollider c;
    c.shape = ItemCollider::Shape::Box;
    c.center = center;
    c.size = size;
    c.rotation = rotation;
    return c;
}

// A capsule whose core runs from a to b.
ItemCollider Capsule(Vec3 a, Vec3 b, float radius) {
    ItemCollider c;
    c.shape = ItemCollider::Shape::Capsule;
    c.center = (a + b) * 0.5f;
    // Turns the capsule's upright axis onto the line from a to b, so the two points must differ to
    // give a direction.
    c.rotation = eng::FromToRotation(eng::k_Up, b - a);
    c.radius = radius;
    // The height counts both round caps. The axe's haft has a core of 0.806 and a radius of 0.018,
    // so it is 0.842 high and ends at y = -0.34 and 0.502.
    c.height = eng::Distance(a, b) + 2.0f * radius;
    return c;
}

ItemCollider Hull(std::vector<Vec3> points) {
    ItemCollider c;
    c.shape = ItemCollider::Shape::Hull;
    c.points = std::move(points);
    return c;
}

// Measured from a default SwordDefinition and not from the configured sword, so changing the
// configuration leaves these colliders as they are.
std::vector<ItemCollider> Longsword() {
    const SwordDefinition d;
    // Half the guard box's height of 0.024 is taken off, so the top face of the box lies at
    // d.guardY. The grip's core stops one radius short of the underside, which makes its cap just
    // touch the guard.
    const float guardY = d.guardY - 0.012f;
    const float point = BladeShape::PointY(d);
    return {
        Box({d.bladeOffset.x, (d.bladeStartY + point) * 0.5f, d.bladeOffset.y},
            {d.bladeWidth, point - d.bladeStartY, d.bladeThickness}),
        Box({0.0f, guardY, 0.0f}, {d.guardWidth, 0.024f, 0.026f}),
        Capsule({0.0f, d.pommelY + 0.02f, 0.0f}, {0.0f, guardY - 0.012f - d.gripRadius, 0.0f}, d.gripRadius),
        Box({0.0f, d.pommelY, 0.0f}, {0.06f, 0.056f, 0.04f}),
    };
}

// The blade's outline of seven points is given twice, at z = -0.0055 and 0.0055, for a slab 11 mm
// thick. A hull is convex, so the hollow of the beard at (0.07, 0.37) is filled in.
std::vector<ItemCollider> Axe() {
    return {
        Capsule({0.0f, -0.34f + 0.018f, 0.0f}, {0.0f, 0.5f - 0.016f, 0.0f}, 0.018f),
        // The thin bearded blade, from the eye to the edge.
        Hull({{0.02f, 0.385f, -0.0055f},
              {0.07f, 0.37f, -0.0055f},
              {0.12f, 0.31f, -0.0055f},
              {0.155f, 0.30f, -0.0055f},
              {0.182f, 0.43f, -0.0055f},
              {0.15f, 0.545f, -0.0055f},
              {0.02f, 0.48f, -0.0055f},
              {0.02f, 0.385f, 0.0055f},
              {0.07f, 0.37f, 0.0055f},
              {0.12f, 0.31f, 0.0055f},
              {0.155f, 0.30f, 0.0055f},
              {0.182f, 0.43f, 0.0055f},
              {0.15f, 0.545f, 0.0055f},
              {0.02f, 0.48f, 0.0055f}}),
        Box({0.0f, 0.435f, 0.0f}, {0.055f, 0.1f, 0.036f}),
        Box({-0.045f, 0.435f, 0.0f}, {0.04f, 0.05f, 0.026f}),
    };
}

std::vector<ItemCollider> Mace() {
    // The six flanges' outline turned about the axis: a fluted head, as wide as the flanges.
    std::vector<Vec3> head;
    const Vec3 flange[] = {
        {0.03f, 0.32f, 0.0f}, {0.045f, 0.36f, 0.0f}, {0.058f, 0.4f, 0.0f}, {0.045f, 0.45f, 0.0f}, {0.02f, 0.47f, 0.0f}};
    // Six turns of 60 degrees with five points each give 30 points, and the tip below makes 31.
    // Between two flanges the hull is flat, so its widest ring measures 0.058 at a flange and
    // about 0.050 halfway to the next.
    for (int i = 0; i < 6; ++i) {
        const eng::Quat turn = eng::Euler(0.0f, 60.0f * static_cast<float>(i), 0.0f);
        for (const Vec3& p : flange) head.push_back(turn * p);
    }
    head.emplace_back(0.0f, 0.49f, 0.0f);
    return {
        Capsule({0.0f, -0.29f, 0.0f}, {0.0f, 0.36f - 0.016f, 0.0f}, 0.017f),
        Hull(std::move(head)),
    };
}

// The shaft's core ends where the head begins, at y = 1.07, so its round cap reaches 0.017 into
// the head and leaves no gap between them.
std::vector<ItemCollider> Spear() {
    return {
        Capsule({0.0f, -0.98f + 0.017f, 0.0f}, {0.0f, 1.07f, 0.0f}, 0.017f),
        Hull({{0.0f, 1.07f, -0.007f},
              {0.032f, 1.15f, -0.004f},
              {0.0f, 1.36f, -0.004f},
              {-0.032f, 1.15f, -0.004f},
              {0.0f, 1.07f, 0.007f},
              {0.032f, 1.15f, 0.004f},
              {0.0f, 1.36f, 0.004f},
              {-0.032f, 1.15f, 0.004f}}),
    };
}

std::vector<ItemCollider> Bow() {
    constexpr float k_Half = 0.72f;
    constexpr float k_Back = 0.18f * 0.92f;
    std::vector<ItemCollider> parts{Capsule({0.0f, -0.05f, 0.0f}, {0.0f, 0.05f, 0.0f}, 0.0205f)};
    // Each curved limb in two straight pieces.
    for (float s : {-1.0f, 1.0f}) {
        // A point on the limb, from the grip's end at t = 0 to the tip at t = 1. The squared term
        // bends it back: t = 0.5 gives y = 0.385 and z = -0.041, t = 1 gives y = 0.72 and z =
        // -0.166. Both pieces use at(0.5), so they meet there.
        const auto at = [&](float t) { return Vec3(0.0f, s * (0.05f + (k_Half - 0.05f) * t), -k_Back * t * t); };
        parts.push_back(Capsule(at(0.0f), at(0.5f), 0.014f));
        parts.push_back(Capsule(at(0.5f), at(1.0f), 0.011f));
    }
    return parts;
}

// The prod is two capsules that share the point (0, 0.05, 0.27) and sweep back to z = 0.20 at the
// tips. The stirrup's two halves share their foremost point in the same way.
std::vector<ItemCollider> Crossbow() {
    return {
        Box({0.0f, 0.035f, -0.02f}, {0.05f, 0.055f, 0.62f}),
        Box({0.0f, -0.01f, -0.42f}, {0.045f, 0.1f, 0.26f}, eng::Euler(-14.0f, 0.0f, 0.0f)),
        Box({0.0f, -0.03f, 0.02f}, {0.035f, 0.09f, 0.06f}),
        Capsule({-0.31f, 0.05f, 0.20f}, {0.0f, 0.05f, 0.27f}, 0.012f),
        Capsule({0.0f, 0.05f, 0.27f}, {0.31f, 0.05f, 0.20f}, 0.012f),
        // The stirrup's arch in front of the prod.
        Capsule({0.05f, 0.05f, 0.29f}, {0.0f, 0.05f, 0.38f}, 0.006f),
        Capsule({0.0f, 0.05f, 0.38f}, {-0.05f, 0.05f, 0.29f}, 0.006f),
    };
}

std::vector<ItemCollider> Shield() {
    const ShieldDefinition d;
    constexpr int k_Sides = 24;
    constexpr Vec3 k_GripSize{0.024f, 0.15f, 0.022f};  // the grip bar behind the plate, as drawn
    // The plate with its domed face, then the boss on it, then the grip.
    const std::shared_ptr<eng::Mesh> plate = ShieldMesh::Collider(d, k_Sides);
    std::vector<Vec3> boss;
    // The plate is domed, so the boss starts at the height of its face at the boss's own radius. A
    // rim of 24 points and one apex then close to a cone standing on the plate.
    const float bossBase = ShieldMesh::FrontZ(d, d.bossRadius);
    for (int i = 0; i < k_Sides; ++i) {
        const float a = 2.0f * std::numbers::pi_v<float> * static_cast<float>(i) / static_cast<float>(k_Sides);
        boss.push_back(ShieldMesh::Ring(d.bossRadius, a, bossBase));
    }
    boss.emplace_back(0.0f, 0.0f, bossBase + d.bossHeight);
    // Hull takes its points by value, so the colliders do not need the plate mesh once this
    // returns.
    return {Hull(plate->Vertices()), Hull(std::move(boss)), Box(Vec3(0.0f), k_GripSize)};
}

// Each shape gets a child object of its own, since boxes and capsules carry their pose in the
// transform. A hull's points are already in the item's space, so its child is given no position or
// rotation; setting one would move the shape off the model.
void AddCollider(eng::GameObject& root, const ItemCollider& c, int index) {
    eng::GameObject& part = eng::GameObject::Create(fmt::format("Collider {}", index), &root.GetTransform());
    part.SetLayer(Layers::Weapon);
    switch (c.shape) {
        case ItemCollider::Shape::Box:
            part.GetTransform().SetLocalPosition(c.center);
            part.GetTransform().SetLocalRotation(c.rotation);
            part.AddComponent<eng::BoxCollider>().SetSize(c.size);
            break;
        case ItemCollider::Shape::Capsule: {
            part.GetTransform().SetLocalPosition(c.center);
            part.GetTransform().SetLocalRotation(c.rotation);
            auto& capsule = part.AddComponent<eng::CapsuleCollider>();
            capsule.SetRadius(c.radius);
            capsule.SetHeight(c.height);
            break;
        }
        case ItemCollider::Shape::Hull:
            part.AddComponent<eng::ConvexCollider>().SetPoints(c.points);
            break;
    }
}

}  // namespace

// A name outside this list, such as an arrow's or a prop's, gives an empty list, and
// AddHeldItemColliders then adds nothing. A new held item needs its line here as well as its
// model.
std::vector<ItemCollider> HeldItemColliders(std::string_view name) {
    using namespace templates;
    if (name == k_Longsword) return Longsword();
    if (name == k_Shield) return Shield();
    if (name == k_Axe) return Axe();
    if (name == k_Mace) return Mace();
    if (name == k_Spear) return Spear();
    if (name == k_Bow) return Bow();
    if (name == k_Crossbow) return Crossbow();
    return {};
}

void AddHeldItemColliders(eng::GameObject& root, std::string_view name) {
    int index = 0;
    for (const ItemCollider& c : HeldItemColliders(name)) AddCollider(root, c, index++);
}

// Called for plain models too, such as arrows and bolts. A name without an item kind returns at
// once and leaves the object untouched.
void AddHeldItemParts(eng::GameObject& root, std::string_view name) {
    const std::optional<ItemKind> kind = HeldItemKind(name);
    if (!kind) return;
    root.SetLayer(Layers::Weapon);
    root.AddComponent<eng::NetEntity>();
    AddHeldItemColliders(root, name);
    eng::Rigidbody& body = root.AddComponent<eng::Rigidbody>();
    body.SetInterpolate(true);
    SwordPhysicsFollower& follower = root.AddComponent<SwordPhysicsFollower>();
    follower.body = &body;
    eng::GrabInteractable& grab = root.AddComponent<eng::GrabInteractable>();
    // The item is the centre of the links: it points to body, follower, grab, guard, feedback and
    // lodge, and the last three point back. They all sit on the same root, and a new part of this
    // sort needs both directions set.
    NetworkSword& item = root.AddComponent<NetworkSword>();
    item.kind = *kind;
    item.definition = HeldItemDefinition(name);
    item.body = &body;
    item.follower = &follower;
    item.interactable = &grab;
    SwordCollisionGuard& guard = root.AddComponent<SwordCollisionGuard>();
    guard.sword = &item;
    SwordLocalFeedback& feedback = root.AddComponent<SwordLocalFeedback>();
    feedback.sword = &item;
    item.guard = &guard;
    item.feedback = &feedback;
    SwordLodge& lodge = root.AddComponent<SwordLodge>();
    lodge.sword = &item;
    item.lodge = &lodge;
    // Comes after the links above, so the ranged parts are handed an item that is already wired
    // up.
    AddRangedParts(root, item);
    // The blade film follows the configured sword's profile, so only a blade of that shape wears it;
    // a dedicated server draws no blood.
    if (DedicatedServer::Active()) return;
    // The definition can be null, so it is tested before it is read, and an item without one gets
    // no film. The comparison is made once, while this copy is built. Parts that a dedicated
    // server needs must be added above the early return.
    if (item.definition && SwordShapedBlade(*item.definition, GameConfig::Instance().sword))
        root.AddComponent<BladeBlood>().material = GoreArt::Get().bladeFilm;
}

}  // namespace qm
