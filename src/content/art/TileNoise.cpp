/*
 * Blends hashed lattice values smoothly and sums them over octaves. At finds the cell around a
 * point, Lattice wraps its corners into the period, and Hash01 turns seed and cell into a number.
 * Nothing changes after construction, so equal arguments give equal results.
 */
#include "content/art/TileNoise.h"

#include <algorithm>
#include <cmath>

namespace qm {
namespace {

uint32_t Mix(uint32_t h) {
    h ^= h >> 16;
    h *= 0x7feb352dU;
    h ^= h >> 15;
    h *= 0x846ca68bU;
    h ^= h >> 16;
    return h;
}

float Fade(float t) { return t * t * (3.0f - 2.0f * t); }

// The remainder of a negative number is negative in C++, so the period is added before the second
// one: Wrap(-1, 8) is (-1 + 8) % 8 = 7.
int Wrap(int i, int period) { return ((i % period) + period) % period; }

}  // namespace

TileNoise::TileNoise(uint32_t seed, int period, int periodV)
    : m_Seed(seed), m_Period(std::max(period, 1)), m_PeriodV(periodV > 0 ? periodV : std::max(period, 1)) {}

float TileNoise::Hash01(uint32_t seed, int x, int y) {
    const uint32_t h =
        Mix(seed ^ Mix(static_cast<uint32_t>(x) * 0x9E3779B1U ^ Mix(static_cast<uint32_t>(y) + 0x68E31DA4U)));
    // 24 bits fit a float exactly, so the result stays below 1.
    return static_cast<float>(h >> 8) / static_cast<float>(1u << 24);
}

float TileNoise::Lattice(int x, int y, int periodU, int periodV, uint32_t salt) const {
    return Hash01(m_Seed + salt, Wrap(x, periodU), Wrap(y, periodV));
}

float TileNoise::At(float u, float v, int octaves) const {
    float sum = 0.0f, weight = 1.0f, total = 0.0f;
    int period = m_Period, periodV = m_PeriodV;
    for (int o = 0; o < std::max(octaves, 1); ++o) {
        const float x = u * static_cast<float>(period), y = v * static_cast<float>(periodV);
        const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        const float fx = Fade(x - static_cast<float>(x0)), fy = Fade(y - static_cast<float>(y0));
        const uint32_t salt = static_cast<uint32_t>(o) * 7919U;
        const float a = Lattice(x0, y0, period, periodV, salt), b = Lattice(x0 + 1, y0, period, periodV, salt);
        const float c = Lattice(x0, y0 + 1, period, periodV, salt), d = Lattice(x0 + 1, y0 + 1, period, periodV, salt);
        const float top = a + (b - a) * fx, bottom = c + (d - c) * fx;
        sum += (top + (bottom - top) * fy) * weight;
        total += weight;
        weight *= 0.5f;
        // Doubling keeps a whole number of cells across the picture, so the finer octaves wrap
        // too.
        period *= 2;
        periodV *= 2;
    }
    // Four octaves weigh 1.875 together; dividing by that returns the sum to 0..1.
    return sum / total;
}

}  // namespace qm
