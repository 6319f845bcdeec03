// A line's ribbon is as wide as its curve says along its length, from in front and from above, and
// it is rebuilt only when something about it changes.

#include "engine/math/Rotation.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/SavePicture.h"

namespace eng::test {
namespace {

using LineRendererTest = RenderTest;

constexpr int k_Size = 64;              // px
constexpr float k_Distance = 3.0f;      // m from the camera to the line
constexpr float k_WidthAtStart = 0.2f;  // m
constexpr float k_WidthAtEnd = 1.0f;    // m

float PixelsPerMetre() { return (k_Size * 0.5f) / (k_Distance * std::tan(30.0f * k_DegToRad)); }

LineRenderer& MakeTaperedLine() {
    GameObject& object = GameObject::Create("Line");
    LineRenderer& line = object.AddComponent<LineRenderer>();
    auto material = Material::Create("Line");
    material->SetColor("_BaseColor", Color::White());
    line.SetMaterial(material);
    const Vec3 points[] = {{-1.5f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}, {1.5f, 0.0f, 0.0f}};
    line.SetPositions(points);
    line.SetWidthMultiplier(1.0f);
    line.SetWidthCurve(Curve::Line(k_WidthAtStart, k_WidthAtEnd));
    line.SetColors(Color{1.0f, 0.5f, 0.0f, 1.0f}, Color{1.0f, 0.5f, 0.0f, 1.0f});
    return line;
}

// The column of the picture where the line is `t` of the way along (it runs -1.5..1.5 m).
int ColumnAt(float t) { return static_cast<int>(k_Size * 0.5f + (-1.5f + 3.0f * t) * PixelsPerMetre()); }

TEST_F(LineRendererTest, WidthFollowsTheCurveAlongTheLength) {
    MakeTaperedLine();
    Camera& camera = MakeCamera({0.0f, 0.0f, -k_Distance}, k_Size);
    const Image image = Draw(camera);
    SavePicture(image, "line_front");
    for (float t : {0.2f, 0.5f, 0.8f}) {
        SCOPED_TRACE(t);
        const float expected = Lerp(k_WidthAtStart, k_WidthAtEnd, t) * PixelsPerMetre();
        EXPECT_NEAR(static_cast<float>(LitInColumn(image, ColumnAt(t))), expected, 1.5f);
    }
    // Its colour is what it was given, not washed out by the vertex colours' encoding.
    const Color32 middle = image.At(ColumnAt(0.5f), k_Size / 2);
    EXPECT_EQ(middle.r, 255);
    EXPECT_NEAR(middle.g, 128, 3);
    EXPECT_EQ(middle.b, 0);
}

TEST_F(LineRendererTest, TheRibbonTurnsToFaceACameraAbove) {
    MakeTaperedLine();
    // Above the line, looking down: a flat ribbon lying in the x-y plane would be seen edge on.
    Camera& camera = MakeCamera({0.0f, k_Distance, 0.0f}, k_Size);
    camera.GetTransform().SetRotation(Euler(90.0f, 0.0f, 0.0f));
    const Image image = Draw(camera);
    SavePicture(image, "line_above");
    const float expected = Lerp(k_WidthAtStart, k_WidthAtEnd, 0.8f) * PixelsPerMetre();
    EXPECT_NEAR(static_cast<float>(LitInColumn(image, ColumnAt(0.8f))), expected, 1.5f);
}

TEST_F(LineRendererTest, NeedsTwoPointsAndDropsOnesThatAreNotFinite) {
    LineRenderer& line = MakeTaperedLine();
    const float nan = std::nanf("");
    const Vec3 points[] = {{0.0f, 0.0f, 0.0f}, {nan, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
    line.SetPositions(points);
    EXPECT_EQ(line.PositionCount(), 2);
    ASSERT_NE(line.DrawMesh(), nullptr);
    EXPECT_EQ(line.DrawMesh()->VertexCount(), 4);
    line.SetPositions(std::span<const Vec3>(points, 1));
    EXPECT_EQ(line.DrawMesh(), nullptr);

    Camera& camera = MakeCamera({0.0f, 0.0f, -k_Distance}, k_Size);
    EXPECT_EQ(LitPixels(Draw(camera)), 0);
}

TEST_F(LineRendererTest, AnUnchangedLineKeepsItsMesh) {
    LineRenderer& line = MakeTaperedLine();
    const uint64_t first = line.DrawMesh()->Version();
    EXPECT_EQ(line.DrawMesh()->Version(), first);
    line.SetWidthMultiplier(2.0f);
    EXPECT_NE(line.DrawMesh()->Version(), first);
}

}  // namespace
}  // namespace eng::test
