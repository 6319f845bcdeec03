// The sounds shaped for wounds, breaks, cloth and falls.

#include "game/feedback/ImpactSynth.h"
#include "game/feedback/SynthTools.h"

namespace qm {

using namespace synth;

// Sums a falling tone, a high-passed snap and a low-passed squish. Each sample takes three random
// numbers in a fixed order, for skin, wobble and wet; reordering those lines changes the clip.
std::vector<float> ImpactSynth::Stab(std::string_view name, float seconds) {
    constexpr double k_BodyHz = 110.0;    // the chest or belly taking the point
    constexpr double k_SquishAt = 0.045;  // s; the wet sound peaks as the blade sinks in
    eng::Random random = GeneratorFor(name);
    std::vector<float> out(SampleCount(seconds));
    OnePole skin(2200.0), wet(700.0), wobble(18.0);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        // The pitch heard is 110 * (1 - 3t) Hz, so 77 Hz after 0.1 s.
        const double body = 0.6 * std::exp(-30.0 * t) * std::sin(k_TwoPi * k_BodyHz * t * (1.0 - 1.5 * t));
        const double snap = 0.8 * std::exp(-90.0 * t) * skin.High(random.Range(-1.0f, 1.0f));
        // This curve is 0 at the start, exactly 1 at k_SquishAt and about 0.74 at twice that time,
        // so the squish swells in behind the snap.
        const double swell = (t / k_SquishAt) * std::exp(1.0 - t / k_SquishAt);
        // The 18 Hz low-pass leaves a slow, faint wander; its size, scaled up, roughens the
        // squish, while the 0.6 keeps it from dropping out.
        const double grain = 0.6 + 0.8 * std::fabs(wobble.Low(random.Range(-1.0f, 1.0f))) * 6.0;
        const double squish = 2.4 * swell * grain * wet.Low(random.Range(-1.0f, 1.0f));
        out[i] = float(body + snap + squish);
    }
    Normalise(out, k_Peak);
    // Fading after the level is set can only lower samples, so the clip stays within k_Peak and
    // its last sample is exactly zero.
    FadeTail(out, 0.005);
    return out;
}

// The cracks are envelopes over one shared noise stream, with decaying sines and a thud beneath.
// Crack times and gains are drawn before any noise, so a different number of cracks also shifts
// all the noise that follows.
std::vector<float> ImpactSynth::Splinter(std::string_view name, float seconds, std::span<const float> modesHz,
                                         float crackSpread, float brightness) {
    constexpr double k_CrackDecay = 260.0;  // 1/s; each micro-crack is over in a few milliseconds
    eng::Random random = GeneratorFor(name);
    std::vector<float> out(SampleCount(seconds));
    // The cracks: the first at once, the rest scattered over the spread, the longer the break the more.
    const int cracks = 3 + static_cast<int>(crackSpread * 80.0f);
    // A spread of 0.03 s gives 3 + 2 = 5 cracks and 0.08 s gives 3 + 6 = 9. Entry 0 keeps time 0
    // and gain 1, which is why the loop starts at 1.
    std::vector<double> crackAt(size_t(cracks), 0.0), crackGain(size_t(cracks), 1.0);
    for (size_t k = 1; k < crackAt.size(); ++k) {
        crackAt[k] = random.Range(0.0f, crackSpread);
        crackGain[k] = random.Range(0.25f, 0.6f);  // the first break is the loudest
    }
    // Brightness scales both edges of the band: 1 gives 1200 to 7000 Hz, 0.6 gives 720 to 4200 Hz.
    BandNoise grit(1200.0 * brightness, 7000.0 * brightness);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        const double g = grit.Next(random);
        double crack = 0.0;
        for (size_t k = 0; k < crackAt.size(); ++k) {
            // Without the time check the exponential would be above 1 before the crack begins and
            // grow with the distance to it.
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

// Adds up a bed of low noise, a set of bubbles and a low thump scaled by body, which a body of 0
// removes. With no spurts the bed flows steadily; with no bubbles that layer is silent.
std::vector<float> ImpactSynth::Liquid(std::string_view name, float seconds, int spurts, int bubbles, float body) {
    constexpr double k_SpurtWidth = 0.045;  // s
    eng::Random random = GeneratorFor(name);
    std::vector<float> out(SampleCount(seconds));
    struct Bubble {
        double at, length, hz, gain;
    };
    std::vector<Bubble> pops;
    for (int b = 0; b < bubbles; ++b) {
        // The braces make the four draws run from left to right. As arguments of a function call
        // their order would be unspecified, and the clip could differ between compilers.
        pops.push_back(Bubble{random.Range(0.0f, 0.85f * seconds), random.Range(0.025f, 0.06f),
                              random.Range(280.0f, 900.0f), random.Range(0.25f, 0.6f)});
    }
    OnePole bed1(600.0), bed2(600.0);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        // Rises within about 15 ms and falls to about 5% at the end, whatever the clip's length.
        const double swell = (1.0 - std::exp(-t / 0.015)) * std::exp(-t * 3.0 / seconds);
        double pulse = spurts > 0 ? 0.0 : 1.0;
        for (int s = 0; s < spurts; ++s) {
            // Spreads the spurts over the clip: two in 0.4 s are centred at 0.048 s and 0.208 s.
            const double centre = (double(s) + 0.3) * seconds / (double(spurts) + 0.5);
            const double u = (t - centre) / k_SpurtWidth;
            pulse += std::exp(-u * u);
        }
        // Two low-passes in a row cut the highs more steeply than one. Between spurts the flow
        // keeps 35% of its level.
        const double flow = 3.0 * bed2.Low(bed1.Low(random.Range(-1.0f, 1.0f))) * swell * (0.35 + 0.65 * pulse);
        double pop = 0.0;
        for (const Bubble& bubble : pops) {
            const double tau = t - bubble.at;
            if (tau < 0.0 || tau > bubble.length) continue;
            // A bubble's note rises as it closes; the phase is the integral of that rising pitch.
            const double phase = k_TwoPi * bubble.hz * (tau + 1.25 * tau * tau / bubble.length);
            // The pitch climbs from hz to 3.5 times hz over the bubble's life, 280 Hz to 980 Hz
            // for the lowest. The decay has reached about 0.007 by then, so stopping there is
            // hardly heard.
            pop += bubble.gain * std::sin(phase) * std::exp(-tau * 5.0 / bubble.length);
        }
        const double weight = body * 0.8 * std::exp(-20.0 * t) * std::sin(k_TwoPi * 60.0 * t * (1.0 - t));
        out[i] = float(flow + 0.5 * pop + weight);
    }
    Normalise(out, k_Peak);
    FadeTail(out, 0.01);
    return out;
}

// Shapes one band of noise with a swell and a grain. The grain's random number is drawn before the
// band's, and that order is part of the clip.
std::vector<float> ImpactSynth::Rustle(std::string_view name, float seconds, float lowHz, float highHz, float attack) {
    eng::Random random = GeneratorFor(name);
    std::vector<float> out(SampleCount(seconds));
    BandNoise cloth(lowHz, highHz);
    OnePole grain(40.0);  // the fibres catch and let go a few dozen times a second
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        // The rise is a squared sine, at half level midway through the attack; the fall reaches
        // about 2% at the end. An attack of 0 skips the division, and the floor of 1e-3 covers an
        // attack as long as the clip.
        const double swell = t < attack ? std::pow(std::sin(1.5707963 * t / attack), 2.0)
                                        : std::exp(-(t - attack) * 4.0 / std::max(double(seconds) - attack, 1e-3));
        const double catchLevel = 0.2 + 3.2 * std::fabs(grain.Low(random.Range(-1.0f, 1.0f)));
        out[i] = float(cloth.Next(random) * swell * catchLevel);
    }
    Normalise(out, 0.8f * k_Peak);  // cloth is softer than a blow
    FadeTail(out, 0.02);
    return out;
}

// Here bounces counts the first touch too, so 1 is a single thud and 0 gives silence, which
// Normalise leaves alone.
std::vector<float> ImpactSynth::Landing(std::string_view name, float seconds, float hz, int bounces) {
    constexpr double k_BounceGap = 0.085;  // s between the first touch and the settling
    eng::Random random = GeneratorFor(name);
    std::vector<float> out(SampleCount(seconds));
    OnePole dull1(450.0), dull2(450.0);
    for (size_t i = 0; i < out.size(); ++i) {
        const double t = TimeOf(i);
        // Filtered once per sample, outside the loop, so that the filters run at the same pace for
        // any number of bounces.
        const double noise = dull2.Low(dull1.Low(random.Range(-1.0f, 1.0f)));
        double sample = 0.0;
        for (int b = 0; b < bounces; ++b) {
            const double tau = t - double(b) * k_BounceGap;
            if (tau < 0.0) continue;
            // The second thud comes 0.085 s later at 55% of the first.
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

}  // namespace qm
