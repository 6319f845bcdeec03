// Where a source stands decides how loud each channel of the mix is.

#include <gtest/gtest.h>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "support/AudioFixture.h"

namespace eng::test {
namespace {

using SpatialMixTest = AudioTest;

// Places a tone and a listener in a scene, mixes a fraction of a second and compares the loudness
// of the left and right channels. ToneAt and Listener only build the objects; a test calls Play
// itself, then may move, turn or retune them between mixes, and the next Mix must show the change.
// Most checks are ratios between channels or between two mixes, so they do not depend on the
// tone's absolute level. The roll-off curves are checked first as a plain function and then
// through the mix.
AudioSource& ToneAt(Vec3 position, float blend = 1.0f) {
    GameObject& object = GameObject::Create("tone");
    object.GetTransform().SetPosition(position);
    auto& source = object.AddComponent<AudioSource>();
    source.clip = ToneClip(440.0f);
    // Several tests mix more than once, and a clip that ended in between would read as silence.
    source.loop = true;
    source.spatialBlend = blend;
    source.minDistance = 1.0f;
    source.maxDistance = 50.0f;
    return source;
}

GameObject& Listener(Vec3 position, float yawDegrees) {
    GameObject& object = GameObject::Create("ears");
    object.GetTransform().SetPositionAndRotation(position, Euler(0.0f, yawDegrees, 0.0f));
    object.AddComponent<AudioListener>();
    return object;
}

// One placement and the ear that should win. The side depends on the source's position relative to
// the listener, turned by the yaw, not on the source's position alone.
struct SideCase {
    const char* what;
    Vec3 source;
    Vec3 listener;
    float listenerYaw;  // degrees about +y; 90 turns the face from +z to +x
    int louder;         // +1 right, -1 left, 0 the same
};

class SideTest : public SpatialMixTest, public ::testing::WithParamInterface<SideCase> {};

TEST_P(SideTest, TheNearEarHearsMore) {
    const SideCase& c = GetParam();
    Listener(c.listener, c.listenerYaw);
    ToneAt(c.source).Play();
    const ChannelLevels levels = Levels(Mix(0.2f));
    // Guards the equal case: two silent channels would also count as the same loudness.
    ASSERT_GT(levels.left + levels.right, 0.05f) << c.what;
    if (c.louder > 0) {
        EXPECT_GT(levels.right, 3.0f * levels.left) << c.what;
    } else if (c.louder < 0) {
        EXPECT_GT(levels.left, 3.0f * levels.right) << c.what;
    } else {
        EXPECT_NEAR(levels.left, levels.right, 0.05f * levels.right) << c.what;
    }
}

// In the last case the source has a positive x of 5, but the listener stands at 8, so the offset
// is -3 and the left ear wins. With a yaw of 90 the listener faces +x, which puts +z on its left.
INSTANTIATE_TEST_SUITE_P(
    Places, SideTest,
    ::testing::Values(SideCase{"on the right (+x)", {3, 0, 0}, {0, 0, 0}, 0, +1},
                      SideCase{"on the left (-x)", {-3, 0, 0}, {0, 0, 0}, 0, -1},
                      SideCase{"straight ahead", {0, 0, 3}, {0, 0, 0}, 0, 0},
                      SideCase{"ahead of a listener turned to +x", {3, 0, 0}, {0, 0, 0}, 90, 0},
                      SideCase{"behind a listener turned to +x is on its left", {0, 0, 3}, {0, 0, 0}, 90, -1},
                      SideCase{"a moved listener hears from where it stands", {5, 0, 2}, {8, 0, 2}, 0, -1}));

TEST_F(SpatialMixTest, TheListenerFollowsItsTransformEachFrame) {
    GameObject& ears = Listener({0, 0, 0}, 0);
    ToneAt({3, 0, 0}).Play();
    const ChannelLevels before = Levels(Mix(0.1f));
    // Only the listener turns. The source stays at +x, so the louder side must swap.
    ears.GetTransform().SetRotation(Euler(0.0f, 180.0f, 0.0f));
    const ChannelLevels after = Levels(Mix(0.1f));
    EXPECT_GT(before.right, 3.0f * before.left);
    EXPECT_GT(after.left, 3.0f * after.right);
}

TEST_F(SpatialMixTest, ATwoDimensionalSourceIsCentredAndIgnoresDistance) {
    Listener({0, 0, 0}, 0);
    AudioSource& near = ToneAt({1, 0, 0}, 0.0f);
    near.Play();
    const ChannelLevels close = Levels(Mix(0.2f));
    // With full 3D this move from 1 to 40 would cut the logarithmic gain to 1/40; at blend 0 the
    // level has to stay within 2%.
    near.GetTransform().SetPosition({40, 0, 0});
    const ChannelLevels far = Levels(Mix(0.2f));
    EXPECT_NEAR(close.left, close.right, 0.02f * close.right);
    EXPECT_NEAR(far.right, close.right, 0.02f * close.right);
}

TEST_F(SpatialMixTest, HalfABlendPansLessThanFull3D) {
    Listener({0, 0, 0}, 0);
    // The source stands at its minimum distance, where the roll-off gain is 1, so a change in the
    // channels comes from panning and not from distance.
    AudioSource& source = ToneAt({1, 0, 0}, 1.0f);
    source.Play();
    const ChannelLevels full = Levels(Mix(0.2f));
    source.spatialBlend = 0.5f;
    const ChannelLevels half = Levels(Mix(0.2f));
    // At half blend the far ear gains clearly, yet the near ear still leads: the pan narrows but
    // does not vanish.
    EXPECT_GT(half.left, 2.0f * full.left);
    EXPECT_GT(half.right, half.left);
}

TEST(RollOffGainTest, FollowsEachCurve) {
    struct Case {
        RollOff rollOff;
        float distance, expected;
    };
    // With a minimum of 0.5 and a maximum of 25, the logarithmic curve is minimum / distance, held
    // at its ends: 0.5 / 5 = 0.1, and 0.5 / 25 = 0.02 from there on. The linear curve is (25 -
    // distance) / 24.5, so 12.75 gives 0.5, and it reaches 0 at the maximum.
    const Case cases[] = {
        {RollOff::Logarithmic, 0.0f, 1.0f},   {RollOff::Logarithmic, 0.5f, 1.0f},
        {RollOff::Logarithmic, 1.0f, 0.5f},   {RollOff::Logarithmic, 5.0f, 0.1f},
        {RollOff::Logarithmic, 25.0f, 0.02f}, {RollOff::Logarithmic, 100.0f, 0.02f},  // no quieter past the maximum
        {RollOff::Linear, 0.5f, 1.0f},        {RollOff::Linear, 12.75f, 0.5f},
        {RollOff::Linear, 25.0f, 0.0f},       {RollOff::Linear, 30.0f, 0.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(RollOffGain(c.rollOff, c.distance, 0.5f, 25.0f), c.expected, 1e-5f) << c.distance;
    EXPECT_EQ(RollOffGain(RollOff::Linear, std::nanf(""), 0.5f, 25.0f), 0.0f);
    // A minimum distance of 0 acts as 0.01. Taken literally, 0 / 3 would silence the source at
    // every distance.
    EXPECT_EQ(RollOffGain(RollOff::Logarithmic, 3.0f, 0.0f, 25.0f),
              RollOffGain(RollOff::Logarithmic, 3.0f, 0.01f, 25.0f));
}

TEST_F(SpatialMixTest, TheMixFallsOffWithDistance) {
    Listener({0, 0, 0}, 0);
    // On the listener's forward axis both ears hear the same, so the right channel is enough for
    // all four readings.
    AudioSource& source = ToneAt({0, 0, 1}, 1.0f);
    source.minDistance = 1.0f;
    source.maxDistance = 20.0f;
    source.Play();
    const float atMin = Levels(Mix(0.2f)).right;
    source.GetTransform().SetPosition({0, 0, 4});
    const float logAt4 = Levels(Mix(0.2f)).right;
    source.rollOff = RollOff::Linear;
    // Halfway along the linear curve: (20 - 10.5) / (20 - 1) = 0.5. The logarithmic reading at
    // distance 4 expects 1 / 4.
    source.GetTransform().SetPosition({0, 0, 10.5f});
    const float linearHalf = Levels(Mix(0.2f)).right;
    source.GetTransform().SetPosition({0, 0, 20});
    const float linearAtMax = Levels(Mix(0.2f)).right;
    EXPECT_NEAR(logAt4 / atMin, 0.25f, 0.02f);
    EXPECT_NEAR(linearHalf / atMin, 0.5f, 0.03f);
    EXPECT_LT(linearAtMax, 1e-4f);
}

TEST_F(SpatialMixTest, AMutedOrMisplacedSourceIsSilent) {
    Listener({0, 0, 0}, 0);
    AudioSource& source = ToneAt({0, 0, 2});
    source.Play();
    source.mute = true;
    EXPECT_LT(Levels(Mix(0.1f)).right, 1e-5f);
    // Unmuted first, so that the silence checked next can only come from the NaN position.
    source.mute = false;
    source.GetTransform().SetPosition({std::nanf(""), 0, 0});
    const std::vector<float> mix = Mix(0.1f);
    EXPECT_LT(Levels(mix).right, 1e-5f);
    // The level above covers the right channel only; this walks every sample of both, since one
    // NaN would spoil whatever is mixed with it.
    for (float sample : mix) ASSERT_TRUE(std::isfinite(sample));
}

}  // namespace
}  // namespace eng::test
