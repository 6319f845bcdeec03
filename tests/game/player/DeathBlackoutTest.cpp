// The death blackout on an authored head camera: the fade and the camera's black settings seen in
// pictures from a surfaceless context, the death line and countdown, notices, and the turns of a
// fade under way.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "HeadFixture.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextRenderer.h"
#include "game/core/Layers.h"
#include "game/ui/WorldText.h"

namespace qm::test {
namespace {

using Phase = DeathBlackout::Phase;

// Steps a head camera through simulated frames of 0.05 s and checks what the blackout does to the
// camera, the texts and the fade level at chosen moments. Two fixtures share the head setup: one
// has no graphics and reads state, the other draws into a 32-pixel target and reads colours back.
// A test notes the unscaled time, calls Show, Toast, Hide or SetBlack, then steps until a span
// since that mark has passed. The head fixture leaves the camera disabled, so the picture tests
// render through explicit calls to Draw.
constexpr uint32_t OverlayBit() { return static_cast<uint32_t>(Layers::Mask(Layers::Overlay)); }

// The corners start at the lower left and run clockwise as seen from the origin looking along +z,
// which is how the head camera sees the plates.
std::shared_ptr<eng::Mesh> Square(float size) {
    const float h = size * 0.5f;
    auto mesh = eng::Mesh::Create("Square");
    const eng::Vec3 corners[4] = {{-h, -h, 0}, {-h, h, 0}, {h, h, 0}, {h, -h, 0}};
    const uint32_t triangles[6] = {0, 1, 2, 0, 2, 3};
    mesh->SetVertices(corners);
    mesh->SetTriangles(triangles);
    mesh->RecalculateBounds();
    return mesh;
}

// A flat colour; `onTop` draws it after the fade quad, as the blackout's texts are.
void Plate(const char* name, int layer, eng::Vec3 at, float size, eng::Color color, bool onTop) {
    eng::GameObject& object = eng::GameObject::Create(name);
    object.SetLayer(layer);
    object.GetTransform().SetPosition(at);
    object.AddComponent<eng::MeshFilter>(Square(size));
    auto material = eng::Material::Create("Unlit");
    material->SetColor("_BaseColor", color);
    // The late queue sets the drawing order, and switching the depth test off keeps a nearer
    // surface that wrote depth from hiding the plate.
    if (onTop) {
        material->SetRenderQueue(eng::k_QueueOverlay + 20);
        material->SetDepthTest(false);
    }
    object.AddComponent<eng::MeshRenderer>(material);
}

// Brightness as one number from 0 to 765. Alpha is left out, so 0 means that red, green and blue
// are all zero.
int Sum(eng::Color32 c) { return c.r + c.g + c.b; }

class DeathBlackoutTest : public HeadTest {
protected:
    void SetUp() override { StartHead(false); }

    // Shows and waits for full black; the time black began.
    double ShowAndWaitForBlack(std::string_view line, double respawnAt) {
        m_Blackout->Show(line, respawnAt);
        // At most 20 frames, one simulated second, so a fade that never ends fails the check below
        // instead of hanging the test. A fade from clear needs about 7.
        for (int i = 0; i < 20 && !m_Blackout->FullyBlack(); ++i) Step();
        EXPECT_TRUE(m_Blackout->FullyBlack());
        return eng::Time::UnscaledNow();
    }

    const WorldText& Text(const eng::Ref<WorldText>& ref) const { return *ref.Get(); }
    // Reads the colour the text renderer really holds, so a test can compare it with the level
    // that TextAlpha reports.
    float AlphaOf(const eng::Ref<WorldText>& ref) const {
        return ref.Get()->GetComponent<eng::TextRenderer>()->GetColor().a;
    }
};

class DeathBlackoutPictureTest : public HeadTest {
protected:
    void SetUp() override {
        StartHead(true);
        // A white wall of the world, and two plates over everything: one on the world's layer,
        // one on the overlay layer.
        Plate("Wall", Layers::Default, {0.0f, 0.0f, 5.0f}, 20.0f, eng::Color::White(), false);
        // Both plates ignore depth and draw late, so their layer is the difference that counts:
        // once black, the green one must vanish through the culling mask, since the fade quad does
        // not cover it.
        Plate("WorldPlate", Layers::Default, {0.5f, 0.0f, 2.0f}, 0.4f, {0.0f, 1.0f, 0.0f, 1.0f}, true);
        Plate("OverlayPlate", Layers::Overlay, {-0.5f, 0.0f, 2.0f}, 0.4f, {1.0f, 0.0f, 0.0f, 1.0f}, true);
    }
    // Pixel row 4 lies clear of both plates, which stand at the height of the view's middle, row
    // 16, to the right and left of centre.
    static constexpr int k_WallX = 16, k_WallY = 4;  // px, only the wall there
    static constexpr int k_WorldPlateX = 23, k_OverlayPlateX = 9, k_PlateY = 16;
};

TEST_F(DeathBlackoutPictureTest, BlackInAThirdOfASecondThenOnlyTheOverlayLayerDraws) {
    const eng::Image before = Draw();
    const int wall = Sum(before.At(k_WallX, k_WallY));
    // The floors give the later comparisons meaning: a wall or plate that was dark from the start
    // would pass the checks for black without any blackout.
    ASSERT_GT(wall, 300);
    ASSERT_GT(before.At(k_WorldPlateX, k_PlateY).g, 150);
    ASSERT_GT(before.At(k_OverlayPlateX, k_PlateY).r, 150);
    const uint32_t mask = m_Camera->CullingMask();

    const double shown = eng::Time::UnscaledNow();
    m_Blackout->Show("Cut down", -1.0);
    // Darker each moment, black only at the end (tone mapping keeps the steps from being even).
    StepUntil(shown, 0.1);
    const int early = Sum(Draw().At(k_WallX, k_WallY));
    // Five frames of a 0.35 s fade put the level near 0.71. IsBlack already holds while the fade
    // runs, FullyBlack waits for its end.
    StepUntil(shown, 0.25);
    EXPECT_TRUE(m_Blackout->IsBlack());
    EXPECT_FALSE(m_Blackout->FullyBlack());
    const int late = Sum(Draw().At(k_WallX, k_WallY));
    EXPECT_LT(early, wall);
    EXPECT_LT(late, early);
    EXPECT_GT(late, 0);

    StepUntil(shown, 0.35);
    if (!m_Blackout->FullyBlack()) Step();  // the clock sums float steps
    EXPECT_TRUE(m_Blackout->FullyBlack());
    // The end can be noticed up to one frame late, hence a tolerance of a frame plus a little for
    // rounding.
    EXPECT_NEAR(eng::Time::UnscaledNow() - shown, 0.35, k_HeadFrame + 1e-6);
    EXPECT_EQ(m_Camera->CullingMask(), OverlayBit());
    EXPECT_EQ(m_Camera->Clear(), eng::ClearMode::SolidColor);
    EXPECT_FALSE(m_Camera->PostProcessing());
    const eng::Image black = Draw();
    EXPECT_EQ(Sum(black.At(k_WallX, k_WallY)), 0);
    EXPECT_EQ(Sum(black.At(k_WorldPlateX, k_PlateY)), 0) << "the world's layer is not drawn, even over the fade";
    EXPECT_GT(black.At(k_OverlayPlateX, k_PlateY).r, 150) << "the overlay layer still is";

    // Hide gives the camera its settings back within the call, with no frame in between. The world
    // must be drawn again from the start of the fade in, or there would be nothing to fade in to.
    m_Blackout->Hide();
    EXPECT_EQ(m_Blackout->CurrentPhase(), Phase::FadingIn);
    EXPECT_EQ(m_Camera->CullingMask(), mask);
    EXPECT_EQ(m_Camera->Clear(), eng::ClearMode::Sky);
    EXPECT_TRUE(m_Camera->PostProcessing());
    const double hidden = eng::Time::UnscaledNow();
    // Clearing takes 0.6 s, so 0.3 is half way, and 0.65 below is one frame past the end.
    StepUntil(hidden, 0.3);
    const int returning = Sum(Draw().At(k_WallX, k_WallY));
    EXPECT_GT(returning, 0);
    EXPECT_LT(returning, wall);
    StepUntil(hidden, 0.65);
    EXPECT_EQ(m_Blackout->CurrentPhase(), Phase::Clear);
    // Exact equality: a cleared fade must leave no trace of tint on the wall.
    EXPECT_EQ(Sum(Draw().At(k_WallX, k_WallY)), wall);
}

TEST_F(DeathBlackoutTest, TheDeathLineFollowsTheBlackAndTheCountdownRoundsUp) {
    // The respawn time is 2.3 on a clock that stays at 0 here, so 2.3 s remain however long the
    // test steps, and rounding up shows 3.
    const double black = ShowAndWaitForBlack("Slain by an axe", 2.3);
    EXPECT_EQ(m_Blackout->Line(), "Slain by an axe");
    // The three marks follow the line's own ramp, counted from full black: nothing at 0.15 s, half
    // at 0.55 and full by 0.95. While nothing shows, the text's object is switched off as well.
    StepUntil(black, 0.15);
    EXPECT_LT(m_Blackout->TextAlpha(), 0.01f) << "the line waits a moment";
    EXPECT_FALSE(Text(m_Blackout->message).Object().ActiveSelf());
    StepUntil(black, 0.55);
    EXPECT_NEAR(m_Blackout->TextAlpha(), 0.5f, 0.02f);
    EXPECT_TRUE(Text(m_Blackout->message).Object().ActiveSelf());
    EXPECT_EQ(Text(m_Blackout->message).Text(), "Slain by an axe");
    EXPECT_NEAR(AlphaOf(m_Blackout->message), 0.5f, 0.02f);
    StepUntil(black, 0.95);
    EXPECT_FLOAT_EQ(m_Blackout->TextAlpha(), 1.0f);
    // Without a network the countdown runs against time 0.
    EXPECT_EQ(m_Blackout->SecondsLeft(), 3);
    EXPECT_TRUE(Text(m_Blackout->countdown).Object().ActiveSelf());
    EXPECT_EQ(Text(m_Blackout->countdown).Text(), "Respawning in 3");

    // Again while black: the same phase, a new line and no countdown.
    m_Blackout->Show("Bled out", -1.0);
    EXPECT_EQ(m_Blackout->CurrentPhase(), Phase::Black);
    EXPECT_EQ(m_Blackout->Line(), "Bled out");
    Step();
    EXPECT_FLOAT_EQ(m_Blackout->TextAlpha(), 1.0f) << "the text does not start over";
    EXPECT_EQ(Text(m_Blackout->message).Text(), "Bled out");
    // The negative respawn time leaves nothing to count, so the seconds are 0 and the countdown's
    // object is switched off rather than showing a zero.
    EXPECT_EQ(m_Blackout->SecondsLeft(), 0);
    EXPECT_FALSE(Text(m_Blackout->countdown).Object().ActiveSelf());

    // The texts vanish within the call, while the picture takes its 0.6 s to return.
    m_Blackout->Hide();
    EXPECT_FLOAT_EQ(m_Blackout->TextAlpha(), 0.0f);
    EXPECT_FALSE(Text(m_Blackout->message).Object().ActiveSelf());
}

TEST_F(DeathBlackoutTest, ARespawnTimeThatIsNoNumberCountsNothing) {
    // Infinity and NaN have no whole seconds. 1e300 is finite but far beyond an int, and C++
    // leaves converting such a double undefined, so the count has to be bounded before the cast.
    for (double at : {std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN(), 1e300}) {
        const double black = ShowAndWaitForBlack("Gone", at);
        StepUntil(black, 1.0);
        EXPECT_GE(m_Blackout->SecondsLeft(), 0) << at;
        // For 1e300 the test asks for a count that is not negative and leaves open whether the
        // countdown shows.
        if (!std::isfinite(at)) {
            EXPECT_FALSE(Text(m_Blackout->countdown).Object().ActiveSelf()) << at;
        }
        m_Blackout->Hide();
        // Twenty frames are one second, longer than the 0.6 s of clearing, so the next value
        // starts from a clear view.
        Step(20);
    }
}

TEST_F(DeathBlackoutTest, ANoticeStaysOpaqueThenFadesOverItsLastMoments) {
    const double from = eng::Time::UnscaledNow();
    // The fade takes the last 0.6 s of the 2 s: at 1.4 it is just beginning, at 1.7 the alpha is
    // 0.3 / 0.6 = 0.5, and at 2.0 the text is emptied.
    m_Blackout->Toast("Stuck in bone", 2.0f);
    EXPECT_EQ(Text(m_Blackout->toast).Text(), "Stuck in bone");
    StepUntil(from, 1.4);
    EXPECT_FLOAT_EQ(AlphaOf(m_Blackout->toast), 1.0f);
    StepUntil(from, 1.7);
    EXPECT_NEAR(AlphaOf(m_Blackout->toast), 0.5f, 0.02f);
    EXPECT_EQ(Text(m_Blackout->toast).Text(), "Stuck in bone");
    StepUntil(from, 2.0);
    EXPECT_EQ(Text(m_Blackout->toast).Text(), "");

    // NaN compares false with every number, so a plain test for a length of zero or less would let
    // it through.
    m_Blackout->Toast("Never", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(Text(m_Blackout->toast).Text(), "") << "a notice of no length is refused";
}

TEST_F(DeathBlackoutTest, AFadeUnderWayTurnsRound) {
    const double shown = eng::Time::UnscaledNow();
    m_Blackout->Show("", -1.0);
    StepUntil(shown, 0.2);
    // Hiding half way: back from full black, never from where it was.
    m_Blackout->Hide();
    EXPECT_EQ(m_Blackout->CurrentPhase(), Phase::FadingIn);
    EXPECT_FALSE(m_Blackout->IsBlack());
    Step();
    // One frame of clearing from 1 gives about 0.917. Starting from the level reached after 0.2 s,
    // about 0.57, would give about 0.49 instead.
    EXPECT_NEAR(m_Blackout->Fade(), 1.0f - 0.05f / 0.6f, 1e-3f);
    // The mark is still the time of Show, so 0.3 s of clearing have passed and the level is near
    // 0.5. The bounds below keep the next step, about 0.143, from being cut off at 1.
    StepUntil(shown, 0.5);
    const float level = m_Blackout->Fade();
    ASSERT_GT(level, 0.2f);
    ASSERT_LT(level, 0.8f);
    // Showing while it clears: down again from the level it had reached.
    m_Blackout->SetBlack(true);
    EXPECT_EQ(m_Blackout->CurrentPhase(), Phase::FadingOut);
    Step();
    EXPECT_NEAR(m_Blackout->Fade(), level + 0.05f / 0.35f, 1e-3f);
    for (int i = 0; i < 10 && !m_Blackout->FullyBlack(); ++i) Step();
    EXPECT_TRUE(m_Blackout->FullyBlack());
}

TEST_F(DeathBlackoutTest, WhileBlackTheCameraStaysBlackAndGetsItsOwnSettingsBack) {
    // A mask and colour unlike the fixture's setup, so that giving them back can be told from a
    // reset to defaults.
    m_Camera->SetCullingMask(0x00FFu);
    m_Camera->SetBackgroundColor({0.2f, 0.4f, 0.6f, 1.0f});
    ShowAndWaitForBlack("", -1.0);
    // Something else meddles with the camera: black holds from the next frame on.
    m_Camera->SetCullingMask(eng::k_AllLayers);
    m_Camera->SetBackgroundColor({0.0f, 0.0f, 0.0f, 0.5f});
    Step();
    EXPECT_EQ(m_Camera->CullingMask(), OverlayBit());
    EXPECT_EQ(m_Camera->BackgroundColor().a, 1.0f);
    m_Blackout->Hide();
    // What comes back is what the camera had before the blackout, not what was written to it
    // during black.
    EXPECT_EQ(m_Camera->CullingMask(), 0x00FFu);
    EXPECT_FLOAT_EQ(m_Camera->BackgroundColor().b, 0.6f);
    EXPECT_EQ(m_Camera->Clear(), eng::ClearMode::Sky);
    EXPECT_TRUE(m_Camera->PostProcessing());
    // Hiding twice changes nothing more.
    m_Camera->SetCullingMask(0x0Fu);
    // The first Hide has already given the settings back. Were the second to do so again, it would
    // overwrite the new mask 0x0F with the old 0xFF.
    m_Blackout->Hide();
    EXPECT_EQ(m_Camera->CullingMask(), 0x0Fu);
}

}  // namespace
}  // namespace qm::test
