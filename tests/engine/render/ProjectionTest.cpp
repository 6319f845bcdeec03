// An off-axis frustum (one eye of a headset) shifts the picture; a symmetric one matches the field
// of view.

#include "engine/render/RenderFixture.h"

#include <cmath>

#include "engine/system/Log.h"

namespace eng::test {
namespace {

using ProjectionTest = RenderTest;

// Compares projection matrices, drawn pixels and logged refusals to pin down how a camera takes
// its view angles. The angles are degrees in the order left, right, up, down, with left and down
// negative. Without them the camera uses its 60° field of view, which on a square target equals
// 30° to each side.
TEST_F(ProjectionTest, SymmetricAnglesMatchTheFieldOfView) {
    Camera& camera = MakeCamera();
    const Mat4 plain = camera.ProjectionMatrix();
    camera.SetOffAxis({-30.0f, 30.0f, 30.0f, -30.0f});
    const Mat4 angled = camera.ProjectionMatrix();
    for (int c = 0; c < 4; ++c) {
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(plain[c][r], angled[c][r], 1e-5f);
    }
}

TEST_F(ProjectionTest, AnOffAxisFrustumMovesTheCentreAside) {
    Camera& camera = MakeCamera();
    MakeObject("Centre", Quad(0.6f), Unlit(Color::White()));
    // Wider to the left: the view axis lands right of the picture's middle.
    camera.SetOffAxis({-40.0f, 10.0f, 25.0f, -25.0f});
    const Image image = Draw(camera);
    EXPECT_EQ(image.At(16, 16), (Color32{0, 0, 0, 255}));
    // The axis divides the width in the ratio of the tangents: 32 × 0.839 / (0.839 + 0.176) is
    // about 26.4, so column 26. The quad reaches only about 2 px either side, leaving column 16
    // black.
    const int axisColumn = static_cast<int>(32.0f * std::tan(40.0f * k_DegToRad) /
                                            (std::tan(40.0f * k_DegToRad) + std::tan(10.0f * k_DegToRad)));
    EXPECT_EQ(image.At(axisColumn, 16), (Color32{255, 255, 255, 255}));
}

TEST_F(ProjectionTest, AnglesThatMakeNoFrustumAreRefused) {
    Camera& camera = MakeCamera();
    LogCapture log;
    // In turn: no width, up below down, a tangent without bound at 90°, and NaN. With the two
    // fields of view after them that makes the six refusals counted, and each must leave the
    // earlier state alone.
    const FovAngles bad[] = {{10.0f, 10.0f, 20.0f, -20.0f},
                             {-20.0f, 20.0f, -5.0f, 5.0f},
                             {-90.0f, 20.0f, 20.0f, -20.0f},
                             {-20.0f, std::nanf(""), 20.0f, -20.0f}};
    for (const FovAngles& angles : bad) camera.SetOffAxis(angles);
    camera.SetFieldOfView(0.0f);
    camera.SetFieldOfView(std::nanf(""));
    EXPECT_FALSE(camera.OffAxis().has_value());
    EXPECT_EQ(camera.FieldOfView(), 60.0f);
    EXPECT_EQ(log.Count("refused"), 6);
    const Mat4 m = camera.ProjectionMatrix();
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(IsFinite(Vec3(m[c])));
}

}  // namespace
}  // namespace eng::test
