#pragma once
// Two items that met in the simulation, with the parry outcome. The server's combat rules turn
// each into reports and effects.

#include "engine/math/Vector.h"

namespace qm {

struct ClashResult {
    int swordA = 0;       // the attacking item: the one whose segment was being swept
    int swordB = 0;       // the item it met
    int ownerA = 0;       // combat id of the attacker
    int ownerB = 0;       // combat id of the other item's owner
    double time = 0.0;    // s, the attacker's sub-step end (not rewound)
    eng::Vec3 point;      // m, where they met
    eng::Vec3 normal;     // unit, from the attacker's item toward the other
    float speedA = 0.0f;  // m/s of the attacker's item at the point
    float speedB = 0.0f;  // m/s of the other item at the point
    bool parry = false;
    int parrierOwner = -1;  // combat id of the parrying player, -1 without a parry
    int stunnedOwner = -1;  // combat id of the parried player, -1 without a parry
    bool shield = false;    // the other item is a shield
};

}  // namespace qm
