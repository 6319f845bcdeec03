// World labels: one line is as tall as asked, unchanged text is not laid out again, a label without
// a text component ignores its setters, and billboards turn to the main camera.

#include <gtest/gtest.h>

#include "engine/math/Rotation.h"
#include "engine/render/Camera.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/system/ProcessState.h"
#include "game/ui/WorldText.h"

namespace qm {
namespace {

// Labels are made on bare objects, without the rig, and checked through the text component that
// draws them: its measured height, its layout count and its colour. The billboard test steps whole
// frames instead, because labels turn as part of the frame. Process state is reset before and
// after each test, so a main camera made in one cannot turn the labels of another.
class WorldTextTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        eng::Application::StartUp();
    }
    void TearDown() override { eng::ResetProcessState(); }

    // A label whose line height is set before it is prepared, as the scene sets it.
    static WorldText& MakeLabel(float lineHeight = 0.03f, bool withText = true) {
        eng::GameObject& object = eng::GameObject::Create("Label");
        // The object stays inactive while its components are added, so activating it below
        // prepares the label with the text component and the line height already in place.
        object.SetActive(false);
        if (withText) object.AddComponent<eng::TextRenderer>();
        WorldText& label = object.AddComponent<WorldText>();
        label.lineHeight = lineHeight;
        object.SetActive(true);
        return label;
    }

    static eng::Camera& MakeMainCamera(eng::Vec3 at) {
        eng::GameObject& object = eng::GameObject::Create("Camera");
        // The tag is what makes this the main camera; the billboard test later clears it to show
        // that.
        object.SetTag("MainCamera");
        object.GetTransform().SetPosition(at);
        return object.AddComponent<eng::Camera>();
    }
};

TEST_F(WorldTextTest, OneLineIsTheLineHeightTall) {
    for (float height : {0.03f, 0.12f}) {
        SCOPED_TRACE(height);
        WorldText& label = MakeLabel(height);
        EXPECT_TRUE(label.Ready());
        label.SetText("Mg", eng::Color::White());
        eng::TextRenderer& text = *label.GetComponent<eng::TextRenderer>();
        // The tolerance scales with the height, so both sizes are held to the same relative
        // accuracy of one part in ten thousand.
        EXPECT_NEAR(text.TextSize().y, height, height * 1e-4f);
    }
}

TEST_F(WorldTextTest, UnchangedTextIsNotLaidOutAgainButTheColourIsSet) {
    WorldText& label = MakeLabel();
    eng::TextRenderer& text = *label.GetComponent<eng::TextRenderer>();
    label.SetText("Coins 40", eng::Color::White());
    // Drawing brings the layout up to date, so the count is read only after it, here and after
    // each change of text below.
    text.DrawMesh();
    const int layouts = text.LayoutCount();
    const eng::Color red{1.0f, 0.0f, 0.0f, 1.0f};
    label.SetText("Coins 40", red);
    text.DrawMesh();
    EXPECT_EQ(text.LayoutCount(), layouts);
    EXPECT_EQ(text.GetColor(), red);
    label.SetText("Coins 45", red);
    text.DrawMesh();
    EXPECT_EQ(text.LayoutCount(), layouts + 1);
    EXPECT_EQ(label.Text(), "Coins 45");
    label.SetColor(eng::Color::White());
    EXPECT_EQ(text.GetColor(), eng::Color::White());
}

TEST_F(WorldTextTest, ALabelWithoutTextIgnoresItsSetters) {
    WorldText& label = MakeLabel(0.03f, false);
    EXPECT_FALSE(label.Ready());
    label.SetText("Hello", eng::Color::White());
    label.SetColor(eng::Color::Black());
    // The refused text is not remembered either: the label still reports an empty string.
    EXPECT_EQ(label.Text(), "");
    EXPECT_FALSE(label.Ready());
}

TEST_F(WorldTextTest, BillboardsFaceTheMainCamera) {
    WorldText& facing = MakeLabel();
    facing.GetTransform().SetPosition({1.0f, 0.5f, 2.0f});
    WorldText& fixed = MakeLabel();
    fixed.billboard = false;
    fixed.GetTransform().SetPosition({1.0f, 0.5f, 2.0f});
    WorldText& close = MakeLabel();
    // At 5 mm from where the camera will stand there is hardly a direction to turn to, so this
    // label must keep its rotation.
    close.GetTransform().SetPosition({0.0f, 0.0f, 0.005f});  // within a centimetre of the camera

    eng::Application::StepFrame(0.02);  // no main camera yet: nothing turns
    EXPECT_NEAR(eng::Dot(facing.GetTransform().Forward(), eng::k_Forward), 1.0f, 1e-5f);

    eng::Camera& camera = MakeMainCamera({0.0f, 0.0f, 0.0f});
    eng::Application::StepFrame(0.02);
    // The camera is at the origin, so the label's own position is the direction from camera to
    // label. A billboard's forward axis points along it, away from the viewer.
    const eng::Vec3 away = eng::Normalized(eng::Vec3(1.0f, 0.5f, 2.0f));
    EXPECT_NEAR(eng::Dot(facing.GetTransform().Forward(), away), 1.0f, 1e-5f);
    EXPECT_NEAR(facing.GetTransform().Right().y, 0.0f, 1e-5f);  // kept level
    EXPECT_NEAR(eng::Dot(fixed.GetTransform().Forward(), eng::k_Forward), 1.0f, 1e-5f);
    EXPECT_NEAR(eng::Dot(close.GetTransform().Forward(), eng::k_Forward), 1.0f, 1e-5f);

    // An untagged camera is not the main one.
    camera.Object().SetTag("");
    // The label still holds its turn from the frame before, so it is set straight first; otherwise
    // staying put and turning again would look alike.
    facing.GetTransform().SetRotation(eng::Quat::Identity());
    eng::Application::StepFrame(0.02);
    EXPECT_NEAR(eng::Dot(facing.GetTransform().Forward(), eng::k_Forward), 1.0f, 1e-5f);
}

}  // namespace
}  // namespace qm
