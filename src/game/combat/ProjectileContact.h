#pragma once
// The nearest body volume or shield plate that one step of an arrow or bolt met.

#include <vector>

#include "game/combat/ContactInfo.h"
#include "game/core/WorldShape.h"

namespace qm {

struct ProjectileContact {
    bool hitBody = false;
    bool hitShield = false;  // a plate nearer than any body
    int victimId = 0;        // combat id of the player struck, or of the shield's holder
    int shieldId = 0;        // item id of the shield struck; 0 for a body
    float distance = 0.0f;   // m along the step from its start
    ContactInfo contact;
    std::vector<WorldShape> organs;  // the victim's posed organ volumes, for a body hit
};

}  // namespace qm
