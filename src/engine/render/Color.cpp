/*
 * Converts channels between sRGB encoding and linear light in two pieces: a straight line near
 * black, a power curve above it.
 */
#include "engine/render/Color.h"

#include <cmath>

namespace eng {

float SrgbToLinear(float c) {
    if (c <= 0.04045f) return c / 12.92f;
    return std::pow((c + 0.055f) / 1.055f, 2.4f);
}

float LinearToSrgb(float c) {
    if (c <= 0.0031308f) return c * 12.92f;
    return 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}

Color Color::Linear() const { return {SrgbToLinear(r), SrgbToLinear(g), SrgbToLinear(b), a}; }

}  // namespace eng
