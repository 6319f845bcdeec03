// The render system in the frame loop: without a window it draws only frames that are asked for,
// enabled cameras draw by depth, and the picture can be read and saved.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/render/RenderFixture.h"
#include "engine/scene/Application.h"
#include "engine/system/Log.h"

namespace eng::test {
namespace {

// Installs the render system into the application without a window and drives it through whole
// frames, then reads back the screen and the frame counters. The fixture replaces the base set-up,
// so the inherited m_System stays empty and m_Installed is the one to use. Cameras here draw to
// the 24 x 16 screen unless they come from MakeCamera, which gives them a target of their own. The
// batch-mode test stands outside the fixture because it needs installation to yield nothing.
class RenderSystemTest : public RenderTest {
protected:
    void SetUp() override {
        ResetProcessState();
        WindowSettings settings;
        settings.allowWindow = false;
        settings.width = 24;
        settings.height = 16;
        m_Installed = RenderSystem::Install(settings);
        ASSERT_NE(m_Installed, nullptr);
        RenderSettings::Current().msaaSamples = 1;
    }
    void TearDown() override { ResetProcessState(); }

    // Not owned here: the process reset in TearDown ends its use.
    RenderSystem* m_Installed = nullptr;
};

TEST_F(RenderSystemTest, WithoutAWindowOnlyRequestedFramesAreDrawn) {
    Application::StartUp();
    GameObject& eye = GameObject::Create("Eye");
    eye.GetTransform().SetPosition({0.0f, 0.0f, -5.0f});
    Camera& camera = eye.AddComponent<Camera>();
    camera.SetClear(ClearMode::SolidColor);
    camera.SetBackgroundColor({0.0f, 0.0f, 1.0f, 1.0f});
    camera.SetPostProcessing(false);
    MakeObject("Quad", Quad(1.0f), Unlit({1.0f, 0.0f, 0.0f, 1.0f}));

    for (int i = 0; i < 3; ++i) Application::StepFrame(1.0 / 60.0);
    EXPECT_EQ(m_Installed->FramesDrawn(), 0);
    EXPECT_FALSE(m_Installed->HasWindow());

    m_Installed->RequestFrame();
    Application::StepFrame(1.0 / 60.0);
    // One request pays for one frame, so this second step must not raise the count beyond 1.
    Application::StepFrame(1.0 / 60.0);
    EXPECT_EQ(m_Installed->FramesDrawn(), 1);
    EXPECT_EQ(m_Installed->LastFrame().cameras, 1);
    EXPECT_EQ(m_Installed->LastFrame().drawCalls, 1);
    const Image screen = m_Installed->ReadScreen();
    ASSERT_EQ(screen.width, 24);
    ASSERT_EQ(screen.height, 16);
    EXPECT_EQ(screen.At(12, 8), (Color32{255, 0, 0, 255}));
    EXPECT_EQ(screen.At(1, 1), (Color32{0, 0, 255, 255}));
    Application::ShutDown();
}

TEST_F(RenderSystemTest, ALaterCameraThatClearsOnlyDepthDrawsOverTheFirst) {
    Application::StartUp();
    // Unlike MakeCamera, this leaves the camera enabled and without a target, so the frame loop
    // draws it to the screen. The mask has one bit per layer: 1u << 13 shows layer 13 alone.
    auto makeCamera = [](const char* name, float depth, ClearMode clear, uint32_t mask) -> Camera& {
        GameObject& object = GameObject::Create(name);
        object.GetTransform().SetPosition({0.0f, 0.0f, -5.0f});
        Camera& camera = object.AddComponent<Camera>();
        camera.SetDepth(depth);
        camera.SetClear(clear);
        camera.SetBackgroundColor(Color::Black());
        camera.SetCullingMask(mask);
        camera.SetPostProcessing(false);
        return camera;
    };
    // Made in the wrong order: depth decides.
    makeCamera("Overlay", 1.0f, ClearMode::DepthOnly, 1u << 13);
    makeCamera("World", 0.0f, ClearMode::SolidColor, 1u << 0);
    MakeObject("WorldQuad", Quad(1.0f), Unlit({0.0f, 1.0f, 0.0f, 1.0f}), {-1.0f, 0.0f, 0.0f});
    MeshRenderer& overlay = MakeObject("OverlayQuad", Quad(1.0f), Unlit({1.0f, 0.0f, 0.0f, 1.0f}), {1.0f, 0.0f, 0.0f});
    overlay.Object().SetLayer(13);
    m_Installed->RequestFrame();
    Application::StepFrame(1.0 / 60.0);
    const Image screen = m_Installed->ReadScreen();
    EXPECT_EQ(m_Installed->LastFrame().cameras, 2);
    // The green quad survives only if the overlay camera draws second and leaves the colours
    // alone. At 16 px high a metre is about 2.8 px, so 3 px to either side hits a quad.
    EXPECT_EQ(screen.At(12 - 3, 8), (Color32{0, 255, 0, 255}));
    EXPECT_EQ(screen.At(12 + 3, 8), (Color32{255, 0, 0, 255}));
    Application::ShutDown();
}

TEST_F(RenderSystemTest, APictureIsSavedAsPng) {
    Camera& camera = MakeCamera();
    MakeObject("Quad", Quad(2.0f), Unlit(Color::White()));
    const Image image = Draw(camera);
    const std::filesystem::path path = std::filesystem::temp_directory_path() / "quillmarch-render-test.png";
    ASSERT_TRUE(image.WritePng(path));
    std::ifstream file(path, std::ios::binary);
    char signature[8] = {};
    file.read(signature, 8);
    // A PNG file starts with one non-ASCII byte followed by these three letters, hence the offset
    // of 1.
    EXPECT_EQ(std::string(signature + 1, 3), "PNG");
    std::filesystem::remove(path);
    LogCapture log;
    // An image without pixels must be refused with a false return.
    EXPECT_FALSE(Image{}.WritePng(path));
}

TEST(RenderSystemBatchTest, BatchModeGetsNoGraphics) {
    ResetProcessState();
    SetProcessArguments({"quillmarch", "-headless"});
    EXPECT_EQ(RenderSystem::Install(), nullptr);
    EXPECT_EQ(Application::FindSystem<RenderSystem>(), nullptr);
    ResetProcessState();
    // The arguments belong to the whole process, so the headless flag is dropped again for tests
    // that install a renderer later.
    SetProcessArguments({"quillmarch"});
}

}  // namespace
}  // namespace eng::test
