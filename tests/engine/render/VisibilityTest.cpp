// What decides whether a renderer draws: its object, its own switch, rendering forced off, the
// camera's culling mask and its frustum.

#include "engine/render/RenderFixture.h"

namespace eng::test {
namespace {

using VisibilityTest = RenderTest;

constexpr Color32 k_Black32{0, 0, 0, 255};
constexpr Color32 k_White32{255, 255, 255, 255};

// Each switch is thrown alone and put back, so a black pixel can be blamed on that switch only.
// The white pixel asserted first shows that the quad is in view to begin with.
TEST_F(VisibilityTest, EachOfTheThreeSwitchesHidesOnItsOwn) {
    Camera& camera = MakeCamera();
    MeshRenderer& renderer = MakeObject("Quad", Quad(2.0f), Unlit(Color::White()));
    ASSERT_EQ(Draw(camera).At(16, 16), k_White32);

    struct Case {
        const char* name;
        std::function<void(bool)> hide;
    };
    // The argument means "hide", so the first two, which take "show", get it inverted.
    const Case cases[] = {
        {"object inactive", [&](bool on) { renderer.Object().SetActive(!on); }},
        {"renderer disabled", [&](bool on) { renderer.SetEnabled(!on); }},
        {"rendering forced off", [&](bool on) { renderer.SetForceRenderingOff(on); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.hide(true);
        EXPECT_EQ(Draw(camera).At(16, 16), k_Black32);
        c.hide(false);
        // Also leaves the quad visible for the next case.
        EXPECT_EQ(Draw(camera).At(16, 16), k_White32);
    }
    renderer.SetForceRenderingOff(true);
    EXPECT_TRUE(renderer.Enabled());  // forced off is not the same as switched off
}

TEST_F(VisibilityTest, TheCullingMaskLeavesOutOtherLayers) {
    Camera& camera = MakeCamera();
    MeshRenderer& hidden = MakeObject("Hidden", Quad(1.0f), Unlit(Color::White()), {-1.0f, 0.0f, 0.0f});
    MakeObject("Shown", Quad(1.0f), Unlit(Color::White()), {1.0f, 0.0f, 0.0f});
    ASSERT_TRUE(hidden.Object().SetLayer(11));
    // All layers but 11: bit 11, worth 2048, is cleared and the others stay set.
    camera.SetCullingMask(k_AllLayers & ~(1u << 11));
    const Image image = Draw(camera);
    // Six pixels either side of the middle column fall on the quads at x = -1 and x = 1.
    EXPECT_EQ(image.At(16 - 6, 16), k_Black32);
    EXPECT_EQ(image.At(16 + 6, 16), k_White32);
    // A renderer left out by its layer counts as culled, just like one outside the frustum.
    EXPECT_EQ(camera.LastStats().culled, 1);
    EXPECT_EQ(camera.LastStats().drawCalls, 1);

    camera.SetCullingMask(1u << 11);
    const Image only = Draw(camera);
    EXPECT_EQ(only.At(16 - 6, 16), k_White32);
    EXPECT_EQ(only.At(16 + 6, 16), k_Black32);
}

TEST_F(VisibilityTest, ObjectsOutsideTheFrustumAreNotDrawn) {
    Camera& camera = MakeCamera();
    MakeObject("Behind", Quad(1.0f), Unlit(Color::White()), {0.0f, 0.0f, -10.0f});
    MakeObject("Aside", Quad(1.0f), Unlit(Color::White()), {40.0f, 0.0f, 0.0f});
    MakeObject("Far", Quad(1.0f), Unlit(Color::White()), {0.0f, 0.0f, 1000.0f});
    MakeObject("Seen", Quad(1.0f), Unlit(Color::White()));
    Draw(camera);
    // One behind the camera, one far to the side and one too far away; the quad at the origin is
    // the single instance left.
    EXPECT_EQ(camera.LastStats().culled, 3);
    EXPECT_EQ(camera.LastStats().instances, 1);
}

}  // namespace
}  // namespace eng::test
