#pragma once
// What the impact sound generators share: seeding, lengths, simple filters, level and fades.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/math/Random.h"
#include "game/feedback/ImpactSynth.h"

namespace qm {
namespace synth {

inline constexpr double k_TwoPi = 6.283185307179586;
inline constexpr float k_Peak = 0.9f;  // full scale of the sounds shaped here, below clipping with room to spare

// Each clip's generator starts from its name, so a clip is the same on every run and machine.
inline eng::Random GeneratorFor(std::string_view name) {
    uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return eng::Random(hash);
}

// Whole samples in the given seconds; the slack absorbs the float's rounding of the seconds.
inline size_t SampleCount(float seconds) {
    return seconds > 0.0f ? static_cast<size_t>(std::floor(double(seconds) * ImpactSynth::k_Rate + 0.01)) : 0;
}

inline double TimeOf(size_t i) { return double(i) / ImpactSynth::k_Rate; }

// A one-pole low-pass; the high-pass is what it takes away.
class OnePole {
public:
    explicit OnePole(double cutoffHz) : m_A(1.0 - std::exp(-k_TwoPi * cutoffHz / ImpactSynth::k_Rate)) {}
    double Low(double x) { return m_Y += (x - m_Y) * m_A; }
    double High(double x) { return x - Low(x); }

private:
    double m_A;
    double m_Y = 0.0;
};

// Noise between two frequencies, two poles on each side so that the band has edges.
class BandNoise {
public:
    BandNoise(double lowHz, double highHz) : m_H1(lowHz), m_H2(lowHz), m_L1(highHz), m_L2(highHz) {}
    double Next(eng::Random& random) {
        const double r = random.Range(-1.0f, 1.0f);
        return m_L2.Low(m_L1.Low(m_H2.High(m_H1.High(r))));
    }

private:
    OnePole m_H1, m_H2, m_L1, m_L2;
};

inline void Normalise(std::vector<float>& samples, float peak) {
    float loudest = 0.0f;
    for (const float s : samples) loudest = std::max(loudest, std::fabs(s));
    if (loudest <= 0.0f) return;
    const float scale = peak / loudest;
    for (float& s : samples) s *= scale;
}

// Ends a clip at zero over its last few milliseconds, so that the cut never clicks.
inline void FadeTail(std::vector<float>& samples, double seconds) {
    const size_t n = std::min(samples.size(), static_cast<size_t>(seconds * ImpactSynth::k_Rate));
    for (size_t i = 0; i < n; ++i) samples[samples.size() - 1 - i] *= float(double(i) / double(n));
}

}  // namespace synth

}  // namespace qm
