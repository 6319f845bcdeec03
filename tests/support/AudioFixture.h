#pragma once
// A clean process with a mixer whose output only the test takes, and functions that read the mix:
// the loudness of each channel and the strength of one frequency.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <span>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSystem.h"
#include "engine/system/ProcessState.h"

namespace eng::test {

inline std::vector<float> Tone(float hz, float seconds, float amplitude = 0.5f, int rate = 48000) {
    std::vector<float> samples(static_cast<size_t>(seconds * float(rate)));
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * std::sin(2.0f * 3.14159265f * hz * float(i) / float(rate));
    return samples;
}

inline std::shared_ptr<AudioClip> ToneClip(float hz, float seconds = 1.0f, float amplitude = 0.5f) {
    return AudioClip::Create("tone", Tone(hz, seconds, amplitude), 1, 48000);
}

struct ChannelLevels {
    float left = 0;
    float right = 0;
};

// Root mean square of each channel of an interleaved stereo mix.
inline ChannelLevels Levels(std::span<const float> mix) {
    double left = 0, right = 0;
    const size_t frames = mix.size() / 2;
    for (size_t i = 0; i < frames; ++i) {
        left += double(mix[2 * i]) * mix[2 * i];
        right += double(mix[2 * i + 1]) * mix[2 * i + 1];
    }
    if (frames == 0) return {};
    return {float(std::sqrt(left / double(frames))), float(std::sqrt(right / double(frames)))};
}

// Amplitude of one frequency in a mono signal (a single bin of a Fourier transform).
inline float Strength(std::span<const float> signal, float hz, int rate) {
    double re = 0, im = 0;
    for (size_t i = 0; i < signal.size(); ++i) {
        const double phase = 2.0 * 3.14159265358979 * hz * double(i) / rate;
        re += signal[i] * std::cos(phase);
        im += signal[i] * std::sin(phase);
    }
    return signal.empty() ? 0.0f : float(2.0 * std::sqrt(re * re + im * im) / double(signal.size()));
}

inline std::vector<float> LeftChannel(std::span<const float> mix) {
    std::vector<float> left(mix.size() / 2);
    for (size_t i = 0; i < left.size(); ++i) left[i] = mix[2 * i];
    return left;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProcessState();
        m_Audio = std::make_unique<AudioSystem>(AudioOutput::Manual);
        ASSERT_TRUE(m_Audio->HasMixer());
    }
    void TearDown() override {
        ResetProcessState();
        m_Audio.reset();
    }

    AudioSystem& Audio() { return *m_Audio; }

    // Places everything, lets the mixer's smoothing of the change pass, then renders `seconds`.
    std::vector<float> Mix(float seconds) {
        m_Audio->Update();
        std::vector<float> settle(static_cast<size_t>(k_Settle * AudioSystem::k_MixRate) * 2);
        m_Audio->Render(settle);
        std::vector<float> mix(static_cast<size_t>(seconds * AudioSystem::k_MixRate) * 2);
        m_Audio->Render(mix);
        return mix;
    }

private:
    static constexpr float k_Settle = 0.05f;  // s; the mixer fades gain and place changes in over a moment
    std::unique_ptr<AudioSystem> m_Audio;
};

}  // namespace eng::test
