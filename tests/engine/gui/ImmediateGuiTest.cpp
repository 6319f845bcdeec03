// The interface's widgets on a headless context: clicks reach enabled buttons only, typed text
// lands in the focused field, and text is shown as written unless it is asked to be read as markup.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/gui/GuiWidgets.h"
#include "engine/gui/ImmediateGui.h"

namespace eng {
namespace {

// Runs small interfaces pass by pass without a window and checks what they record and how they
// answer input. Each test subscribes a build function that declares the widgets, runs a pass so
// that there are items to find, then feeds mouse or text input between passes and looks at the
// items of the last pass or at its own counters. The fixture is new for each test, so no focus or
// mouse state carries over.
constexpr Vec2 k_Screen{800.0f, 600.0f};
constexpr float k_Frame = 1.0f / 60.0f;

class GuiTest : public ::testing::Test {
protected:
    void Pass() { m_Gui.Pass(k_Screen, k_Frame); }
    // Presses and lets go over the item captioned `text` of the last pass, one pass each.
    void Click(const std::string& text) {
        // The item comes from the last pass, so a pass must have run before the first click. Its
        // centre is read before the next one begins.
        const GuiItem* item = m_Gui.Find(text);
        // A failed ASSERT leaves only this helper, and the calling test runs on.
        ASSERT_NE(item, nullptr) << text;
        m_Gui.MoveMouse(item->Centre());
        Pass();
        m_Gui.SetMouseDown(true);
        Pass();
        m_Gui.SetMouseDown(false);
        Pass();
    }

    ImmediateGui m_Gui{nullptr};
};

TEST_F(GuiTest, AClickReachesAnEnabledButtonOnceAndADisabledOneNever) {
    int enabledPresses = 0;
    int disabledPresses = 0;
    // The token is declared after the counters that the lambda captures, so it is destroyed before
    // them.
    Subscription build = m_Gui.Build.Subscribe([&] {
        // Scroll starts from zero on every pass, so the items stay where the last pass recorded
        // them.
        Vec2 scroll{0.0f};
        gui::BeginArea("test", Vec2(10.0f, 10.0f), Vec2(400.0f, 300.0f), scroll);
        if (gui::Button("Go", 60.0f)) ++enabledPresses;
        gui::BeginDisabled(true);
        if (gui::Button("Stop", 60.0f)) ++disabledPresses;
        gui::EndDisabled();
        gui::EndArea(scroll);
    });
    Pass();
    ASSERT_NE(m_Gui.Find("Go"), nullptr);
    EXPECT_TRUE(m_Gui.Find("Go")->enabled);
    EXPECT_FALSE(m_Gui.Find("Stop")->enabled);
    Click("Go");
    Click("Stop");
    // The test calls Pass seven times, one plus three for each click, yet the press is counted
    // once.
    EXPECT_EQ(enabledPresses, 1);
    EXPECT_EQ(disabledPresses, 0);
}

TEST_F(GuiTest, AButtonWhoseCaptionChangesEveryPassTakesAClickWhenItHasAKey) {
    int pass = 0;
    int keyedPresses = 0;
    int plainPresses = 0;
    Subscription build = m_Gui.Build.Subscribe([&] {
        ++pass;
        Vec2 scroll{0.0f};
        gui::BeginArea("test", Vec2(10.0f, 10.0f), Vec2(400.0f, 300.0f), scroll);
        if (gui::Button("Keyed " + std::to_string(pass % 10), 120.0f, 0, "keyed")) ++keyedPresses;
        if (gui::Button("Plain " + std::to_string(pass % 10), 120.0f)) ++plainPresses;
        gui::EndArea(scroll);
    });
    Pass();
    // Click looks for a whole caption, which is out of date by the next pass here, so this finds
    // the item by how its caption begins.
    const auto clickStarting = [&](const std::string& start) {
        const GuiItem* item = nullptr;
        for (const GuiItem& candidate : m_Gui.LastPass()) {
            if (candidate.text.rfind(start, 0) == 0) item = &candidate;
        }
        ASSERT_NE(item, nullptr);
        m_Gui.MoveMouse(item->Centre());
        Pass();
        // Press and release fall in different passes. With one build a pass, the plain button goes
        // down as "Plain 6" and comes up as "Plain 7", while the key stays the same throughout.
        m_Gui.SetMouseDown(true);
        Pass();
        m_Gui.SetMouseDown(false);
        Pass();
    };
    clickStarting("Keyed ");
    clickStarting("Plain ");
    EXPECT_EQ(keyedPresses, 1);
    EXPECT_EQ(plainPresses, 0) << "a caption that changes is another button on every pass";
}

TEST_F(GuiTest, TypedTextLandsInTheClickedFieldAndAPasswordIsRecordedMasked) {
    std::string address = "10.0.0.1";
    std::string password;
    Subscription build = m_Gui.Build.Subscribe([&] {
        Vec2 scroll{0.0f};
        gui::BeginArea("test", Vec2(10.0f, 10.0f), Vec2(400.0f, 300.0f), scroll);
        gui::TextField("address", address, 220.0f);
        gui::TextField("password", password, 220.0f, true);
        gui::EndArea(scroll);
    });
    Pass();
    Click("");  // the empty password field
    m_Gui.TypeText("s3cret");
    // The second pass gives a record made after the typed text has been taken in.
    Pass();
    Pass();
    EXPECT_EQ(password, "s3cret");
    EXPECT_EQ(address, "10.0.0.1");
    EXPECT_NE(m_Gui.Find("******"), nullptr);
    EXPECT_EQ(m_Gui.Find("s3cret"), nullptr);
}

TEST_F(GuiTest, OnlyARichLabelReadsTags) {
    Subscription build = m_Gui.Build.Subscribe([&] {
        Vec2 scroll{0.0f};
        gui::BeginArea("test", Vec2(10.0f, 10.0f), Vec2(400.0f, 300.0f), scroll);
        gui::RichLabel("<b>Quillmarch</b>  (F2 hide)");
        gui::Label("<b>Eve</b> {0} %s");
        gui::EndArea(scroll);
    });
    Pass();
    EXPECT_NE(m_Gui.Find("Quillmarch  (F2 hide)"), nullptr);
    EXPECT_NE(m_Gui.Find("<b>Eve</b> {0} %s"), nullptr);
}

}  // namespace
}  // namespace eng
