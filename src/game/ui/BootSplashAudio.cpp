/*
 * Synthesizes the splash's sounds in memory and starts them in step with its timeline. BuildAudio
 * sets up the audio source and renders the clips once: a plucked note per letter, a shimmer and a
 * bloop. PlaySounds is then given one stretch of time after another and starts the clips whose
 * moment falls inside; as long as m_Audio yields no source it returns silently. The noise comes
 * from fixed seeds, so a rebuild repeats the same sounds.
 */
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/math/Random.h"
#include "engine/math/Scalar.h"
#include "engine/scene/GameObject.h"
#include "game/ui/BootSplash.h"

namespace qm {
namespace {

constexpr int k_Rate = 44100;  // samples per second
constexpr double k_TwoPi = 2.0 * std::numbers::pi;
constexpr float k_SourceVolume = 0.8f;

// The word's notes climb a D major scale, one per letter.
constexpr std::array<double, BootSplash::k_Letters> k_PluckNotes = {293.66, 329.63, 369.99, 440.0,
                                                                    493.88, 587.33, 659.25, 739.99};  // Hz
constexpr double k_PluckLength = 1.4;                                                                 // s
constexpr float k_PluckAmplitude = 0.32f;
constexpr uint64_t k_PluckSeed = 1234;
constexpr float k_StringLoss = 0.4985f;  // per pass of the delay line: how fast the string dies
constexpr float k_PluckDelay = 0.05f;    // s after a letter starts that its note sounds
constexpr float k_PluckVolume = 0.9f;

constexpr double k_ShimmerLength = 1.5;  // s
constexpr uint64_t k_ShimmerSeed = 77;
constexpr int k_Sparkles = 18;
constexpr float k_WhooshVolume = 0.75f;

constexpr double k_BloopLength = 2.4;                                                    // s
// A D major chord with an added ninth; its upper three tones also occur in k_PluckNotes, so it
// rests on pitches the word has just played.
constexpr std::array<double, 5> k_ChordNotes = {146.83, 220.0, 293.66, 369.99, 659.25};  // Hz
constexpr float k_BloopDelay = 1.31f;  // s after the morph: the fish has just appeared
constexpr float k_BloopVolume = 0.9f;

int Samples(double seconds) { return static_cast<int>(std::lround(seconds * k_Rate)); }

}  // namespace

// The note is clamped to the table, but the seed takes the index as given, so each letter gets its
// own noise and a slightly different attack.
std::shared_ptr<eng::AudioClip> BootSplash::MakePluck(int index) {
    const double f = k_PluckNotes[static_cast<size_t>(std::clamp(index, 0, k_Letters - 1))];
    eng::Random random(k_PluckSeed + static_cast<uint64_t>(index));
    // The delay line holds one period, which sets the pitch: 44100 / 293.66 rounds to 150 samples
    // for the first letter, 44100 / 739.99 to 60 for the last.
    int length = eng::RoundHalfEvenToInt(k_Rate / f);
    if (length < 3) length = 2;
    // A plucked string: a loop of smoothed noise that loses a little and softens on every pass.
    std::vector<float> line(static_cast<size_t>(length));
    for (float& y : line) y = 2.0f * random.Next01() - 1.0f;
    // Smoothing runs in place, so each value already includes its smoothed neighbour; this dulls
    // the noise before the string starts to sound.
    for (int pass = 0; pass < 3; ++pass) {
        for (size_t i = 1; i < line.size(); ++i) line[i] = 0.5f * (line[i] + line[i - 1]);
    }
    const int count = Samples(k_PluckLength);
    std::vector<float> samples(static_cast<size_t>(count));
    size_t at = 0;
    float acc = 0.0f;
    for (int j = 0; j < count; ++j) {
        const double tau = static_cast<double>(j) / k_Rate;
        const float y = line[at];
        // Averaging two neighbours damps high harmonics faster than low ones. The factor is just
        // under one half, so even a steady value keeps only 2 * 0.4985 = 0.997 of itself per pass;
        // at 0.5 or above it would not die away.
        line[at] = k_StringLoss * (y + line[(at + 1) % line.size()]);
        at = (at + 1) % line.size();
        // A faint octave overtone at the start gives the pluck its bite.
        const float bright = static_cast<float>(std::exp(-3.0 * tau) * std::sin(k_TwoPi * 2.0 * f * tau) * 0.12);
        // A one-pole low-pass over string and overtone together; the 60-sample ramp below, about
        // 1.4 ms, keeps the clip from starting with a click.
        acc += (bright + 0.85f * y - acc) * 0.55f;
        samples[static_cast<size_t>(j)] = static_cast<float>(std::exp(-1.6 * tau)) *
                                          std::min(static_cast<float>(j) / 60.0f, 1.0f) * acc * k_PluckAmplitude;
    }
    return eng::AudioClip::Create(fmt::format("SplashPluck{}", index), std::move(samples), 1, k_Rate);
}

std::shared_ptr<eng::AudioClip> BootSplash::MakeShimmer() {
    eng::Random random(k_ShimmerSeed);
    struct Sparkle {
        double onset = 0.0;      // s
        double frequency = 0.0;  // Hz
    };
    // Onsets lie between 0.05 and 0.95 s, which leaves the last sparkle over half a second to fade
    // before the clip ends. These draws come before the noise's from the same generator, so
    // changing k_Sparkles alters the noise too.
    std::array<Sparkle, k_Sparkles> sparkles{};
    for (Sparkle& sparkle : sparkles) {
        sparkle.onset = 0.05 + 0.9 * random.Next01();
        sparkle.frequency = 1800.0 + 3200.0 * random.Next01();
    }
    const int count = Samples(k_ShimmerLength);
    std::vector<float> samples(static_cast<size_t>(count));
    double n = 0.0, slow = 0.0;
    for (int i = 0; i < count; ++i) {
        const double tau = static_cast<double>(i) / k_Rate;
        const double a = eng::Clamp01(static_cast<float>(tau / 0.9));
        // Noise that opens up as it rises, less its slower copy: a band of air rushing past.
        n += (0.23 * a + 0.02) * (2.0 * random.Next01() - 1.0 - n);
        slow += (n - slow) * 0.5;
        // The sine envelope peaks at 0.55 s and closes at 1.1 s, with an extra decay from 0.8 s;
        // after that only sparkles still ring.
        double value = std::exp(-3.0 * std::max(tau - 0.8, 0.0)) *
                       std::sin(std::numbers::pi * eng::Clamp01(static_cast<float>(tau / 1.1))) * (n - slow) * 0.9;
        for (const Sparkle& sparkle : sparkles) {
            if (tau < sparkle.onset) continue;
            const double since = tau - sparkle.onset;
            value += 0.05 * std::exp(-9.0 * since) * std::sin(k_TwoPi * sparkle.frequency * since);
        }
        samples[static_cast<size_t>(i)] = static_cast<float>(0.6 * value);
    }
    return eng::AudioClip::Create("SplashShimmer", std::move(samples), 1, k_Rate);
}

std::shared_ptr<eng::AudioClip> BootSplash::MakeBloop() {
    const int count = Samples(k_BloopLength);
    std::vector<float> samples(static_cast<size_t>(count));
    // The pitch glides from 260 to 980 Hz within 0.07 s, so the phase is summed sample by sample;
    // multiplying the current frequency by the time would overshoot the glide.
    double phase = 0.0;
    for (int i = 0; i < count; ++i) {
        const double tau = static_cast<double>(i) / k_Rate;
        // The fish's rising blip, then the chord it lands on.
        phase += k_TwoPi * (260.0 + 720.0 * eng::Clamp01(static_cast<float>(tau / 0.07))) / k_Rate;
        const double blip =
            std::min(static_cast<double>(i) / 30.0, 1.0) * std::exp(-26.0 * tau) * std::sin(phase) * 0.55;
        double chord = 0.0;
        for (const double f : k_ChordNotes) {
            const double theta = k_TwoPi * f * tau;
            chord += std::sin(theta) + 0.3 * std::sin(2.0 * theta) + 0.1 * std::sin(3.0 * theta);
        }
        chord /= static_cast<double>(k_ChordNotes.size());
        // The chord swells over 0.18 s while the blip dies away. Its peak stays below 1.4 * 0.32 =
        // 0.448, which with the blip's 0.55 keeps the sum within full scale.
        chord *= std::exp(-1.25 * tau) * eng::Clamp01(static_cast<float>(tau / 0.18)) * 0.32;
        samples[static_cast<size_t>(i)] = static_cast<float>(blip + chord);
    }
    return eng::AudioClip::Create("SplashBloop", std::move(samples), 1, k_Rate);
}

void BootSplash::BuildAudio() {
    eng::AudioSource& source = Object().AddComponent<eng::AudioSource>();
    source.spatialBlend = 0.0f;
    source.playOnStart = false;
    source.volume = k_SourceVolume;
    m_Audio = &source;
    for (int i = 0; i < k_Letters; ++i) m_Plucks[static_cast<size_t>(i)] = MakePluck(i);
    m_Whoosh = MakeShimmer();
    m_Bloop = MakeBloop();
}

void BootSplash::PlaySounds(float from, float to) {
    eng::AudioSource* source = m_Audio.Get();
    if (!source) return;
    // The interval excludes its start and includes its end, so calls that each begin where the
    // last one ended play a sound once, and a long frame still catches every note it spans.
    const auto due = [from, to](float at) { return from < at && at <= to; };
    for (int i = 0; i < k_Letters; ++i) {
        if (due(Lead + LetterStep * static_cast<float>(i) + k_PluckDelay)) {
            source->PlayOneShot(m_Plucks[static_cast<size_t>(i)], k_PluckVolume);
        }
    }
    // A negative m_Morph means no morph is set. With m_Morph at 3.0 the whoosh is due at 3.0 and
    // the bloop at 4.31; a morph time at or before `from` would lose the whoosh.
    if (m_Morph < 0.0f) return;
    if (due(m_Morph)) source->PlayOneShot(m_Whoosh, k_WhooshVolume);
    if (due(m_Morph + k_BloopDelay)) source->PlayOneShot(m_Bloop, k_BloopVolume);
}

}  // namespace qm
