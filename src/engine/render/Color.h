#pragma once
// Colours as the game writes them: sRGB-encoded channels 0..1 with straight alpha. The renderer
// lights in linear space, so a colour is converted once where it reaches a shader.

#include <cstdint>

#include "engine/math/Vector.h"

namespace eng {

struct Color {
    float r = 0.0f;
    float g = 0.0f;
    float b = 0.0f;
    float a = 0.0f;

    static constexpr Color White() { return {1.0f, 1.0f, 1.0f, 1.0f}; }
    static constexpr Color Black() { return {0.0f, 0.0f, 0.0f, 1.0f}; }
    static constexpr Color Clear() { return {0.0f, 0.0f, 0.0f, 0.0f}; }

    Vec4 ToVec4() const { return {r, g, b, a}; }
    // The same colour in linear light (alpha unchanged).
    Color Linear() const;
    friend bool operator==(const Color&, const Color&) = default;
};

// One channel from sRGB encoding to linear light and back.
float SrgbToLinear(float c);
float LinearToSrgb(float c);

// A colour of four bytes, as vertices and images store it.
struct Color32 {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;
    uint8_t a = 0;
    friend bool operator==(const Color32&, const Color32&) = default;
};

}  // namespace eng
