#pragma once
// A place in a room where players or training dummies appear: its number among the points of its
// kind, and its position and facing.
//
// Sources: SpawnPoint.cpp.

#include <cstdint>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "game/session/rulings/SpawnRules.h"

namespace qm {

class SpawnPoint final : public eng::Component {
public:
    int32_t index = 0;
    bool dummy = false;  // a point for training dummies rather than players

    eng::Vec3 Position() const;
    // Degrees about the vertical, 0..360.
    float Yaw() const;
    SpawnSpot Spot() const { return {index, dummy}; }
};

}  // namespace qm
