/*
 * Turns a kind of impact into a buffer of mono samples computed from sines and filtered noise.
 * ForKind takes the kind's folder name and hands it, with fixed numbers, to one generator; the
 * name seeds the noise, so renaming a folder also changes the samples. The generators keep no
 * state between calls and can run in any order. The three defined here set their level by the
 * constants in their formulas alone, without the Normalise and FadeTail steps that Stab, Splinter
 * and the rest end with.
 */
#include "game/feedback/ImpactSynth.h"

#include "game/feedback/SynthTools.h"

namespace qm {

using namespace synth;

// Partial j starts at 1/(j+1) of the first one's level and decays at decay * (1 + 0.6 j). For
// Clash, with decay 6, the first partial dies at 6 per second and the fourth at 16.8. An empty
// list of partials leaves just the click.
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
        // The click's noise fades in a straight line, from 0.4 at the first sample through 0.2 at
        // sample 100 to nothing at 200, so it joins the ring without a step.
        if (i < k_ClickSamples) sample += 0.4 * (1.0 - double(i) / k_ClickSamples) * random.Range(-1.0f, 1.0f);
        out[i] = float(sample);
    }
    return out;
}

// The sine's phase is hz * t * (1 - 2t), so the pitch heard is its slope, hz * (1 - 4t): 140 Hz
// has sunk to 84 Hz after 0.1 s. The slope reaches zero at 0.25 s, but by then the envelope is
// down to about 0.001.
std::vector<float> ImpactSynth::Thump(std::string_view name, float seconds, float hz, float noise) {
    eng::Random random = GeneratorFor(name);
    std::vector<float> out(SampleCount(seconds));
    double n = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        // A one-pole low-pass that moves 8% of the way to each new random value; this takes out
        // most of the noise's level, hence the factor 3 below.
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
        // nb follows na more slowly, so na - nb drops the lowest frequencies while na has already
        // lost the highest.
        nb += (na - nb) * 0.25;
        // The power 0.7 moves the top of the swell forward to about 37% of the clip, near 0.13 s
        // of a 0.35 s swing. Squaring e makes both ends flat, so no separate fade is needed.
        const double e = std::sin(3.141592653589793 * std::pow(double(i) / double(out.size()), 0.7));
        out[i] = float(e * e * (na - nb) * 2.5);
    }
    return out;
}

// The kind must be one of the enumerators, because it indexes the folder table before the switch
// looks at it. The local arrays are passed as spans, which is fine as long as a generator reads
// them only during its call.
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
    // All 23 kinds have returned above; a new enumerator needs a case here, or its clip would be
    // empty.
    return {};
}

}  // namespace qm
