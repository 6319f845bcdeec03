#pragma once
// Values over a span of 0..1 (a particle's life, a line's length): a curve of numbers and a gradient
// of colours. Keys are kept sorted by time; between keys the value is interpolated, before the first
// and after the last it holds.

#include <vector>

#include "engine/render/Color.h"

namespace eng {

enum class CurveBlend : uint8_t {
    Linear,     // straight between keys
    EaseInOut,  // slow out of each key and slow into the next
};

class Curve {
public:
    struct Key {
        float time = 0.0f;
        float value = 0.0f;
    };

    Curve() = default;
    // One value everywhere.
    static Curve Constant(float value);
    static Curve Line(float atStart, float atEnd);
    static Curve EaseInOut(float atStart, float atEnd);

    // Keys with a time or value that is not finite are refused; the time is clamped to 0..1.
    bool AddKey(float time, float value);
    const std::vector<Key>& Keys() const { return m_Keys; }
    void SetBlend(CurveBlend blend) { m_Blend = blend; }
    CurveBlend Blend() const { return m_Blend; }

    // An empty curve gives 1, so an unset curve leaves what it scales alone.
    float Evaluate(float t) const;
    float MaxValue() const;

private:
    std::vector<Key> m_Keys;
    CurveBlend m_Blend = CurveBlend::Linear;
};

class Gradient {
public:
    struct ColorKey {
        float time = 0.0f;
        float r = 1.0f;
        float g = 1.0f;
        float b = 1.0f;
    };
    struct AlphaKey {
        float time = 0.0f;
        float alpha = 1.0f;
    };

    Gradient() = default;
    static Gradient Constant(Color color);
    static Gradient Between(Color atStart, Color atEnd);

    bool AddColorKey(float time, Color color);
    bool AddAlphaKey(float time, float alpha);
    const std::vector<ColorKey>& ColorKeys() const { return m_Colors; }
    const std::vector<AlphaKey>& AlphaKeys() const { return m_Alphas; }

    // Colour and alpha interpolate apart; without colour keys it is white, without alpha keys opaque.
    Color Evaluate(float t) const;

private:
    std::vector<ColorKey> m_Colors;
    std::vector<AlphaKey> m_Alphas;
};

}  // namespace eng
