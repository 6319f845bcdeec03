#pragma once
// A sphere, capsule or box authored in the frame of a bone. The body tables are lists of these;
// WorldShape poses one each time the body is posed.

#include "engine/math/Vector.h"
#include "game/core/Enums.h"

namespace qm {

struct ShapeDef {
    ShapeKind kind = ShapeKind::Sphere;
    eng::Vec3 center;  // m, in the bone's frame
    eng::Vec3 euler;   // degrees, in the bone's frame: z, then x, then y
    // Sphere: x = radius. Capsule: x = radius, y = total length with both caps. Box: full size.
    eng::Vec3 size;

    static constexpr ShapeDef Sphere(eng::Vec3 center, float radius) {
        return ShapeDef{ShapeKind::Sphere, center, eng::Vec3(0.0f), eng::Vec3(radius, 0.0f, 0.0f)};
    }
    // A capsule no longer than twice its radius poses as a sphere.
    static constexpr ShapeDef Capsule(eng::Vec3 center, float radius, float length, eng::Vec3 euler) {
        return ShapeDef{ShapeKind::Capsule, center, euler, eng::Vec3(radius, length, 0.0f)};
    }
    static constexpr ShapeDef Box(eng::Vec3 center, eng::Vec3 size, eng::Vec3 euler) {
        return ShapeDef{ShapeKind::Box, center, euler, size};
    }
};

}  // namespace qm
