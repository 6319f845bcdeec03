#pragma once
// A number that changes whenever the world may have moved since the last draw: each frame the render
// system draws, and each camera render asked for on its own. What is worked out once per draw (posed
// skinned meshes) is kept for one epoch. Engine internal.

#include <cstdint>

namespace eng::detail {

uint64_t DrawEpoch();
void NextDrawEpoch();

}  // namespace eng::detail
