// Tab strips over their pages, pressed by a fingertip and selected in code, and the panel look that
// buttons, bars and boards share.

#include <gtest/gtest.h>

#include <vector>

#include "UiFingerFixture.h"
#include "content/ui/UiKit.h"
#include "engine/render/Renderer.h"
#include "game/ui/TouchButton.h"
#include "game/ui/UiColors.h"
#include "game/ui/UiPanel.h"
#include "game/ui/UiTabs.h"

namespace qm {
namespace {

// A strip of three tabs is built over three empty pages, and each test compares which pages are
// active and which buttons are marked with the stored selection. Selection arrives by fingertip,
// through Select or by switching the strip on again, and all of these must leave pages and marks
// in agreement. The last test leaves tabs aside and counts how often a panel really applies its
// look.
constexpr eng::Vec2 k_TabSize{0.16f, 0.06f};

class UiTabsTest : public test::UiFingerTest {
protected:
    void SetUp() override {
        UiFingerTest::SetUp();
        board = &eng::GameObject::Create("Board");
        board->GetTransform().SetPosition(k_Board);
        for (int i = 0; i < 3; ++i) pages.push_back(&eng::GameObject::Create("Page", &board->GetTransform()));
        tabs = &MakeTabs(*board, {"Profile", "Shop", "Rooms"}, pages, eng::Vec3(0.0f), k_TabSize);
        Step();
    }

    std::vector<bool> Shown() const {
        std::vector<bool> shown;
        for (const eng::GameObject* page : pages) shown.push_back(page->ActiveSelf());
        return shown;
    }
    std::vector<bool> Marked() const {
        std::vector<bool> marked;
        for (const auto& button : tabs->buttons) marked.push_back(button.Get()->Selected());
        return marked;
    }

    eng::GameObject* board = nullptr;
    std::vector<eng::GameObject*> pages;
    UiTabs* tabs = nullptr;
};

TEST_F(UiTabsTest, AFingerOnATabShowsItsPageAlone) {
    EXPECT_EQ(Shown(), (std::vector<bool>{true, false, false}));
    // The strip is centred on the board and its tabs lie one width apart, so the third is 0.16 m
    // to the right of the middle one.
    Poke(k_Board + eng::Vec3(k_TabSize.x, 0.0f, 0.0f));  // the third tab
    EXPECT_EQ(tabs->selected, 2);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
    EXPECT_EQ(Marked(), (std::vector<bool>{false, false, true}));
    // The strip shows its stored tab again when it is switched back on.
    pages[0]->SetActive(true);
    // The first page has just been switched on behind the strip's back; switching the strip off
    // and on must hide it again.
    tabs->Object().SetActive(false);
    tabs->Object().SetActive(true);
    EXPECT_EQ(Shown(), (std::vector<bool>{false, false, true}));
}

TEST_F(UiTabsTest, SelectionIsClampedToThePages) {
    struct Case {
        int asked, selected;
    };
    for (const Case c : {Case{-3, 0}, Case{99, 2}, Case{1, 1}}) {
        SCOPED_TRACE(c.asked);
        tabs->Select(c.asked);
        EXPECT_EQ(tabs->selected, c.selected);
        std::vector<bool> expected(3, false);
        expected[static_cast<size_t>(c.selected)] = true;
        EXPECT_EQ(Shown(), expected);
        EXPECT_EQ(Marked(), expected);
    }
    // A button beyond the last page is left alone.
    TouchButton& extra = MakeButton(*board, "Extra", {0.0f, -0.2f, 0.0f}, ButtonLook::Tab);
    // The button is marked beforehand because an unmarked one would look the same whether Select
    // skipped it or cleared it.
    extra.SetSelected(true);
    tabs->buttons.emplace_back(&extra);
    tabs->Select(0);
    EXPECT_TRUE(extra.Selected());
}

TEST_F(UiTabsTest, AStripWithoutPagesDoesNothing) {
    UiTabs& empty = MakeTabs(*board, {"One", "Two"}, {}, {0.0f, -0.2f, 0.0f}, k_TabSize);
    Step();
    // The second tab is marked and stored by hand, so if Select or the press below did anything,
    // the mark or the stored number would move to the first.
    empty.buttons[1].Get()->SetSelected(true);
    empty.selected = 1;
    empty.Select(0);
    empty.buttons[0].Get()->Press();
    EXPECT_EQ(empty.selected, 1);
    EXPECT_FALSE(empty.buttons[0].Get()->Selected());
    EXPECT_TRUE(empty.buttons[1].Get()->Selected());
}

TEST_F(UiTabsTest, APanelAppliesItsLookOnlyOnARealChange) {
    UiPanel& panel = MakePanel(*board, "Back", {0.5f, 0.3f}, eng::Vec3(0.0f, 0.0f, 0.01f));
    Step();
    // Writing the field alone changes nothing on screen until Apply runs. The padding is added on
    // both sides, 0.5 + 2 * 0.03 = 0.56, while the _Size property keeps the unpadded 0.5.
    panel.pad = 0.03f;
    panel.Apply();
    EXPECT_NEAR(panel.GetTransform().LocalScale().x, 0.56f, 1e-6f);
    EXPECT_NEAR(panel.GetTransform().LocalScale().y, 0.36f, 1e-6f);
    const eng::PropertySet& block = panel.GetComponent<eng::Renderer>()->RendererBlock();
    EXPECT_FLOAT_EQ(block.GetFloat("_Pad"), 0.03f);
    EXPECT_FLOAT_EQ(block.GetVector("_Size").x, 0.5f);
    EXPECT_EQ(block.GetColor("_Color"), panel.fill);
    EXPECT_EQ(block.GetColor("_Color2"), panel.fillBottom);

    const int applied = panel.Applied();
    // A glow step of 0.001 is too small to count as a change, and the next two calls pass the
    // values the panel already has.
    panel.SetGlow(panel.glow + 0.001f);
    panel.SetSize({0.5f, 0.3f});
    panel.SetColors(panel.fill, panel.fillBottom, panel.trim);
    EXPECT_EQ(panel.Applied(), applied);
    panel.SetGlow(0.5f);
    EXPECT_EQ(panel.Applied(), applied + 1);
    EXPECT_FLOAT_EQ(panel.GetComponent<eng::Renderer>()->RendererBlock().GetFloat("_Glow"), 0.5f);
    // Fill, trim and glow colour change together and cost one application, not three.
    panel.SetLook(UiColors::Ink, UiColors::Rubric, UiColors::Rubric, 0.5f);
    EXPECT_EQ(panel.Applied(), applied + 2);
    EXPECT_EQ(panel.fillBottom, UiColors::Ink);  // a flat fill
    panel.SetLook(UiColors::Ink, UiColors::Rubric, UiColors::Rubric, 0.501f);
    EXPECT_EQ(panel.Applied(), applied + 2);
    // The earlier padding still holds, 0.4 + 2 * 0.03 = 0.46, and the setter applies it without a
    // call to Apply.
    panel.SetSize({0.4f, 0.3f});
    EXPECT_NEAR(panel.GetTransform().LocalScale().x, 0.46f, 1e-6f);
}

}  // namespace
}  // namespace qm
