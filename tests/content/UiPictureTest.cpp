// Pictures of the start splash at its moments and of a board built from the widget kit, checked
// where the eye would look: letters coming in from the left, the fish where the last letters were,
// black at the exit, and a board whose buttons, slider and tabs stand out from its parchment.
// With QM_TEST_PICTURES set the pictures are kept for a person to look at.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "content/ui/Splash.h"
#include "content/ui/UiKit.h"
#include "engine/math/Rotation.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/SavePicture.h"
#include "engine/scene/Scene.h"
#include "game/core/Layers.h"
#include "game/ui/BootSplash.h"
#include "game/ui/TouchButton.h"
#include "game/ui/UiColors.h"
#include "game/ui/UiPanel.h"
#include "game/ui/UiSlider.h"
#include "game/ui/UiTabs.h"
#include "game/ui/WorldText.h"

namespace qm {
namespace {

constexpr int k_Width = 960;
constexpr int k_Height = 540;

class UiPictureTest : public eng::test::RenderTest {
protected:
    eng::Camera& Eyes(eng::Vec3 at) {
        eng::GameObject& object = eng::GameObject::Create("Eyes");
        object.GetTransform().SetPosition(at);
        eng::Camera& camera = object.AddComponent<eng::Camera>();
        camera.SetTarget(eng::RenderTarget::Create(k_Width, k_Height));
        camera.SetClear(eng::ClearMode::SolidColor);
        camera.SetBackgroundColor(eng::Color{0.16f, 0.15f, 0.14f, 1.0f});
        camera.SetClipPlanes(0.05f, 50.0f);
        camera.SetEnabled(false);
        return camera;
    }

    // Pixels brighter than `threshold` in a rectangle given in fractions of the picture.
    static int LitIn(const eng::Image& image, float x0, float x1, float y0, float y1, int threshold = 90) {
        int lit = 0;
        for (int y = static_cast<int>(y0 * image.height); y < static_cast<int>(y1 * image.height); ++y) {
            for (int x = static_cast<int>(x0 * image.width); x < static_cast<int>(x1 * image.width); ++x) {
                const eng::Color32 c = image.At(x, y);
                if (std::max({c.r, c.g, c.b}) > threshold) ++lit;
            }
        }
        return lit;
    }
    // The summed brightness of a band of the picture's middle, from x0 to x1 (fractions).
    static double Brightness(const eng::Image& image, float x0, float x1) {
        double sum = 0.0;
        for (int y = static_cast<int>(0.3f * image.height); y < static_cast<int>(0.7f * image.height); ++y) {
            for (int x = static_cast<int>(x0 * image.width); x < static_cast<int>(x1 * image.width); ++x) {
                const eng::Color32 c = image.At(x, y);
                sum += c.r + c.g + c.b;
            }
        }
        return sum;
    }
};

TEST_F(UiPictureTest, TheSplashSpellsTheWordAndTurnsItsTailIntoAFish) {
    eng::Camera& camera = Eyes(eng::Vec3(0.0f));
    camera.SetCullingMask(static_cast<uint32_t>(Layers::Mask(Layers::Overlay)));
    camera.SetBackgroundColor(eng::Color::Black());
    camera.SetPostProcessing(false);
    BootSplash* splash = nullptr;
    eng::Scene::Load([&] { splash = &BuildSplash(&camera); });
    ASSERT_NE(splash, nullptr);
    eng::Transform& logo = splash->logo.Get()->GetTransform();
    logo.SetPosition({0.0f, -0.05f, splash->distance});

    struct Moment {
        const char* name;
        float t, connectAt;
    };
    const Moment moments[] = {{"splash_0_80", 0.8f, -1.0f}, {"splash_1_70", 1.7f, -1.0f}, {"splash_2_20", 2.2f, 1.0f},
                              {"splash_2_45", 2.45f, 1.0f}, {"splash_3_00", 3.0f, 1.0f},  {"splash_4_60", 4.6f, 1.0f},
                              {"splash_5_25", 5.25f, 1.0f}, {"splash_5_50", 5.5f, 1.0f}};
    std::vector<eng::Image> pictures;
    for (const Moment& moment : moments) {
        splash->PreviewAt(moment.t, moment.connectAt);
        pictures.push_back(Draw(camera));
        eng::test::SavePicture(pictures.back(), moment.name);
    }
    // The word spans the middle of the view: its first letters on the left, "wick" on the right.
    const auto left = [](const eng::Image& image) { return LitIn(image, 0.29f, 0.49f, 0.3f, 0.7f); };
    const auto right = [](const eng::Image& image) { return LitIn(image, 0.52f, 0.72f, 0.3f, 0.7f); };
    // Early on only the first letters are in.
    EXPECT_GT(left(pictures[0]), 1000);
    EXPECT_LT(right(pictures[0]), left(pictures[0]) / 20);
    // The whole word stands.
    EXPECT_GT(right(pictures[1]), 1000);
    // The last letters burn away, and the fish takes their place while the first letters stay.
    EXPECT_LT(right(pictures[3]), right(pictures[1]) / 4);
    EXPECT_GT(right(pictures[5]), 1000);
    EXPECT_GT(left(pictures[5]), left(pictures[1]) / 2);
    // The exit fades to black: a third of a second in, the word is markedly darker.
    EXPECT_LT(Brightness(pictures[6], 0.29f, 0.49f), Brightness(pictures[5], 0.29f, 0.49f) * 0.75);
    EXPECT_GT(Brightness(pictures[6], 0.29f, 0.49f), Brightness(pictures[5], 0.29f, 0.49f) * 0.3);
    // Half a second after the exit the view is black.
    EXPECT_EQ(LitIn(pictures[7], 0.0f, 1.0f, 0.0f, 1.0f, 12), 0);
}

TEST_F(UiPictureTest, ABoardShowsItsTabsButtonsAndSlider) {
    eng::Camera& camera = Eyes({0.0f, 0.0f, -0.62f});
    TouchButton* buy = nullptr;
    UiSlider* slider = nullptr;
    eng::Scene::Load([&] {
        eng::GameObject& board = eng::GameObject::Create("Board");
        UiPanel& back = MakePanel(board, "Back", {0.74f, 0.44f}, {0.0f, 0.0f, 0.004f});
        back.radius = 0.018f;
        back.border = 0.003f;
        back.pad = 0.025f;
        MakeLabel(board, "Quartermaster", {-0.2f, 0.205f, -0.002f}, 0.04f, UiColors::Ink);
        MakeLabel(board, "Tarrin  ·  140 coins", {0.2f, 0.205f, -0.002f}, 0.026f, UiColors::InkSoft);
        std::vector<eng::GameObject*> pages;
        for (int i = 0; i < 3; ++i) pages.push_back(&eng::GameObject::Create("Page", &board.GetTransform()));
        MakeTabs(board, {"Profile", "Shop", "Settings"}, pages, {0.0f, 0.13f, 0.0f}, {0.2f, 0.055f}).Select(1);
        eng::GameObject& shop = *pages[1];
        MakeLabel(shop, "Arming sword", {-0.2f, 0.045f, -0.002f}, 0.03f, UiColors::Ink);
        buy = &MakeButton(shop, "Buy  ·  60", {0.17f, 0.045f, 0.0f}, ButtonLook::Primary);
        MakeLabel(shop, "Heater shield", {-0.2f, -0.035f, -0.002f}, 0.03f, UiColors::Ink);
        TouchButton& owned = MakeButton(shop, "Equipped", {0.17f, -0.035f, 0.0f}, ButtonLook::Tag);
        owned.SetSelected(true);
        MakeButton(shop, "Sell", {-0.12f, -0.175f, 0.0f}, ButtonLook::Caution);
        TouchButton& locked = MakeButton(shop, "Locked", {0.12f, -0.175f, 0.0f}, ButtonLook::Tag);
        locked.SetInteractable(false);
        MakeLabel(shop, "Voice", {-0.27f, -0.105f, -0.002f}, 0.026f, UiColors::InkSoft);
        slider = &MakeSlider(shop, {0.0f, -0.105f, 0.0f}, 0.34f, 0.65f);
        slider->format = [](float v) { return std::to_string(static_cast<int>(v * 100.0f + 0.5f)) + "%"; };
    });
    ASSERT_NE(buy, nullptr);
    slider->SetValue(0.65f, false);
    for (TouchButton* button : eng::Scene::FindAll<TouchButton>()) button->Animate(0.0f);
    const eng::Image picture = Draw(camera);
    eng::test::SavePicture(picture, "board_shop");
    // The primary button is dark ink on light parchment; the board around it is light.
    const eng::Color32 paper = picture.At(k_Width / 2 - 20, k_Height / 2 + 12);
    EXPECT_GT(paper.r, 120);
    int dark = 0;
    for (int x = static_cast<int>(k_Width * 0.62f); x < static_cast<int>(k_Width * 0.75f); ++x) {
        const eng::Color32 c = picture.At(x, static_cast<int>(k_Height * 0.43f));
        if (c.r < 50 && c.g < 50) ++dark;
    }
    EXPECT_GT(dark, 40);
    EXPECT_EQ(slider->valueText.Get()->Text(), "65%");
}

}  // namespace
}  // namespace qm
