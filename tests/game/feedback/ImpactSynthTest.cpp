// The impact sounds made in code: their shape in time and frequency, checked by numbers since
// nobody here can listen. Each clip is also written as a wave file for a person who can.

#include "game/feedback/ImpactSynth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "engine/audio/WavFile.h"
#include "support/AudioFixture.h"

namespace qm::test {
namespace {

using eng::test::Strength;
constexpr int k_Rate = ImpactSynth::k_Rate;

std::span<const float> Window(const std::vector<float>& clip, double from, double to) {
    const size_t a = std::min(clip.size(), size_t(from * k_Rate));
    const size_t b = std::min(clip.size(), size_t(to * k_Rate));
    return std::span<const float>(clip).subspan(a, b - a);
}

double Rms(std::span<const float> samples) {
    double sum = 0;
    for (float s : samples) sum += double(s) * s;
    return samples.empty() ? 0.0 : std::sqrt(sum / double(samples.size()));
}

// The amplitude-weighted mean frequency over 50 Hz to 10 kHz, on a logarithmic grid.
double Centroid(std::span<const float> samples) {
    double weighted = 0, total = 0;
    for (double hz = 50; hz < 10000; hz *= 1.08) {
        const double a = Strength(samples, float(hz), k_Rate);
        weighted += a * hz;
        total += a;
    }
    return total > 0 ? weighted / total : 0.0;
}

TEST(ImpactSynthTest, EveryKindIsAFiniteClipThatDiesAwayAndRepeatsExactly) {
    const auto folder = std::filesystem::path(::testing::TempDir()) / "impact-sounds";
    std::filesystem::create_directories(folder);
    for (int k = 0; k < k_ImpactSoundCount; ++k) {
        const auto kind = static_cast<ImpactSound>(k);
        const std::vector<float> clip = ImpactSynth::ForKind(kind);
        const std::string name(k_ImpactSoundFolders[size_t(k)]);
        ASSERT_GT(clip.size(), size_t(0.1 * k_Rate)) << name;
        float peak = 0;
        for (float s : clip) {
            ASSERT_TRUE(std::isfinite(s)) << name;
            peak = std::max(peak, std::fabs(s));
        }
        EXPECT_GT(peak, 0.2f) << name;
        EXPECT_LT(peak, 1.6f) << name;
        // The loudest 20 ms against the last 10 % of the clip.
        double loudest = 0;
        for (double at = 0; at + 0.02 < double(clip.size()) / k_Rate; at += 0.005)
            loudest = std::max(loudest, Rms(Window(clip, at, at + 0.02)));
        const double length = double(clip.size()) / k_Rate;
        EXPECT_LT(Rms(Window(clip, 0.9 * length, length)), 0.2 * loudest) << name;
        EXPECT_EQ(ImpactSynth::ForKind(kind), clip) << name;
        EXPECT_TRUE(eng::WriteWav(folder / (name + ".wav"), clip, 1, k_Rate)) << name;
    }
    const eng::WavReadResult clash = eng::ReadWav(folder / "clash.wav");
    ASSERT_TRUE(clash.ok);
    EXPECT_EQ(clash.data.samples.size(), 19845u);  // 0.45 s
}

TEST(ImpactSynthTest, LengthsAreWholeSamplesOfTheirSeconds) {
    EXPECT_EQ(ImpactSynth::ForKind(ImpactSound::Flesh).size(), 7938u);   // 0.18 s
    EXPECT_EQ(ImpactSynth::ForKind(ImpactSound::Swing).size(), 15435u);  // 0.35 s
    EXPECT_EQ(ImpactSynth::ForKind(ImpactSound::Parry).size(), 26460u);  // 0.6 s
    EXPECT_EQ(ImpactSynth::ForKind(ImpactSound::Bone).size(), 5292u);    // 0.12 s
}

TEST(ImpactSynthTest, TheGeneratorsFollowTheirFormulas) {
    // Without noise a thump is its falling tone alone.
    const std::vector<float> thump = ImpactSynth::Thump("t", 0.2f, 100.0f, 0.0f);
    for (size_t i : {size_t(10), size_t(1000), size_t(5000)}) {
        const double t = double(i) / k_Rate;
        EXPECT_NEAR(thump[i], std::exp(-28 * t) * 0.7 * std::sin(2 * M_PI * 100 * t * (1 - 2 * t)), 1e-6);
    }
    // After the click, ringing steel is its partials, each fainter and dying sooner than the last.
    const float partials[] = {1000.0f, 2500.0f};
    const std::vector<float> metal = ImpactSynth::Metal("m", 0.3f, partials, 5.0f);
    for (size_t i : {size_t(200), size_t(4000), size_t(9000)}) {
        const double t = double(i) / k_Rate;
        const double expected = 0.5 * (std::sin(2 * M_PI * 1000 * t) * std::exp(-t * 5) +
                                       std::sin(2 * M_PI * 2500 * t) * std::exp(-t * 8) / 2);
        EXPECT_NEAR(metal[i], expected, 1e-5);
    }
    // The click is noise within its 200 samples, fading out.
    EXPECT_NE(ImpactSynth::Metal("m", 0.3f, partials, 5.0f)[5], ImpactSynth::Metal("other", 0.3f, partials, 5.0f)[5]);
}

TEST(ImpactSynthTest, MetalRingsAtItsInharmonicPartials) {
    const std::vector<float> clash = ImpactSynth::ForKind(ImpactSound::Clash);
    const auto ring = Window(clash, 0.01, 0.15);
    for (float partial : {1180.0f, 2730.0f}) {
        EXPECT_GT(Strength(ring, partial, k_Rate), 5 * Strength(ring, 1000.0f, k_Rate)) << partial;
        EXPECT_GT(Strength(ring, partial, k_Rate), 5 * Strength(ring, partial * 2, k_Rate)) << "not harmonic";
    }
}

struct Character {
    ImpactSound kind;
    double lowestHz, highestHz;  // where the weight of the sound lies
};

TEST(ImpactSynthTest, EachSoundHasItsCharacter) {
    // Cracks and cloth are bright, thuds and falls dull, liquids in between and low.
    const Character table[] = {
        {ImpactSound::Bone, 1500, 8000}, {ImpactSound::Crack, 1000, 6000}, {ImpactSound::Bandage, 1500, 7000},
        {ImpactSound::Thud, 50, 600},    {ImpactSound::Fall, 50, 500},     {ImpactSound::Gush, 100, 1200},
        {ImpactSound::Guts, 50, 1000},   {ImpactSound::Gurgle, 200, 1500}, {ImpactSound::Grab, 500, 3000},
        {ImpactSound::Stab, 150, 2500},  {ImpactSound::Clash, 1000, 4000}, {ImpactSound::Blunt, 50, 1000},
    };
    for (const Character& c : table) {
        const std::vector<float> clip = ImpactSynth::ForKind(c.kind);
        const double centroid = Centroid(clip);
        const auto name = k_ImpactSoundFolders[size_t(ToIndex(c.kind))];
        EXPECT_GT(centroid, c.lowestHz) << name;
        EXPECT_LT(centroid, c.highestHz) << name;
    }
}

TEST(ImpactSynthTest, EnvelopesHaveTheirShape) {
    // A bone snaps: almost all of it within the first 50 ms, its peak within 5 ms.
    const std::vector<float> bone = ImpactSynth::ForKind(ImpactSound::Bone);
    EXPECT_GT(Rms(Window(bone, 0, 0.05)), 4 * Rms(Window(bone, 0.06, 0.12)));
    size_t peakAt = 0;
    for (size_t i = 0; i < bone.size(); ++i)
        if (std::fabs(bone[i]) > std::fabs(bone[peakAt])) peakAt = i;
    EXPECT_LT(peakAt, size_t(0.005 * k_Rate));
    // A fall lands, then settles with a second, softer thud.
    const std::vector<float> fall = ImpactSynth::ForKind(ImpactSound::Fall);
    EXPECT_GT(Rms(Window(fall, 0.085, 0.1)), 1.3 * Rms(Window(fall, 0.07, 0.085)));
    EXPECT_LT(Rms(Window(fall, 0.085, 0.1)), Rms(Window(fall, 0.0, 0.015)));
    // A swing swells and fades rather than starting at its loudest.
    const std::vector<float> swing = ImpactSynth::ForKind(ImpactSound::Swing);
    EXPECT_GT(Rms(Window(swing, 0.1, 0.15)), 3 * Rms(Window(swing, 0.0, 0.01)));
    // A stab's wet squish comes after the snap of the skin.
    const std::vector<float> stab = ImpactSynth::ForKind(ImpactSound::Stab);
    EXPECT_GT(Rms(Window(stab, 0.03, 0.06)), 0.3 * Rms(Window(stab, 0.0, 0.01)));
}

}  // namespace
}  // namespace qm::test
