// The game's layer rule in the engine's matrix. It lives beside start-up rather than with the rule
// itself, because the rules link no physics.

#include "engine/physics/Physics.h"
#include "game/core/Layers.h"

namespace qm {

void Layers::ApplyCollisionMatrix() {
    for (int a = 0; a < eng::Physics::k_LayerCount; ++a) {
        for (int b = a; b < eng::Physics::k_LayerCount; ++b) {
            if (!IsCustom(a) && !IsCustom(b)) continue;
            eng::Physics::IgnoreLayerCollision(a, b, !ShouldCollide(a, b));
        }
    }
}

}  // namespace qm
