#pragma once
// Smooth gradient noise of about 0..1 for flicker and drifting motion. The same input gives the same
// value on every machine: the gradients come from a fixed table, not from a random generator.

#include "engine/math/Vector.h"

namespace eng {

// Noise over the plane, roughly 0..1 (0.5 on every whole-numbered point).
float PerlinNoise(float x, float y);
// Noise in space, roughly -1..1 (0 on every whole-numbered point).
float PerlinNoise3(Vec3 p);

}  // namespace eng
