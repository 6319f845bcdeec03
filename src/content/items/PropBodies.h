#pragma once
// What makes the prop models loose things of the world: a body, colliders that sit flush on the
// drawn shapes, and each prop's weight, surface, breaking strength and patience before it goes
// back where it was set down.

#include <string_view>
#include <vector>

#include "engine/math/Vector.h"

namespace eng {
class GameObject;
}

namespace qm {

struct PropBody {
    float mass = 8.0f;          // kg
    float breakImpulse = 0.0f;  // N·s; 0 never breaks
    float returnAfter = 0.0f;   // s lying dropped before it goes home
};

// The authored physics of a prop template by name; the code defaults for any other name.
PropBody PropBodyOf(std::string_view name);

// Convex hulls of the turned props as drawn, about their centres: scenery that shows a barrel or a
// bucket stands them in the world with these too.
std::vector<eng::Vec3> BarrelHull();
std::vector<eng::Vec3> BucketHull();

// Adds the body, the colliders and the prop behaviour to a prop template's root (the crate, plank,
// barrel or bucket), on the prop layer.
void AddPropPhysics(eng::GameObject& root, std::string_view name);

}  // namespace qm
