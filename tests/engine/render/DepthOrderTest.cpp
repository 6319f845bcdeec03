// Opaque surfaces hide what lies behind them whatever the order they were made in; transparent ones
// blend back to front, unless a sorting order says otherwise.

#include "engine/render/RenderFixture.h"

namespace eng::test {
namespace {

using DepthOrderTest = RenderTest;

TEST_F(DepthOrderTest, TheNearerOpaqueSurfaceWinsInEitherOrderOfMaking) {
    for (const bool nearFirst : {true, false}) {
        SCOPED_TRACE(nearFirst ? "near made first" : "far made first");
        ResetProcessState();
        RenderSettings::Current().msaaSamples = 1;
        Camera& camera = MakeCamera();
        auto makeNear = [] {
            MakeObject("Near", Quad(1.0f), Unlit(Color{1.0f, 0.0f, 0.0f, 1.0f}), {0.0f, 0.0f, 0.0f});
        };
        auto makeFar = [] { MakeObject("Far", Quad(3.0f), Unlit(Color{0.0f, 0.0f, 1.0f, 1.0f}), {0.0f, 0.0f, 2.0f}); };
        if (nearFirst) {
            makeNear();
            makeFar();
        } else {
            makeFar();
            makeNear();
        }
        const Image image = Draw(camera);
        EXPECT_EQ(image.At(16, 16), (Color32{255, 0, 0, 255}));
        EXPECT_EQ(image.At(16 + 5, 16), (Color32{0, 0, 255, 255}));  // only the far one reaches here
    }
}

TEST_F(DepthOrderTest, TransparentSurfacesBlendFarthestFirst) {
    Camera& camera = MakeCamera();
    auto glass = [](Color color) {
        auto material = Unlit(color);
        material->SetBlend(BlendMode::Alpha);
        return material;
    };
    // Made near first, so only sorting by distance puts the far one under.
    MakeObject("NearRed", Quad(2.0f), glass({1.0f, 0.0f, 0.0f, 0.5f}), {0.0f, 0.0f, 0.0f});
    MeshRenderer& far = MakeObject("FarBlue", Quad(2.0f), glass({0.0f, 0.0f, 1.0f, 0.5f}), {0.0f, 0.0f, 1.0f});
    // Over black: the last drawn keeps half its light, the first a quarter.
    Color32 pixel = Draw(camera).At(16, 16);
    EXPECT_NEAR(pixel.r, 188, 2);  // linear 0.5
    EXPECT_NEAR(pixel.b, 137, 2);  // linear 0.25

    far.SetSortingOrder(1);  // a higher sorting order draws later, whatever the distance
    pixel = Draw(camera).At(16, 16);
    EXPECT_NEAR(pixel.r, 137, 2);
    EXPECT_NEAR(pixel.b, 188, 2);
}

}  // namespace
}  // namespace eng::test
