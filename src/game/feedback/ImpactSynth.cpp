#include "game/feedback/ImpactSynth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "engine/math/Random.h"

namespace qm {
namespace {

constexpr double k_TwoPi = 6.283185307179586;
constexpr float k_Peak = 0.9f;  // full scale of the sounds shaped here, below clipping with room to spare

// Each clip's generator starts from its name, so a clip is the same on every run and machine.
eng::Random GeneratorFor(std::string_view name) {
    uint64_t hash = 1469598103934665603ull;  // FNV-1a
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    return eng::Random(hash);
}

// Whole samples in the given seconds; the slack absorbs the float's rounding of the seconds.
size_t SampleCount(float seconds) {
    return seconds > 0.0f ? static_cast<size_t>(std::floor(double(seconds) * ImpactSynth::k_Rate + 0.01)) : 0;
}

double TimeOf(size_t i) { return double(i) / ImpactSynth::k_Rate; }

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

void Normalise(std::vector<float>& samples, float peak) {
    float loudest = 0.0f;
    for (const float s : samples) loudest = std::max(loudest, std::fabs(s));
    if (loudest <= 0.0f) return;
    const float scale = peak / loudest;
    for (float& s : samples) s *= scale;
}

// Ends a clip at zero over its last few milliseconds, so that the cut never clicks.
void FadeTail(std::vector<float>& samples, double seconds) {
    const size_t n = std::min(samples.size(), static_cast<size_t>(seconds * ImpactSynth::k_Rate));
    for (size_t i = 0; i < n; ++i) samples[samples.size() - 1 - i] *= float(double(i) / double(n));
}

}  // namespace

std::vector<float> ImpactSynth::Metal(std::string_view name, float seconds, std::span<const float> partialsHz,
                                      float decay) {
    constexpr size_t k_ClickSamples = 200;  // the strike itself, about 4.5 ms
    eng::Random random = GeneratorFor(name);
    std::vector<float> out(SampleCount(seconds));
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        double ring = 0.0;
        for (size_t j = 0; j < partialsHz.size(); ++j) {
            // Higher partials die sooner, as they do on a struck blade.
            ring +=
                std::sin(k_TwoPi * partialsHz[j] * t) * std::exp(-t * decay * (1.0 + 0.6 * double(j))) / double(j + 1);
        }
        double sample = 0.5 * ring;
        if (i < k_ClickSamples) sample += 0.4 * (1.0 - double(i) / k_ClickSamples) * random.Range(-1.0f, 1.0f);
        out[i] = float(sample);
    }
    return out;
}

std::vector<float> ImpactSynth::Thump(std::string_view name, float seconds, float hz, float noise) {
    eng::Random random = GeneratorFor(name);
    std::vector<float> out(SampleCount(seconds));
    double n = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        n += (random.Range(-1.0f, 1.0f) - n) * 0.08;
        // The tone's pitch falls over the clip as the struck thing gives.
        out[i] = float(std::exp(-28.0 * t) * (0.7 * std::sin(k_TwoPi * hz * t * (1.0 - 2.0 * t)) + 3.0 * noise * n));
    }
    return out;
}

std::vector<float> ImpactSynth::Whoosh(std::string_view name, float seconds) {
    eng::Random random = GeneratorFor(name);
    std::vector<float> out(SampleCount(seconds));
    double na = 0.0, nb = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        na += (random.Range(-1.0f, 1.0f) - na) * 0.25;
        nb += (na - nb) * 0.25;
        const double e = std::sin(3.141592653589793 * std::pow(double(i) / double(out.size()), 0.7));
        out[i] = float(e * e * (na - nb) * 2.5);
    }
    return out;
}

std::vector<float> ImpactSynth::Stab(std::string_view name, float seconds) {
    constexpr double k_BodyHz = 110.0;    // the chest or belly taking the point
    constexpr double k_SquishAt = 0.045;  // s; the wet sound peaks as the blade sinks in
    eng::Random random = GeneratorFor(name);
    std::vector<float> out(SampleCount(seconds));
    OnePole skin(2200.0), wet(700.0), wobble(18.0);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        const double body = 0.6 * std::exp(-30.0 * t) * std::sin(k_TwoPi * k_BodyHz * t * (1.0 - 1.5 * t));
        const double snap = 0.8 * std::exp(-90.0 * t) * skin.High(random.Range(-1.0f, 1.0f));
        const double swell = (t / k_SquishAt) * std::exp(1.0 - t / k_SquishAt);
        const double grain = 0.6 + 0.8 * std::fabs(wobble.Low(random.Range(-1.0f, 1.0f))) * 6.0;
        const double squish = 2.4 * swell * grain * wet.Low(random.Range(-1.0f, 1.0f));
        out[i] = float(body + snap + squish);
    }
    Normalise(out, k_Peak);
    FadeTail(out, 0.005);
    return out;
}

std::vector<float> ImpactSynth::Splinter(std::string_view name, float seconds, std::span<const float> modesHz,
                                         float crackSpread, float brightness) {
    constexpr double k_CrackDecay = 260.0;  // 1/s; each micro-crack is over in a few milliseconds
    eng::Random random = GeneratorFor(name);
    std::vector<float> out(SampleCount(seconds));
    // The cracks: the first at once, the rest scattered over the spread, the longer the break the more.
    const int cracks = 3 + static_cast<int>(crackSpread * 80.0f);
    std::vector<double> crackAt(size_t(cracks), 0.0), crackGain(size_t(cracks), 1.0);
    for (size_t k = 1; k < crackAt.size(); ++k) {
        crackAt[k] = random.Range(0.0f, crackSpread);
        crackGain[k] = random.Range(0.25f, 0.6f);  // the first break is the loudest
    }
    BandNoise grit(1200.0 * brightness, 7000.0 * brightness);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        const double g = grit.Next(random);
        double crack = 0.0;
        for (size_t k = 0; k < crackAt.size(); ++k) {
            if (t >= crackAt[k]) crack += crackGain[k] * std::exp(-(t - crackAt[k]) * k_CrackDecay);
        }
        double modes = 0.0;
        for (size_t m = 0; m < modesHz.size(); ++m)
            modes += std::sin(k_TwoPi * modesHz[m] * t) * std::exp(-t * (40.0 + 25.0 * double(m))) / double(m + 1);
        const double thud = std::exp(-25.0 * t) * std::sin(k_TwoPi * 160.0 * t * (1.0 - t));
        out[i] = float(6.0 * crack * g + 0.25 * modes + 0.3 * thud);
    }
    Normalise(out, k_Peak);
    FadeTail(out, 0.005);
    return out;
}

std::vector<float> ImpactSynth::Liquid(std::string_view name, float seconds, int spurts, int bubbles, float body) {
    constexpr double k_SpurtWidth = 0.045;  // s
    eng::Random random = GeneratorFor(name);
    std::vector<float> out(SampleCount(seconds));
    struct Bubble {
        double at, length, hz, gain;
    };
    std::vector<Bubble> pops;
    for (int b = 0; b < bubbles; ++b) {
        pops.push_back(Bubble{random.Range(0.0f, 0.85f * seconds), random.Range(0.025f, 0.06f),
                              random.Range(280.0f, 900.0f), random.Range(0.25f, 0.6f)});
    }
    OnePole bed1(600.0), bed2(600.0);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        const double swell = (1.0 - std::exp(-t / 0.015)) * std::exp(-t * 3.0 / seconds);
        double pulse = spurts > 0 ? 0.0 : 1.0;
        for (int s = 0; s < spurts; ++s) {
            const double centre = (double(s) + 0.3) * seconds / (double(spurts) + 0.5);
            const double u = (t - centre) / k_SpurtWidth;
            pulse += std::exp(-u * u);
        }
        const double flow = 3.0 * bed2.Low(bed1.Low(random.Range(-1.0f, 1.0f))) * swell * (0.35 + 0.65 * pulse);
        double pop = 0.0;
        for (const Bubble& bubble : pops) {
            const double tau = t - bubble.at;
            if (tau < 0.0 || tau > bubble.length) continue;
            // A bubble's note rises as it closes; the phase is the integral of that rising pitch.
            const double phase = k_TwoPi * bubble.hz * (tau + 1.25 * tau * tau / bubble.length);
            pop += bubble.gain * std::sin(phase) * std::exp(-tau * 5.0 / bubble.length);
        }
        const double weight = body * 0.8 * std::exp(-20.0 * t) * std::sin(k_TwoPi * 60.0 * t * (1.0 - t));
        out[i] = float(flow + 0.5 * pop + weight);
    }
    Normalise(out, k_Peak);
    FadeTail(out, 0.01);
    return out;
}

std::vector<float> ImpactSynth::Rustle(std::string_view name, float seconds, float lowHz, float highHz, float attack) {
    eng::Random random = GeneratorFor(name);
    std::vector<float> out(SampleCount(seconds));
    BandNoise cloth(lowHz, highHz);
    OnePole grain(40.0);  // the fibres catch and let go a few dozen times a second
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        const double swell = t < attack ? std::pow(std::sin(1.5707963 * t / attack), 2.0)
                                        : std::exp(-(t - attack) * 4.0 / std::max(double(seconds) - attack, 1e-3));
        const double catchLevel = 0.2 + 3.2 * std::fabs(grain.Low(random.Range(-1.0f, 1.0f)));
        out[i] = float(cloth.Next(random) * swell * catchLevel);
    }
    Normalise(out, 0.8f * k_Peak);  // cloth is softer than a blow
    FadeTail(out, 0.02);
    return out;
}

std::vector<float> ImpactSynth::Landing(std::string_view name, float seconds, float hz, int bounces) {
    constexpr double k_BounceGap = 0.085;  // s between the first touch and the settling
    eng::Random random = GeneratorFor(name);
    std::vector<float> out(SampleCount(seconds));
    OnePole dull1(450.0), dull2(450.0);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        const double noise = dull2.Low(dull1.Low(random.Range(-1.0f, 1.0f)));
        double sample = 0.0;
        for (int b = 0; b < bounces; ++b) {
            const double tau = t - double(b) * k_BounceGap;
            if (tau < 0.0) continue;
            const double gain = std::pow(0.55, b);
            sample += gain * (0.8 * std::exp(-18.0 * tau) * std::sin(k_TwoPi * hz * tau * (1.0 - 1.8 * tau)) +
                              6.0 * std::exp(-35.0 * tau) * noise);
        }
        out[i] = float(sample);
    }
    Normalise(out, k_Peak);
    FadeTail(out, 0.01);
    return out;
}

std::vector<float> ImpactSynth::ForKind(ImpactSound kind) {
    const std::string_view name = k_ImpactSoundFolders[size_t(ToIndex(kind))];
    switch (kind) {
        case ImpactSound::Clash: {
            const float partials[] = {1180.0f, 2730.0f, 4210.0f, 5890.0f};
            return Metal(name, 0.45f, partials, 6.0f);
        }
        case ImpactSound::Flesh:
            return Thump(name, 0.18f, 140.0f, 0.55f);
        case ImpactSound::Blunt:
            return Thump(name, 0.15f, 95.0f, 0.25f);
        case ImpactSound::Block: {
            const float partials[] = {820.0f, 1960.0f, 3170.0f};
            return Metal(name, 0.3f, partials, 9.0f);
        }
        case ImpactSound::Parry: {
            const float partials[] = {1460.0f, 3320.0f, 5070.0f, 7110.0f};
            return Metal(name, 0.6f, partials, 4.0f);
        }
        case ImpactSound::Environment:
            return Thump(name, 0.12f, 220.0f, 0.4f);
        case ImpactSound::Wood:
            return Thump(name, 0.2f, 170.0f, 0.35f);
        case ImpactSound::Squelch:
            return Thump(name, 0.32f, 75.0f, 0.85f);
        case ImpactSound::Slice:
            return Thump(name, 0.22f, 310.0f, 0.92f);
        case ImpactSound::Swing:
            return Whoosh(name, 0.35f);
        case ImpactSound::Draw:
            return Thump(name, 0.3f, 900.0f, 0.6f);
        case ImpactSound::Sheath:
            return Thump(name, 0.3f, 700.0f, 0.6f);
        case ImpactSound::Stab:
            return Stab(name, 0.24f);
        case ImpactSound::Bone: {
            const float modes[] = {420.0f, 1130.0f, 2650.0f};  // a small, hard, bright break
            return Splinter(name, 0.12f, modes, 0.03f, 1.0f);
        }
        case ImpactSound::Gush:
            return Liquid(name, 0.4f, 2, 3, 0.3f);
        case ImpactSound::Gurgle:
            return Liquid(name, 0.45f, 3, 12, 0.0f);
        case ImpactSound::Guts:
            return Liquid(name, 0.45f, 1, 5, 1.0f);
        case ImpactSound::Bandage:
            return Rustle(name, 0.3f, 1200.0f, 6000.0f, 0.06f);
        case ImpactSound::Thud:
            return Landing(name, 0.22f, 120.0f, 1);
        case ImpactSound::Crack: {
            const float modes[] = {480.0f, 1150.0f, 2300.0f};  // a plank or shaft giving way
            return Splinter(name, 0.2f, modes, 0.08f, 0.6f);
        }
        case ImpactSound::Drop: {
            const float partials[] = {940.0f, 2210.0f, 3650.0f};
            return Metal(name, 0.4f, partials, 7.0f);
        }
        case ImpactSound::Fall:
            return Landing(name, 0.3f, 70.0f, 2);
        case ImpactSound::Grab:
            return Rustle(name, 0.12f, 500.0f, 3000.0f, 0.008f);
    }
    return {};
}

}  // namespace qm
