// The listener's low-pass muffles high sounds, leaves low ones, and spares a source that bypasses it.

#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSpatial.h"
#include "engine/scene/GameObject.h"
#include "support/AudioFixture.h"

namespace eng::test {
namespace {

using LowPassTest = AudioTest;

// Measures how strongly a steady tone comes through the listener's low-pass filter. Build sets up
// the ears with a 700 Hz cutoff and a looping tone, and Heard gives the tone's strength in a mix.
// Each scene test first mixes with the filter disabled and uses that as its reference, so absolute
// loudness does not matter. The gain test checks the cutoff formula without a scene.
struct Scene3 {
    AudioLowPassFilter* filter;
    AudioSource* source;
};

Scene3 Build(float hz) {
    GameObject& ears = GameObject::Create("ears");
    ears.AddComponent<AudioListener>();
    auto& filter = ears.AddComponent<AudioLowPassFilter>();
    filter.cutoffFrequency = 700.0f;
    GameObject& object = GameObject::Create("tone");
    // Straight ahead of the ears, so neither side is favoured and the left channel alone can stand
    // for the mix.
    object.GetTransform().SetPosition({0, 0, 1});
    auto& source = object.AddComponent<AudioSource>();
    source.clip = ToneClip(hz);
    source.loop = true;
    source.spatialBlend = 1.0f;
    source.Play();
    // The scene's objects own both components; the pointers hold only as long as those objects
    // exist.
    return {&filter, &source};
}

// The strength of the tone once the filter has settled.
float Heard(std::span<const float> mix, float hz) {
    const std::vector<float> left = LeftChannel(mix);
    // Of a 0.2 s mix only the last 0.1 s is measured, which leaves out the change-over after a
    // switch.
    return Strength(std::span<const float>(left).subspan(left.size() / 2), hz, AudioSystem::k_MixRate);
}

TEST_F(LowPassTest, MuffledHighToneUnlessBypassedOrSwitchedOff) {
    constexpr float k_High = 9000.0f;  // Hz
    Scene3 scene = Build(k_High);
    scene.filter->SetEnabled(false);
    const float open = Heard(Mix(0.2f), k_High);
    scene.filter->SetEnabled(true);
    const float muffled = Heard(Mix(0.2f), k_High);
    // The filter stays enabled, so the bypass alone has to bring the tone back to its open
    // strength.
    scene.source->bypassListenerEffects = true;
    const float bypassed = Heard(Mix(0.2f), k_High);
    ASSERT_GT(open, 0.05f);
    EXPECT_LT(muffled, 0.1f * open);
    EXPECT_NEAR(bypassed, open, 0.05f * open);
}

TEST_F(LowPassTest, ALowToneGoesThrough) {
    constexpr float k_Low = 150.0f;  // Hz
    Scene3 scene = Build(k_Low);
    scene.filter->SetEnabled(false);
    const float open = Heard(Mix(0.2f), k_Low);
    scene.filter->SetEnabled(true);
    const float muffled = Heard(Mix(0.2f), k_Low);
    EXPECT_GT(muffled, 0.8f * open);
}

TEST(LowPassGainTest, GainAtTheShelfFrequency) {
    // The values follow 1 / sqrt(1 + (5000 / cutoff)^4). A cutoff of 5000 gives 1 / sqrt(2); 700
    // gives about 1 / 51.03 = 0.0196.
    EXPECT_NEAR(LowPassGainAt5k(5000.0f), 0.70710678f, 1e-6f);
    EXPECT_NEAR(LowPassGainAt5k(22000.0f), 0.99867f, 1e-4f);
    EXPECT_NEAR(LowPassGainAt5k(700.0f), 0.019598f, 1e-5f);
    // Zero, negative and NaN cutoffs all give a gain of exactly 0, so no NaN or infinity comes out
    // of the division.
    EXPECT_EQ(LowPassGainAt5k(0.0f), 0.0f);
    EXPECT_EQ(LowPassGainAt5k(-10.0f), 0.0f);
    EXPECT_EQ(LowPassGainAt5k(std::nanf("")), 0.0f);
}

}  // namespace
}  // namespace eng::test
