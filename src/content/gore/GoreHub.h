#pragma once
// The scene's gore effects hub: its drop particles with their collision, and every material and
// gib it hands out. Built into each scene that hosts fights (and the lobby).

namespace eng {
class GameObject;
}

namespace qm {

struct SwordDefinition;

eng::GameObject& BuildGoreHub();

// Whether an item's blade has the shape of the configured sword, the profile the blade film is
// drawn from.
bool SwordShapedBlade(const SwordDefinition& blade, const SwordDefinition& sword);

}  // namespace qm
