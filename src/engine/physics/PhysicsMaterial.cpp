/*
 * Supplies the shared fallback surface and blends one coefficient of two touching surfaces into a
 * single value.
 */
#include "engine/physics/PhysicsMaterial.h"

#include <algorithm>

namespace eng {

const PhysicsMaterial& PhysicsMaterial::Default() {
    static const PhysicsMaterial material{"Default"};
    return material;
}

float CombineMaterial(float a, float b, MaterialCombine modeA, MaterialCombine modeB) {
    // Relies on the enumerators' order: Average against Multiply picks Multiply, so 0.6 and 0.5
    // give 0.3.
    switch (std::max(modeA, modeB)) {
        case MaterialCombine::Average:
            return (a + b) * 0.5f;
        case MaterialCombine::Minimum:
            return std::min(a, b);
        case MaterialCombine::Multiply:
            return a * b;
        case MaterialCombine::Maximum:
            return std::max(a, b);
    }
    return (a + b) * 0.5f;
}

}  // namespace eng
