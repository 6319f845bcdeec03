/*
 * Gradient noise on a lattice of whole-numbered points. A coordinate is split into its cell and
 * the position inside it; the cell's corners are hashed through the shuffle table to pick
 * gradients, and the corner values are blended with eased weights. The table is filled at compile
 * time and never written afterwards, so the functions share no changing state.
 */
#include "engine/math/Noise.h"

#include <array>
#include <cmath>
#include <cstdint>

namespace eng {
namespace {

// A fixed shuffle of 0..255, so the lattice looks random but never changes.
constexpr std::array<uint8_t, 256> k_Shuffle = [] {
    std::array<uint8_t, 256> table{};
    for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<uint8_t>(i);
    uint32_t state = 0x2545F491u;
    // Fisher-Yates from the top down: each entry swaps with one at or below it, so the table stays
    // a permutation. The low 8 bits of the state are dropped because in a generator modulo 2^32
    // they repeat after short periods.
    for (int i = 255; i > 0; --i) {
        state = state * 1664525u + 1013904223u;
        const int j = static_cast<int>((state >> 8) % static_cast<uint32_t>(i + 1));
        const uint8_t swap = table[static_cast<size_t>(i)];
        table[static_cast<size_t>(i)] = table[static_cast<size_t>(j)];
        table[static_cast<size_t>(j)] = swap;
    }
    return table;
}();

// The mask also wraps negative cells (-1 becomes 255), so the noise repeats every 256 units along
// each axis.
int Hash(int x) { return k_Shuffle[static_cast<size_t>(x & 255)]; }

// Slope and curvature are zero at 0 and 1, so neighbouring cells join without a visible crease;
// 0.5 stays 0.5.
float Fade(float t) { return t * t * t * (t * (t * 6.0f - 15.0f) + 10.0f); }
float Mix(float a, float b, float t) { return a + (b - a) * t; }

float Grad2(int hash, float x, float y) {
    switch (hash & 7) {
        case 0:
            return x + y;
        case 1:
            return -x + y;
        case 2:
            return x - y;
        case 3:
            return -x - y;
        case 4:
            return x;
        case 5:
            return -x;
        case 6:
            return y;
        default:
            return -y;
    }
}

// Picks one of the twelve cube-edge directions and returns its dot product with the offset.
// Sixteen hash values cover twelve edges, so four repeat: 14 gives y - x, the same as 1.
float Grad3(int hash, float x, float y, float z) {
    const int h = hash & 15;
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
}

}  // namespace

float PerlinNoise(float x, float y) {
    const float fx = std::floor(x);
    const float fy = std::floor(y);
    const int xi = static_cast<int>(fx);
    const int yi = static_cast<int>(fy);
    x -= fx;
    y -= fy;
    const float u = Fade(x);
    const float v = Fade(y);
    const int a = Hash(xi) + yi;
    const int b = Hash(xi + 1) + yi;
    // Corners are hashed one axis at a time: a and b are the left and right columns, and + 1 steps
    // to the next row. On a whole-numbered point both weights are 0 and the one corner left has a
    // zero offset, hence 0.5 after mapping.
    const float n = Mix(Mix(Grad2(Hash(a), x, y), Grad2(Hash(b), x - 1.0f, y), u),
                        Mix(Grad2(Hash(a + 1), x, y - 1.0f), Grad2(Hash(b + 1), x - 1.0f, y - 1.0f), u), v);
    // The gradients reach about +-1 at most between lattice points; map that onto 0..1.
    const float mapped = 0.5f + 0.5f * n;
    return mapped < 0.0f ? 0.0f : (mapped > 1.0f ? 1.0f : mapped);
}

float PerlinNoise3(Vec3 p) {
    const Vec3 f{std::floor(p.x), std::floor(p.y), std::floor(p.z)};
    const int xi = static_cast<int>(f.x);
    const int yi = static_cast<int>(f.y);
    const int zi = static_cast<int>(f.z);
    const float x = p.x - f.x;
    const float y = p.y - f.y;
    const float z = p.z - f.z;
    const float u = Fade(x);
    const float v = Fade(y);
    const float w = Fade(z);
    const int a = Hash(xi) + yi;
    const int aa = Hash(a) + zi;
    const int ab = Hash(a + 1) + zi;
    const int b = Hash(xi + 1) + yi;
    const int ba = Hash(b) + zi;
    const int bb = Hash(b + 1) + zi;
    // Blends along x, then y, then z; the second half is the face at z + 1. Unlike the 2D version,
    // the result is neither remapped nor clamped.
    return Mix(Mix(Mix(Grad3(Hash(aa), x, y, z), Grad3(Hash(ba), x - 1, y, z), u),
                   Mix(Grad3(Hash(ab), x, y - 1, z), Grad3(Hash(bb), x - 1, y - 1, z), u), v),
               Mix(Mix(Grad3(Hash(aa + 1), x, y, z - 1), Grad3(Hash(ba + 1), x - 1, y, z - 1), u),
                   Mix(Grad3(Hash(ab + 1), x, y - 1, z - 1), Grad3(Hash(bb + 1), x - 1, y - 1, z - 1), u), v),
               w);
}

}  // namespace eng
