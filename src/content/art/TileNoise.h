#pragma once
// Noise that repeats: value noise on a lattice that wraps, summed over octaves, so that a texture
// made from it tiles without a seam. The same seed gives the same picture on every machine.

#include <cstdint>

namespace qm {

class TileNoise {
public:
    // `period` lattice cells across the picture at the first octave (`periodV` down it, when
    // different: streaks such as wood grain are long one way and fine the other).
    TileNoise(uint32_t seed, int period, int periodV = 0);

    // Smooth noise in 0..1 at (u, v) in 0..1 (wrapping), `octaves` octaves of halving weight.
    float At(float u, float v, int octaves = 4) const;
    // A hash of a cell in 0..1, for per-block and per-plank variation.
    static float Hash01(uint32_t seed, int x, int y);

private:
    float Lattice(int x, int y, int periodU, int periodV, uint32_t salt) const;

    uint32_t m_Seed;
    int m_Period;
    int m_PeriodV;
};

}  // namespace qm
