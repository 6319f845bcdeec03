// A slider dragged by a scripted fingertip on the real rig: the value follows the finger, ticks the
// hand now and then, lays out its knob and fill, and never leaves its range.

#include <gtest/gtest.h>

#include <fmt/format.h>

#include <vector>

#include "UiFingerFixture.h"
#include "content/ui/UiKit.h"
#include "game/ui/UiPanel.h"
#include "game/ui/UiSlider.h"
#include "game/ui/WorldText.h"

namespace qm {
namespace {

class UiSliderTest : public test::UiFingerTest {
protected:
    void SetUp() override {
        UiFingerTest::SetUp();
        board = &eng::GameObject::Create("Board");
        board->GetTransform().SetPosition(k_Board);
        slider = &MakeSlider(*board, eng::Vec3(0.0f), 0.42f, 0.5f);
        subscription = slider->Changed.Subscribe([this](float v) { changes.push_back(v); });
        Step();
        Device().ClearPulses();
    }

    float KnobX() const { return slider->knob.Get()->GetTransform().LocalPosition().x; }

    eng::GameObject* board = nullptr;
    UiSlider* slider = nullptr;
    eng::Subscription subscription;
    std::vector<float> changes;
};

TEST_F(UiSliderTest, TheValueFollowsTheFingerAlongTheTrack) {
    EXPECT_EQ(slider->valueText.Get()->Text(), "0.50");
    Tip(Hand::Right, k_Board + eng::Vec3(-0.105f, 0.0f, 0.0f));  // a quarter along
    Step();
    EXPECT_TRUE(slider->Touching());
    EXPECT_NEAR(slider->value, 0.25f, 1e-3f);
    EXPECT_NEAR(KnobX(), -0.105f, 1e-3f);
    EXPECT_EQ(slider->valueText.Get()->Text(), "0.25");
    EXPECT_FLOAT_EQ(slider->track.Get()->glow, 1.0f);
    // Drag to the right, past the end: the value stops at the maximum.
    for (int i = 0; i <= 30; ++i) {
        Tip(Hand::Right, k_Board + eng::Vec3(-0.105f + 0.012f * static_cast<float>(i), 0.0f, 0.0f));
        Step();
    }
    EXPECT_FLOAT_EQ(slider->value, 1.0f);
    EXPECT_NEAR(KnobX(), 0.21f, 1e-4f);
    ASSERT_FALSE(changes.empty());
    EXPECT_FLOAT_EQ(changes.back(), 1.0f);
    for (size_t i = 1; i < changes.size(); ++i) EXPECT_GE(changes[i], changes[i - 1]);
    // Haptic ticks come at most one per 0.06 s although the value changed on almost every frame.
    const size_t frames = 31;
    EXPECT_GE(Device().Pulses().size(), 3u);
    EXPECT_LT(Device().Pulses().size(), frames / 4);
    for (const eng::HapticPulse& pulse : Device().Pulses()) {
        EXPECT_EQ(pulse.hand, eng::Handedness::Right);
        EXPECT_FLOAT_EQ(pulse.amplitude, UiSlider::k_TickAmplitude);
    }
    // Lifting the finger off (beyond 6 cm in front) lets go: the value stays, the glow goes.
    Tip(Hand::Right, k_Board + eng::Vec3(0.0f, 0.0f, -0.07f));
    Step();
    EXPECT_FALSE(slider->Touching());
    EXPECT_FLOAT_EQ(slider->value, 1.0f);
    EXPECT_FLOAT_EQ(slider->track.Get()->glow, 0.0f);
}

TEST_F(UiSliderTest, SmallMovesAreNotApplied) {
    Tip(Hand::Right, k_Board + eng::Vec3(0.0f, 0.0f, 0.0f));
    Step();
    const size_t before = changes.size();
    Tip(Hand::Right, k_Board + eng::Vec3(0.0015f, 0.0f, 0.0f));  // 0.0036 of the range
    Step();
    EXPECT_EQ(changes.size(), before);
    EXPECT_FLOAT_EQ(slider->value, 0.5f);
}

TEST_F(UiSliderTest, LayoutClampsAndKeepsASliverOfFill) {
    struct Case {
        float min, max, set;
        float value, knob, fillWidth;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, 2.0f, 3.0f, 2.0f, 0.21f, 0.42f, "2.00"},
        {0.0f, 2.0f, -1.0f, 0.0f, -0.21f, UiSlider::k_MinFillWidth, "0.00"},
        {1.0f, 1.0f, 1.0f, 1.0f, -0.21f, UiSlider::k_MinFillWidth, "1.00"},  // no range: the left end
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        slider->min = c.min;
        slider->max = c.max;
        changes.clear();
        slider->SetValue(c.set, true);
        EXPECT_FLOAT_EQ(slider->value, c.value);
        EXPECT_NEAR(KnobX(), c.knob, 1e-5f);
        EXPECT_NEAR(slider->fillBar.Get()->size.x, c.fillWidth, 1e-5f);
        EXPECT_EQ(slider->valueText.Get()->Text(), c.text);
        ASSERT_EQ(changes.size(), 1u);
        EXPECT_FLOAT_EQ(changes[0], c.value);
    }
    slider->format = [](float v) { return fmt::format("{}%", static_cast<int>(v * 100.0f + 0.5f)); };
    slider->min = 0.0f;
    slider->max = 2.0f;
    changes.clear();
    slider->SetValue(1.25f, false);
    EXPECT_EQ(slider->valueText.Get()->Text(), "125%");
    EXPECT_TRUE(changes.empty());
}

}  // namespace
}  // namespace qm
