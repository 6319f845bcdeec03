/*
 * Keeps the keys of curves and gradients sorted by time and interpolates between neighbours.
 * Adding a key clamps its time to 0..1 and inserts it in order; evaluating cleans the time with
 * SafeTime, lets Locate find the key before it, and blends towards the next key by the share
 * Locate returns. A gradient's colour and alpha keys are two lists, each searched on its own.
 */
#include "engine/render/Curve.h"

#include <algorithm>
#include <cmath>

#include "engine/math/Scalar.h"

namespace eng {
namespace {

template <class K>
void InsertSorted(std::vector<K>& keys, const K& key) {
    // A key goes after those of equal time, so two keys at 0.5 between others make a step: the
    // curve runs up to the one added first and leaves from the one added last.
    const auto at = std::upper_bound(keys.begin(), keys.end(), key.time,
                                     [](float time, const K& other) { return time < other.time; });
    keys.insert(at, key);
}

// Index of the key at or before t and the share of the way to the next one.
template <class K>
std::pair<size_t, float> Locate(const std::vector<K>& keys, float t) {
    // The list must not be empty. These two exits leave t strictly inside the keys, so both i and
    // i + 1 below are valid. Keys at 0.2 and 0.6 with t = 0.3 give index 0 and share 0.25.
    if (t <= keys.front().time) return {0, 0.0f};
    if (t >= keys.back().time) return {keys.size() - 1, 0.0f};
    const auto next =
        std::upper_bound(keys.begin(), keys.end(), t, [](float time, const K& other) { return time < other.time; });
    const size_t i = static_cast<size_t>(next - keys.begin()) - 1;
    const float span = keys[i + 1].time - keys[i].time;
    return {i, span > 0.0f ? (t - keys[i].time) / span : 0.0f};
}

// NaN would pass both end checks in Locate and lead it to read beyond the last key, so a time that
// is not finite counts as 0.
float SafeTime(float t) { return IsFinite(t) ? Clamp01(t) : 0.0f; }

}  // namespace

Curve Curve::Constant(float value) {
    Curve curve;
    curve.AddKey(0.0f, value);
    return curve;
}

Curve Curve::Line(float atStart, float atEnd) {
    Curve curve;
    curve.AddKey(0.0f, atStart);
    curve.AddKey(1.0f, atEnd);
    return curve;
}

Curve Curve::EaseInOut(float atStart, float atEnd) {
    Curve curve = Line(atStart, atEnd);
    curve.SetBlend(CurveBlend::EaseInOut);
    return curve;
}

bool Curve::AddKey(float time, float value) {
    if (!IsFinite(time) || !IsFinite(value)) return false;
    InsertSorted(m_Keys, Key{Clamp01(time), value});
    return true;
}

float Curve::Evaluate(float t) const {
    if (m_Keys.empty()) return 1.0f;
    const auto [i, share] = Locate(m_Keys, SafeTime(t));
    // At or past the last key there is no next one to read.
    if (i + 1 >= m_Keys.size() || share <= 0.0f) return m_Keys[i].value;
    const float s = m_Blend == CurveBlend::EaseInOut ? SmoothStep01(share) : share;
    return m_Keys[i].value + (m_Keys[i + 1].value - m_Keys[i].value) * s;
}

float Curve::MaxValue() const {
    if (m_Keys.empty()) return 1.0f;
    // A straight blend stays between its two keys, so looking at the keys is enough.
    float best = m_Keys.front().value;
    for (const Key& key : m_Keys) best = std::max(best, key.value);
    return best;
}

Gradient Gradient::Constant(Color color) {
    Gradient gradient;
    gradient.AddColorKey(0.0f, color);
    gradient.AddAlphaKey(0.0f, color.a);
    return gradient;
}

Gradient Gradient::Between(Color atStart, Color atEnd) {
    Gradient gradient;
    gradient.AddColorKey(0.0f, atStart);
    gradient.AddColorKey(1.0f, atEnd);
    gradient.AddAlphaKey(0.0f, atStart.a);
    gradient.AddAlphaKey(1.0f, atEnd.a);
    return gradient;
}

bool Gradient::AddColorKey(float time, Color color) {
    if (!IsFinite(time) || !IsFinite(color.r) || !IsFinite(color.g) || !IsFinite(color.b)) return false;
    InsertSorted(m_Colors, ColorKey{Clamp01(time), color.r, color.g, color.b});
    return true;
}

bool Gradient::AddAlphaKey(float time, float alpha) {
    if (!IsFinite(time) || !IsFinite(alpha)) return false;
    InsertSorted(m_Alphas, AlphaKey{Clamp01(time), alpha});
    return true;
}

Color Gradient::Evaluate(float t) const {
    t = SafeTime(t);
    Color out = Color::White();
    if (!m_Colors.empty()) {
        const auto [i, s] = Locate(m_Colors, t);
        const ColorKey& a = m_Colors[i];
        // On the last key b is a itself and the share is 0, which holds its colour without reading
        // past the end.
        const ColorKey& b = m_Colors[std::min(i + 1, m_Colors.size() - 1)];
        out.r = a.r + (b.r - a.r) * s;
        out.g = a.g + (b.g - a.g) * s;
        out.b = a.b + (b.b - a.b) * s;
    }
    if (!m_Alphas.empty()) {
        const auto [i, s] = Locate(m_Alphas, t);
        const AlphaKey& a = m_Alphas[i];
        const AlphaKey& b = m_Alphas[std::min(i + 1, m_Alphas.size() - 1)];
        out.a = a.alpha + (b.alpha - a.alpha) * s;
    }
    return out;
}

}  // namespace eng
