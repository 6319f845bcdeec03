// The vitals effects on an authored head camera: how health and bleeding set the levels, the
// heartbeat's rate and the pulses it sends to the hands, muffled hearing, the eye covers and the
// overlay's values, and the generated heartbeat itself.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "HeadFixture.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/Renderer.h"
#include "game/player/IPoseSource.h"

namespace qm::test {
namespace {

// A pose source that only keeps the pulses sent to it, with the time they came.
class PulseRecorder final : public IPoseSource {
public:
    struct Pulse {
        Hand hand;
        float amplitude;
        float duration;
        double at;
    };
    // Kept in order of arrival, which the left-then-right check relies on.
    std::vector<Pulse> pulses;

    // Claims to be valid although its poses are empty: the effects are to use it for pulses alone.
    bool IsValid() const override { return true; }
    float FloorY() const override { return 0.0f; }
    TrackedPoint GetHead() const override { return {}; }
    TrackedPoint GetHand(Hand) const override { return {}; }
    eng::Transform* GetHandAttach(Hand) override { return nullptr; }
    void SendHaptic(Hand hand, float amplitude, float duration) override {
        // Stamped with unscaled time, the same clock Hold measures by, so beat intervals can be
        // compared with real seconds.
        pulses.push_back({hand, amplitude, duration, eng::Time::UnscaledNow()});
    }
    FingerInput GetFingerInput(Hand) const override { return {}; }
};

class VitalsFxTest : public HeadTest {
protected:
    void SetUp() override { StartHead(false); }

    // Holds the readings for `seconds`, as the player sets them every frame.
    void Hold(float health, float bleed, uint8_t eyes, double seconds, bool winded = false) {
        // Runs whole frames until the time has passed. The small tolerance keeps rounding in the
        // clock from adding one more frame, so holding for one frame length runs exactly one.
        const double from = eng::Time::UnscaledNow();
        while (eng::Time::UnscaledNow() - from < seconds - 1e-6) {
            m_Vitals->Set(health, bleed, eyes, winded, &m_Hands);
            Step();
        }
    }
    // Null if the filter is not there, so the tests assert on it before reading its values.
    eng::AudioLowPassFilter* Filter() const { return m_Vitals->GetComponent<eng::AudioLowPassFilter>(); }
    eng::Renderer& Overlay() const { return *m_Vitals->overlay.Get(); }
    // Reads what was handed to this renderer's property block, the values the overlay is drawn
    // with.
    eng::Vec4 OverlayValue(const char* name) const {
        return Overlay().RendererBlock().GetVector(eng::PropertyToId(name));
    }

    PulseRecorder m_Hands;
};

// Checks the plain formulas without running a frame. Effective health stops at zero: 0.05 with a
// bleeding of 3 does not go negative. A ramp runs from 0 at its first bound to 1 at its second,
// downwards here: 0.3 in the band 0.5 to 0.1 is half way.
TEST_F(VitalsFxTest, TheRulesOfHealthBleedingAndHeartRate) {
    EXPECT_FLOAT_EQ(VitalsFx::EffectiveHealth(1.0f, 6.0f), 0.88f);
    EXPECT_FLOAT_EQ(VitalsFx::EffectiveHealth(1.0f, 60.0f), 0.88f) << "bleeding takes off at most 0.12";
    EXPECT_FLOAT_EQ(VitalsFx::EffectiveHealth(0.05f, 3.0f), 0.0f);
    EXPECT_FLOAT_EQ(VitalsFx::Ramp({0.5f, 0.08f}, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(VitalsFx::Ramp({0.5f, 0.08f}, 0.08f), 1.0f);
    EXPECT_FLOAT_EQ(VitalsFx::Ramp({0.5f, 0.1f}, 0.3f), 0.5f);
    EXPECT_FLOAT_EQ(VitalsFx::Ramp({0.4f, 0.4f}, 0.1f), 0.0f) << "an empty band";
    struct Case {
        float health;
        float bpm;
    };
    // The rate is 78 down to health 0.7, climbs to 150 at 0.2, holds to 0.1 and then fails towards
    // 55 at zero. The cases at 0.45 and 0.05 lie half way along the two slopes: (78 + 150) / 2 =
    // 114 and (150 + 55) / 2 = 102.5.
    for (const Case c : {Case{1.0f, 78.0f}, Case{0.7f, 78.0f}, Case{0.45f, 114.0f}, Case{0.2f, 150.0f},
                         Case{0.1f, 150.0f}, Case{0.05f, 102.5f}, Case{0.0f, 55.0f}}) {
        EXPECT_NEAR(VitalsFx::BeatsPerMinute(c.health), c.bpm, 1e-3f) << c.health;
    }
}

TEST_F(VitalsFxTest, FastBleedingAtFullHealthIsHeardButNotSeenOrFelt) {
    // Effective health is 0.88 here, enough to make the heart faintly audible but too high for any
    // visual effect.
    Hold(1.0f, 6.0f, 0, 4.0);
    EXPECT_LT(m_Vitals->Tunnel(), 1e-4f);
    EXPECT_LT(m_Vitals->Grey(), 1e-4f);
    EXPECT_NEAR(m_Vitals->HeartLoudness(), 0.25f, 0.01f);
    EXPECT_TRUE(m_Hands.pulses.empty()) << "a quiet heart is not felt";
    ASSERT_NE(Filter(), nullptr);
    EXPECT_FALSE(Filter()->Enabled());
    EXPECT_TRUE(Overlay().ForceRenderingOff());
    // The heart sounds in the head, never muffled.
    const eng::AudioSource* heart = m_Vitals->Object().GetComponentInChildren<eng::AudioSource>();
    ASSERT_NE(heart, nullptr);
    EXPECT_EQ(heart->Object().Name(), "Heartbeat");
    // The low-pass filter that dulls hearing would otherwise take the heartbeat down with
    // everything else.
    EXPECT_TRUE(heart->bypassListenerEffects);
    EXPECT_FLOAT_EQ(heart->spatialBlend, 0.0f);
    EXPECT_FALSE(heart->loop);
}

TEST_F(VitalsFxTest, NearDeathTheViewClosesHearingDullsAndTheHeartPoundsInBothHands) {
    // Five seconds let the smoothed levels settle, so the checks below see their end values.
    Hold(0.05f, 0.0f, 0, 5.0);
    EXPECT_GT(m_Vitals->Tunnel(), 0.99f);
    EXPECT_GT(m_Vitals->Grey(), 0.99f);
    EXPECT_GT(m_Vitals->HeartLoudness(), 0.99f);
    ASSERT_NE(Filter(), nullptr);
    EXPECT_TRUE(Filter()->Enabled());
    EXPECT_NEAR(Filter()->cutoffFrequency, 700.0f, 10.0f);
    EXPECT_FALSE(Overlay().ForceRenderingOff());
    EXPECT_GT(OverlayValue("_Tunnel").x, 0.99f);
    EXPECT_GT(OverlayValue("_Wash").x, 0.99f);

    // Pulses go left then right; once loud, beats come every 60 / 102.5 s (to a frame).
    m_Hands.pulses.clear();
    Hold(0.05f, 0.0f, 0, 6.0);
    // Six seconds hold about ten beats, some twenty pulses. Asking for 16 also guarantees several
    // intervals for the mean further down.
    ASSERT_GE(m_Hands.pulses.size(), 16u);
    std::vector<double> beats;
    // Steps by pairs and leaves out a last pulse that has no partner.
    for (size_t i = 0; i + 1 < m_Hands.pulses.size(); i += 2) {
        EXPECT_EQ(m_Hands.pulses[i].hand, Hand::Left);
        EXPECT_EQ(m_Hands.pulses[i + 1].hand, Hand::Right);
        EXPECT_NEAR(m_Hands.pulses[i].amplitude, 0.32f, 0.005f);
        EXPECT_FLOAT_EQ(m_Hands.pulses[i].duration, 0.05f);
        beats.push_back(m_Hands.pulses[i].at);
    }
    // The mean over all intervals evens out the frame each beat is rounded to: n beats have n - 1
    // intervals, about 0.585 s each.
    const double mean = (beats.back() - beats.front()) / double(beats.size() - 1);
    EXPECT_NEAR(mean, 60.0 / 102.5, k_HeadFrame);

    // Healing lets it all go again.
    Hold(1.0f, 0.0f, 0, 6.0);
    EXPECT_FALSE(Filter()->Enabled());
    EXPECT_TRUE(Overlay().ForceRenderingOff());
}

TEST_F(VitalsFxTest, LostEyesAreCoveredWithinSecondsAndUncoveredAgain) {
    // The eyes are a bit mask: 3 is both lost, and the 2 further down leaves only the right one
    // lost.
    Hold(1.0f, 0.0f, 3, 4.0);
    EXPECT_GT(m_Vitals->EyeLeft(), 0.99f);
    EXPECT_GT(m_Vitals->EyeRight(), 0.99f);
    EXPECT_FALSE(Overlay().ForceRenderingOff());
    EXPECT_GT(OverlayValue("_Eyes").x, 0.99f);
    EXPECT_GT(OverlayValue("_Eyes").y, 0.99f);
    // The right eye stays covered while the left clears, so the two levels must move
    // independently.
    Hold(1.0f, 0.0f, 2, 6.0);
    EXPECT_LT(m_Vitals->EyeLeft(), 0.01f);
    EXPECT_GT(m_Vitals->EyeRight(), 0.99f);
    Hold(1.0f, 0.0f, 0, 6.0);
    EXPECT_TRUE(Overlay().ForceRenderingOff());
}

TEST_F(VitalsFxTest, WindedTheViewBreathes) {
    // Health is full and nothing bleeds, so the overlay is shown for the breathing alone.
    Hold(1.0f, 0.0f, 0, 2.0, true);
    float lowest = 1.0f, highest = 0.0f;
    for (int i = 0; i < 40; ++i) {
        // One frame per sample; the 40 samples must catch enough of a breath to show a swing of
        // 0.4.
        Hold(1.0f, 0.0f, 0, k_HeadFrame, true);
        lowest = std::min(lowest, m_Vitals->Breath());
        highest = std::max(highest, m_Vitals->Breath());
    }
    EXPECT_GT(highest - lowest, 0.4f);
    EXPECT_FALSE(Overlay().ForceRenderingOff());
    EXPECT_NEAR(OverlayValue("_Tunnel").z, m_Vitals->Breath(), 1e-6f);
}

TEST_F(VitalsFxTest, AReadingThatIsNoNumberPoisonsNothing) {
    // Starts from a partly closed view, so that a loss of the last good reading would show as a
    // change.
    Hold(0.3f, 2.0f, 0, 2.0);
    const float tunnel = m_Vitals->Tunnel();
    ASSERT_GT(tunnel, 0.1f);
    Hold(std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(), 0, 1.0);
    EXPECT_TRUE(std::isfinite(m_Vitals->Tunnel()));
    EXPECT_TRUE(std::isfinite(m_Vitals->HeartLoudness()));
    // Only a lower bound: the view may still be closing towards its level, but it must not open as
    // if health were full.
    EXPECT_GE(m_Vitals->Tunnel(), tunnel - 1e-3f) << "the last good health holds";
    // Good readings must take effect again, which fails if a NaN has stuck in one of the smoothed
    // levels.
    Hold(1.0f, 0.0f, 0, 6.0);
    EXPECT_LT(m_Vitals->Tunnel(), 0.01f);
}

TEST_F(VitalsFxTest, TheHeartbeatIsTwoThumpsInSixTenthsOfASecond) {
    const auto beat = VitalsFx::MakeBeat();
    ASSERT_NE(beat, nullptr);
    EXPECT_EQ(beat->Name(), "Heartbeat");
    EXPECT_EQ(beat->Channels(), 1);
    EXPECT_EQ(beat->Rate(), 22050);
    // 0.62 s at 22050 samples a second is 13671 frames.
    EXPECT_EQ(beat->Frames(), 13671);
    const auto samples = beat->Samples();
    // Gives the loudest sample, regardless of sign, between two times in seconds; the end is
    // exclusive, so 0.62 stays within the clip.
    const auto peakIn = [&samples](double from, double to) {
        float peak = 0.0f;
        for (int i = static_cast<int>(from * 22050); i < static_cast<int>(to * 22050); ++i) {
            peak = std::max(peak, std::abs(samples[static_cast<size_t>(i)]));
        }
        return peak;
    };
    // The whole clip stays below full scale, so the beat cannot clip on its own.
    EXPECT_LE(peakIn(0.0, 0.62), 0.95f);
    EXPECT_GT(peakIn(0.0, 0.1), 0.5f) << "the first thump";
    EXPECT_LT(peakIn(0.2, 0.29), 0.1f) << "a pause";
    EXPECT_GT(peakIn(0.29, 0.4), 0.3f) << "the second, softer thump";
    // The limits above would also allow two equal thumps, so their order of loudness is checked
    // separately.
    EXPECT_LT(peakIn(0.29, 0.4), peakIn(0.0, 0.1));
}

}  // namespace
}  // namespace qm::test
