// Which faces show, and which way up and round the picture comes back.

#include "engine/render/RenderFixture.h"

namespace eng::test {
namespace {

using WindingTest = RenderTest;

TEST_F(WindingTest, FrontFaceShowsAndItsReverseIsCulled) {
    Camera& camera = MakeCamera();
    MeshRenderer& front = MakeObject("Front", Quad(2.0f), Unlit(Color{1.0f, 0.0f, 0.0f, 1.0f}));
    Image image = Draw(camera);
    EXPECT_EQ(image.At(16, 16), (Color32{255, 0, 0, 255}));

    // The red quad has to go first: it stands in the same place, and would colour the pixel
    // whether or not the reversed one is culled.
    front.SetEnabled(false);
    MakeObject("Back", Quad(2.0f, true), Unlit(Color{0.0f, 1.0f, 0.0f, 1.0f}));
    image = Draw(camera);
    EXPECT_EQ(image.At(16, 16), (Color32{0, 0, 0, 255}));
}

TEST_F(WindingTest, RightIsPlusXAndTheTopRowIsUp) {
    Camera& camera = MakeCamera();
    MakeObject("Right", Quad(1.0f), Unlit(Color{1.0f, 0.0f, 0.0f, 1.0f}), {1.5f, 0.0f, 0.0f});
    MakeObject("Up", Quad(1.0f), Unlit(Color{0.0f, 0.0f, 1.0f, 1.0f}), {0.0f, 1.5f, 0.0f});
    const Image image = Draw(camera);
    EXPECT_EQ(image.At(16 + 8, 16), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(image.At(16 - 8, 16), (Color32{0, 0, 0, 255}));
    // Rows count from the top, so a quad at y = 1.5 appears at row 16 - 8 = 8. The opposite pixels
    // are checked for black, which makes a mirrored or upside-down picture fail.
    EXPECT_EQ(image.At(16, 16 - 8), (Color32{0, 0, 255, 255}));
    EXPECT_EQ(image.At(16, 16 + 8), (Color32{0, 0, 0, 255}));
}

}  // namespace
}  // namespace eng::test
