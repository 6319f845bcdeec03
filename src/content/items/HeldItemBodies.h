#pragma once
// What makes a held item's model a replicated held item: its definition, and a body of thin
// colliders that lie flush with the model, each on its own child so that it can be turned.

#include <optional>
#include <string_view>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/config/SwordDefinition.h"
#include "game/core/Enums.h"

namespace eng {
class GameObject;
}

namespace qm {

// One collider of a held item, in item space.
struct ItemCollider {
    enum class Shape : uint8_t { Box, Capsule, Hull };
    Shape shape = Shape::Box;
    eng::Vec3 center{0.0f};
    eng::Quat rotation = eng::Quat::Identity();
    eng::Vec3 size{0.0f};           // a box's full size
    float radius = 0.0f;            // a capsule's radius; its length runs along its local y
    float height = 0.0f;            // a capsule's full length, caps included
    std::vector<eng::Vec3> points;  // a hull's corners, item space
};

// The kind of the held item registered under this template name; none for any other template.
std::optional<ItemKind> HeldItemKind(std::string_view name);
// The item's own definition; none for the shield, which takes the configuration's.
std::optional<SwordDefinition> HeldItemDefinition(std::string_view name);
std::vector<ItemCollider> HeldItemColliders(std::string_view name);

// Adds the item's colliders, each on its own child on the weapon layer.
void AddHeldItemColliders(eng::GameObject& root, std::string_view name);
// Adds the network object, the body, the colliders, the physics follower, the grab and the
// replicated item to a held item's root.
void AddHeldItemParts(eng::GameObject& root, std::string_view name);

}  // namespace qm
