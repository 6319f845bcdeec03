#pragma once
// The surface of a collider: how it rubs and how it bounces. Colliders share one material by
// pointer; a collider without one uses the default.

#include <cstdint>
#include <string>

namespace eng {

// When two surfaces meet, the higher-ranked rule of the two decides (the order below).
enum class MaterialCombine : uint8_t { Average, Minimum, Multiply, Maximum };

struct PhysicsMaterial {
    std::string name;
    float dynamicFriction = 0.6f;  // the sliding coefficient that the solver uses
    float staticFriction = 0.6f;   // kept for the game's own surface rules
    float bounciness = 0.0f;       // 0 keeps nothing of the approach speed, 1 all of it
    MaterialCombine frictionCombine = MaterialCombine::Average;
    MaterialCombine bounceCombine = MaterialCombine::Average;

    static const PhysicsMaterial& Default();
};

float CombineMaterial(float a, float b, MaterialCombine modeA, MaterialCombine modeB);

}  // namespace eng
