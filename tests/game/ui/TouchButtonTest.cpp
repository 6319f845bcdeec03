// Finger-pressed buttons on the real rig: one press per entry and per repeat delay, entries from
// the side or behind on a front-only button, which hand touched, and the looks of every state.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFingerFixture.h"
#include "content/ui/UiKit.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/Scene.h"
#include "game/ui/TouchButton.h"
#include "game/ui/UiColors.h"
#include "game/ui/UiPanel.h"
#include "game/ui/WorldText.h"

namespace qm {
namespace {

// Scripted fingertips are moved and frames stepped, then the tests read back what the button did:
// a counter fed by its Pressed event, the haptic pulses the device recorded and the position of
// the face. The button sits at the board's own origin, so k_Board is also the button's centre and
// finger positions are written as offsets from it. The player is on the negative z side, so a
// finger moving toward positive z comes in through the face. The look tests at the end use no rig
// and call ApplyLook themselves.
class TouchButtonTest : public test::UiFingerTest {
protected:
    void SetUp() override {
        UiFingerTest::SetUp();
        board = &eng::GameObject::Create("Board");
        board->GetTransform().SetPosition(k_Board);
        button = &MakeButton(*board, "Join", eng::Vec3(0.0f), ButtonLook::Primary, {0.24f, 0.09f});
        subscription = button->Pressed.Subscribe([this] { ++presses; });
        // The frame runs with both fingers away from the board, and the pulses are cleared after
        // it, so a test counts only the pulses it causes itself.
        Step();
        Device().ClearPulses();
    }

    eng::GameObject* board = nullptr;
    TouchButton* button = nullptr;
    eng::Subscription subscription;
    int presses = 0;
};

TEST_F(TouchButtonTest, EachEntryPressesOnceAndNotWithinTheRepeatDelay) {
    Poke(k_Board, 40);  // the finger rests inside for almost half a second
    EXPECT_NEAR(eng::Distance(SeenTip(Hand::Right), k_Board), 0.0f, 1e-4f);
    EXPECT_EQ(presses, 1);
    ASSERT_EQ(Device().Pulses().size(), 1u);
    EXPECT_EQ(Device().Pulses()[0].hand, eng::Handedness::Right);
    EXPECT_FLOAT_EQ(Device().Pulses()[0].amplitude, TouchButton::k_PressAmplitude);
    EXPECT_FLOAT_EQ(Device().Pulses()[0].duration, TouchButton::k_PressPulse);

    // Out and in again well after the delay: a second press.
    Withdraw();
    // The second entry comes 39 + 1 + 10 + 1 + 1 = 52 frames after the first press: the rest of
    // the first poke, the withdrawal, this wait, the approach and the entry.
    Step(10);
    Poke(k_Board);
    EXPECT_EQ(presses, 2);
    // Out and in again 0.3 s later, within the 0.45 s delay: the entry is lost, not kept for later.
    Withdraw();
    // Counted from the second press this is 2 + 1 + 22 + 1 + 1 = 27 frames, the 0.3 s above, which
    // makes a frame 1/90 s.
    Step(22);
    // Resting inside for 60 frames, about 0.67 s, outlasts the delay, so a press that was only
    // postponed would show up in the count.
    Poke(k_Board, 60);
    EXPECT_EQ(presses, 2);
}

TEST_F(TouchButtonTest, AFrontOnlyButtonIgnoresEntriesFromTheSideOrBehind) {
    button->frontOnly = true;
    struct Entry {
        const char* name;
        eng::Vec3 from;  // relative to the button
    };
    // The button is 0.24 m wide, so its edge is 0.12 m from the centre and the side entry starts
    // 0.08 m beyond it. The other entry starts 7 cm behind the face, the mirror image of Poke's
    // approach.
    const Entry sideways[] = {{"side", {0.2f, 0.0f, 0.0f}}, {"behind", {0.0f, 0.0f, 0.07f}}};
    for (const Entry& entry : sideways) {
        SCOPED_TRACE(entry.name);
        Tip(Hand::Right, k_Board + entry.from);
        Step();
        Tip(Hand::Right, k_Board);
        Step(60);
        EXPECT_EQ(presses, 0);
        Withdraw();
    }
    // The loop caused no press, so no repeat delay is running and this entry has to count at once.
    Poke(k_Board);  // in through the face
    EXPECT_EQ(presses, 1);
}

TEST_F(TouchButtonTest, AButtonMadeInteractableUnderARestingFingerPressesUnlessFrontOnly) {
    for (const bool frontOnly : {false, true}) {
        SCOPED_TRACE(frontOnly);
        presses = 0;
        // The first pass ends with a press. Without this wait its delay could swallow the entry of
        // a later pass, and a zero count would prove nothing about frontOnly.
        Step(60);  // past any repeat delay
        button->frontOnly = frontOnly;
        button->SetInteractable(false);
        Poke(k_Board, 5);
        EXPECT_EQ(presses, 0);
        // The tip is at the button's centre, yet Inside stays false while the button is not
        // interactable. Switching it on therefore counts as a fresh entry, though not as one
        // through the front.
        EXPECT_FALSE(button->Inside());
        button->SetInteractable(true);
        Step(2);
        EXPECT_EQ(presses, frontOnly ? 0 : 1);
        Withdraw();
    }
}

TEST_F(TouchButtonTest, TheNearerHandTouchesAndTheLeftWinsATie) {
    Tip(Hand::Left, k_Board + eng::Vec3(-0.03f, 0.0f, -0.07f));
    Tip(Hand::Right, k_Board + eng::Vec3(0.03f, 0.0f, -0.07f));
    Step();
    // Both tips go in on the same frame, each 3 cm from the centre, so neither is nearer and the
    // choice falls to the tie rule.
    Tip(Hand::Left, k_Board + eng::Vec3(-0.03f, 0.0f, 0.0f));
    Tip(Hand::Right, k_Board + eng::Vec3(0.03f, 0.0f, 0.0f));
    Step();
    ASSERT_EQ(presses, 1);
    ASSERT_EQ(Device().Pulses().size(), 1u);
    EXPECT_EQ(Device().Pulses()[0].hand, eng::Handedness::Left);

    eng::Vec3 local;
    Hand hand = Hand::None;
    Tip(Hand::Left, k_Board + eng::Vec3(-0.05f, 0.0f, 0.0f));
    Step();
    // The left tip is now 5 cm from the centre and the right one still 3 cm, so the right hand is
    // chosen. The position comes back in the button's own space, hence x = 0.03 without the
    // board's offset.
    ASSERT_TRUE(UiPoke::NearestTip(button->GetTransform(), local, hand));
    EXPECT_EQ(hand, Hand::Right);
    EXPECT_NEAR(local.x, 0.03f, 1e-4f);
}

TEST_F(TouchButtonTest, APressSinksTheFaceAndFades) {
    const eng::Transform& face = button->visual.Get()->GetTransform();
    // The resting depth is read before the poke because the face is only displaced from it;
    // sinking means a larger local z, away from the player.
    const float rest = face.LocalPosition().z;
    Poke(k_Board, 1);
    EXPECT_GT(face.LocalPosition().z - rest, 0.006f);
    EXPECT_LE(face.LocalPosition().z - rest, TouchButton::k_SinkDepth + 1e-6f);
    EXPECT_GT(button->Hot(), 0.0f);
    Withdraw();
    Step(30);  // more than the 0.2 s fade
    EXPECT_NEAR(face.LocalPosition().z, rest, 1e-6f);
    EXPECT_FLOAT_EQ(button->PressAmount(), 0.0f);
    EXPECT_FLOAT_EQ(button->Hot(), 0.0f);
}

TEST_F(TouchButtonTest, WithoutARigNothingReactsButAnExplicitPressStillCounts) {
    // The device still accepts poses after the rig is gone, but no controller is left to carry a
    // fingertip to the button.
    eng::Scene::Destroy(Rig().Object());
    Step();
    Tip(Hand::Right, k_Board);
    Step(3);
    EXPECT_EQ(presses, 0);
    button->Press();
    EXPECT_EQ(presses, 1);
    button->SetInteractable(false);
    button->Press();
    EXPECT_EQ(presses, 1);
}

// Every look in every state: the panel's fill, trim and wash, and the caption's colour.
TEST(TouchButtonLookTest, EachLookAndStateHasItsColours) {
    // There is no fixture here, so the test resets the process state at both ends and leaves no
    // objects behind for the next one.
    eng::ResetProcessState();
    eng::Application::StartUp();
    const eng::Color clearTag = UiColors::WithAlpha(UiColors::Tag, 0.0f);
    const eng::Color clearInk = UiColors::WithAlpha(UiColors::Ink, 0.0f);
    struct Case {
        // The look is a plain number so that the table can hold 7, which names no look; its row
        // expects the same colours as look 0 with the same flags.
        int look;
        bool interactable, selected;
        eng::Color fill, trim, wash, caption;
        float washAmount;  // at no highlight
    };
    const Case cases[] = {
        {0, true, true, UiColors::Ink, UiColors::Ink, UiColors::Rubric, UiColors::Paper, 0.0f},
        {0, true, false, UiColors::Tag, UiColors::Ink, UiColors::Ink, UiColors::Ink, 0.0f},
        {0, false, false, clearTag, UiColors::InkFaint, UiColors::Ink, UiColors::InkFaint, 0.0f},
        {1, true, false, UiColors::Ink, UiColors::Ink, UiColors::Rubric, UiColors::Paper, 0.0f},
        {1, false, false, UiColors::InkFaint, UiColors::InkFaint, UiColors::Rubric, UiColors::Paper, 0.0f},
        {2, true, true, UiColors::Rubric, UiColors::Rubric, UiColors::Rubric, UiColors::Ink, 0.0f},
        {2, true, false, clearInk, clearInk, UiColors::Ink, UiColors::InkSoft, 0.0f},
        {3, true, false, UiColors::Tag, UiColors::Rubric, UiColors::Rubric, UiColors::Rubric, 0.0f},
        {3, false, false, clearTag, UiColors::InkFaint, UiColors::Rubric, UiColors::InkFaint, 0.0f},
        {7, true, false, UiColors::Tag, UiColors::Ink, UiColors::Ink, UiColors::Ink, 0.0f},  // unknown: a tag
    };
    eng::GameObject& board = eng::GameObject::Create("Board");
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "look " << c.look << " interactable " << c.interactable << " selected "
                                        << c.selected);
        TouchButton& button = MakeButton(board, "Caption", eng::Vec3(0.0f), static_cast<ButtonLook>(c.look));
        button.SetInteractable(c.interactable);
        button.SetSelected(c.selected);
        // No frame is stepped in this test, so the colours have to be applied by hand before they
        // are read.
        button.ApplyLook();
        const UiPanel& panel = *button.panel.Get();
        EXPECT_TRUE(UiColors::Same(panel.fill, c.fill));
        EXPECT_TRUE(UiColors::Same(panel.fillBottom, c.fill));
        EXPECT_TRUE(UiColors::Same(panel.trim, c.trim));
        EXPECT_TRUE(UiColors::Same(panel.glowColor, c.wash));
        EXPECT_FLOAT_EQ(panel.glow, c.washAmount);
        const eng::TextRenderer& text = *button.label.Get()->GetComponent<eng::TextRenderer>();
        EXPECT_TRUE(UiColors::Same(text.GetColor(), c.caption));
    }
    eng::ResetProcessState();
}

TEST(TouchButtonLookTest, AnUnchangedCaptionOrLookTouchesNothing) {
    eng::ResetProcessState();
    eng::Application::StartUp();
    eng::GameObject& board = eng::GameObject::Create("Board");
    TouchButton& button = MakeButton(board, "Buy", eng::Vec3(0.0f), ButtonLook::Tag);
    eng::TextRenderer& text = *button.label.Get()->GetComponent<eng::TextRenderer>();
    const UiPanel& panel = *button.panel.Get();
    // The text is drawn once before the counts are taken, so the first layout is not mistaken for
    // one caused by the calls below.
    text.DrawMesh();
    const int layouts = text.LayoutCount();
    const int applied = panel.Applied();
    for (int i = 0; i < 5; ++i) {
        button.SetLabel("Buy");
        button.ApplyLook();
        text.DrawMesh();
    }
    EXPECT_EQ(text.LayoutCount(), layouts);
    EXPECT_EQ(panel.Applied(), applied);
    button.SetLabel("Owned");
    text.DrawMesh();
    EXPECT_EQ(text.LayoutCount(), layouts + 1);
    EXPECT_EQ(button.label.Get()->Text(), "Owned");
    button.SetSelected(true);
    button.ApplyLook();
    // Selecting changes the fill from Tag to Ink and the wash from Ink to Rubric, yet the panel is
    // applied once for all of it, not once for each colour.
    EXPECT_EQ(panel.Applied(), applied + 1);
    EXPECT_TRUE(UiColors::Same(text.GetColor(), UiColors::Paper));
    eng::ResetProcessState();
}

}  // namespace
}  // namespace qm
