// Point lights, the sky's ambient light and the post-processing switch; and a mesh edited after a
// draw shows its new shape at the next.

#include "engine/render/Light.h"
#include "engine/render/RenderFixture.h"

namespace eng::test {
namespace {

using LightingTest = RenderTest;

// A lit white floor seen from above, picture top towards +z.
MeshRenderer& Floor(const std::shared_ptr<Material>& material) {
    // The quad faces -z as made; the quarter turn about x makes it face up. Scaled to 20 m, it
    // overfills the roughly 11.5 m that LookDown's camera sees across.
    MeshRenderer& floor = RenderTest::MakeObject("Floor", RenderTest::Quad(1.0f), material);
    floor.GetTransform().SetRotation(Euler(90.0f, 0.0f, 0.0f));
    floor.GetTransform().SetLocalScale(Vec3(20.0f));
    return floor;
}

// Returns the camera it was given, so a call can wrap MakeCamera.
Camera& LookDown(Camera& camera) {
    camera.GetTransform().SetPosition({0.0f, 10.0f, 0.0f});
    camera.GetTransform().SetRotation(Euler(90.0f, 0.0f, 0.0f));
    return camera;
}

TEST_F(LightingTest, APointLightBrightensOnlyWhatIsWithinItsRange) {
    Camera& camera = LookDown(MakeCamera());
    // With no ambient light, floor beyond the bulb's reach can be tested for exactly 0.
    RenderSettings::Current().ambientIntensity = 0.0f;
    auto lit = Material::Create("Lit");
    lit->SetFloat("_Smoothness", 0.0f);
    Floor(lit);
    GameObject& bulb = GameObject::Create("Bulb");
    bulb.GetTransform().SetPosition({2.0f, 0.5f, 0.0f});
    Light& light = bulb.AddComponent<Light>(LightType::Point);
    // From 0.5 m up, a 1.5 m range meets the floor in a circle of about 1.41 m radius, so x from
    // 0.59 to 3.41 m.
    light.SetRange(1.5f);
    light.SetIntensity(3.0f);
    // Half the picture covers 10 * tan(30°), about 5.77 m, so 2 m is 5 whole pixels from the
    // middle: column 21, mirrored at column 11.
    const int bulbColumn = 16 + static_cast<int>(2.0f / (10.0f * std::tan(30.0f * k_DegToRad)) * 16.0f);

    Image image = Draw(camera);
    EXPECT_GT(image.At(bulbColumn, 16).r, 100);
    EXPECT_EQ(image.At(16 - (bulbColumn - 16), 16).r, 0);  // as far on the other side: dark

    // Dark once the bulb is off, so the brightness above came from it alone.
    light.SetEnabled(false);
    image = Draw(camera);
    EXPECT_EQ(image.At(bulbColumn, 16).r, 0);
}

TEST_F(LightingTest, TheSkyLightsUpwardFacesMoreThanTheGroundLightsDownwardOnes) {
    RenderSettings::Current().ambientSky = Color::White();
    RenderSettings::Current().ambientGround = Color::Black();
    auto lit = Material::Create("Lit");
    lit->SetFloat("_Smoothness", 0.0f);
    Camera& above = LookDown(MakeCamera());
    MeshRenderer& floor = Floor(lit);
    EXPECT_EQ(Draw(above).At(16, 16).r, 255);
    floor.GetTransform().SetRotation(Euler(-90.0f, 0.0f, 0.0f));  // now faces down, away from the sky
    // The turned floor shows its front only from underneath, so a second camera looks up at it.
    Camera& below = MakeCamera({0.0f, -10.0f, 0.0f});
    below.GetTransform().SetRotation(Euler(-90.0f, 0.0f, 0.0f));
    EXPECT_EQ(Draw(below).At(16, 16).r, 0);
}

TEST_F(LightingTest, PostProcessingRollsOffLightThatWouldClip) {
    Camera& camera = MakeCamera();
    auto glow = Material::Create("Unlit");
    glow->SetColor("_BaseColor", {1.0f, 0.5f, 0.0f, 1.0f});
    MakeObject("Glow", Quad(2.0f), glow);
    const Color32 clamped = Draw(camera).At(16, 16);
    // Switched between two draws of one scene, so any difference in the pixel is due to it.
    camera.SetPostProcessing(true);
    const Color32 mapped = Draw(camera).At(16, 16);
    EXPECT_EQ(clamped.r, 255);
    EXPECT_LT(mapped.r, 250);       // white no longer reaches the top
    EXPECT_GT(mapped.r, mapped.g);  // the hue survives
}

TEST_F(LightingTest, AnEditedMeshShowsItsNewShape) {
    Camera& camera = MakeCamera();
    auto mesh = Quad(1.0f);
    mesh->MarkDynamic();
    MakeObject("Moving", mesh, Unlit(Color::White()));
    // This draw has to come before the edit, so that the next one must replace a shape already
    // drawn.
    EXPECT_EQ(Draw(camera).At(16, 16).r, 255);
    // A copy: the mesh keeps its old shape until SetVertices hands the points back.
    std::vector<Vec3> moved = mesh->Vertices();
    for (Vec3& p : moved) p.x += 2.0f;
    mesh->SetVertices(moved);
    mesh->RecalculateBounds();
    const Image image = Draw(camera);
    EXPECT_EQ(image.At(16, 16).r, 0);
    // The quad now spans 1.5 to 2.5 m, about columns 24 to 29 at 5.5 px a metre, so column 26 is
    // inside it and the middle is empty.
    EXPECT_EQ(image.At(16 + 10, 16).r, 255);
}

}  // namespace
}  // namespace eng::test
