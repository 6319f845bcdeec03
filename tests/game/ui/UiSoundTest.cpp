// The interface's synthesized sounds and their pool of at most six sources.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/scene/Application.h"
#include "engine/scene/Transform.h"
#include "game/ui/UiSound.h"
#include "support/AudioFixture.h"

namespace qm {
namespace {

// Clips are synthesized from a name and a set of sound parameters and checked sample by sample;
// the pool is then filled through Click and overrun with one Tick. The clip test needs no running
// application, while the pool test starts one on the audio fixture.
TEST(UiSoundMakeTest, ClipsAreTheirLengthWithinTheirAmplitudeAndRepeatable) {
    const auto click = UiSound::Make("UiClick", UiSound::k_Click);
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->Frames(), static_cast<int>(std::ceil(0.07 * 44100)));
    EXPECT_EQ(click->Rate(), 44100);
    EXPECT_EQ(click->Channels(), 1);
    float peak = 0.0f;
    for (const float s : click->Samples()) peak = std::max(peak, std::abs(s));
    EXPECT_GT(peak, 0.2f);
    EXPECT_LE(peak, UiSound::k_Click.amplitude);
    EXPECT_FLOAT_EQ(click->Samples()[0], 0.0f);  // faded in, no click of its own
    // The tail has died away.
    EXPECT_LT(std::abs(click->Samples().back()), peak * 0.01f);

    // The same name and parameters give identical samples, while another name alone changes them,
    // so renaming a sound also alters how it comes out.
    const auto again = UiSound::Make("UiClick", UiSound::k_Click);
    const auto other = UiSound::Make("UiOther", UiSound::k_Click);
    EXPECT_TRUE(std::equal(click->Samples().begin(), click->Samples().end(), again->Samples().begin()));
    EXPECT_FALSE(std::equal(click->Samples().begin(), click->Samples().end(), other->Samples().begin()));
}

class UiSoundPoolTest : public eng::test::AudioTest {};

TEST_F(UiSoundPoolTest, ASeventhSoundCutsOffTheFirstSource) {
    eng::Application::StartUp();
    for (int i = 0; i < 6; ++i) UiSound::Click({static_cast<float>(i), 0.0f, 0.0f});
    ASSERT_EQ(UiSound::Pool().size(), 6u);
    // All six sources must still be playing, or the next sound could take an idle one and nothing
    // would be cut off.
    for (const auto& source : UiSound::Pool()) EXPECT_TRUE(source.Get()->IsPlaying());
    // The pointer is taken before the Tick, so the checks below show that this very source was
    // reused: its clip is now UiTick and its x went from 0 to 9.
    eng::AudioSource* first = UiSound::Pool().front().Get();
    UiSound::Tick({9.0f, 0.0f, 0.0f});
    EXPECT_EQ(UiSound::Pool().size(), 6u);
    EXPECT_EQ(first->clip->Name(), "UiTick");
    EXPECT_EQ(first->GetTransform().Position().x, 9.0f);
    EXPECT_FLOAT_EQ(first->spatialBlend, UiSound::k_SpatialBlend);
}

}  // namespace
}  // namespace qm
