#pragma once
// Layer masks: bit n stands for layer n (0..31) of the objects, for cameras and physics queries alike.

#include <cstdint>

namespace eng {

inline constexpr uint32_t k_AllLayers = 0xFFFFFFFFu;  // a layer mask with every layer in it

}  // namespace eng
