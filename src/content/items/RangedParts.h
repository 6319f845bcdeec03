#pragma once
// The parts that make a bow or crossbow a weapon worked with both hands (the limb ends where its
// string is tied, the two string segments and the ammunition it shows), and the arrow and bolt
// that the server flies.

#include <string_view>

#include "engine/math/Vector.h"

namespace eng {
class GameObject;
}

namespace qm {

class NetworkSword;

// Where the strings are tied, in the item's frame.
inline constexpr eng::Vec3 k_BowLimbTop{0.0f, 0.71f, -0.1656f};
inline constexpr eng::Vec3 k_BowLimbBottom{0.0f, -0.71f, -0.1656f};
inline constexpr eng::Vec3 k_CrossbowLimbTop{-0.32f, 0.05f, 0.2f};  // the prod's tips
inline constexpr eng::Vec3 k_CrossbowLimbBottom{0.32f, 0.05f, 0.2f};
inline constexpr float k_BowStringRadius = 0.0022f;       // m
inline constexpr float k_CrossbowStringRadius = 0.0025f;  // m

// Adds the ranged weapon beside a bow's or crossbow's item; nothing for other items.
void AddRangedParts(eng::GameObject& root, NetworkSword& item);
// Makes an arrow's or bolt's model a projectile the server can spawn; nothing for other names.
void AddProjectileParts(eng::GameObject& root, std::string_view name);

}  // namespace qm
