// Pictures of the boards as they hang in the scenes, page by page, with a signed-in profile: every
// text lies on its board, no two texts run into each other and none runs under a button it does not
// belong to; and the switches the boards offer, each on its button. With QM_TEST_PICTURES set the
// pictures are kept for a person to look at.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <string>
#include <vector>

#include "content/ui/Boards.h"
#include "engine/math/Rotation.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/SavePicture.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/ProcessState.h"
#include "game/accounts/AccountService.h"
#include "game/config/GameConfig.h"
#include "game/debugging/CombatDebugView.h"
#include "game/gore/GoreFX.h"
#include "game/ui/LobbyPanel.h"
#include "game/ui/NameKeyboard.h"
#include "game/ui/OnboardingPanel.h"
#include "game/ui/ProfileBoard.h"
#include "game/ui/RoomPlayersPanel.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/ShopBoard.h"
#include "game/ui/TextAnchor.h"
#include "game/ui/TouchButton.h"
#include "game/ui/UiColors.h"
#include "game/ui/UiTabs.h"
#include "game/ui/WorldText.h"
#include "support/AccountServiceProcess.h"
#include "support/ShippedConfig.h"

namespace qm {
namespace {

constexpr int k_Width = 1280;
constexpr int k_Height = 860;
constexpr float k_Gap = 0.001f;  // m two texts may touch by before they count as running together

// A rectangle in world x and y. Depth is dropped, which works because the boards under test hang
// square to the camera's line of sight.
struct Box {
    float x0, x1, y0, y1;
    bool Overlaps(const Box& o) const {
        // Both axes must overlap by more than k_Gap. Spans [0, 0.5] and [0.4995, 1] share half a
        // millimetre and pass as clear, since 0.4995 < 0.499 is false; a second span starting at
        // 0.49 would count.
        return x0 < o.x1 - k_Gap && o.x0 < x1 - k_Gap && y0 < o.y1 - k_Gap && o.y0 < y1 - k_Gap;
    }
    std::string Text() const {
        return "[" + std::to_string(x0) + ", " + std::to_string(x1) + "] x [" + std::to_string(y0) + ", " +
               std::to_string(y1) + "]";
    }
};

// Runs the application around each board. A test loads its board on a Hook, makes the Eyes, signs
// in where the board needs a profile, steps frames so that the page settles, and then calls
// Picture, which draws the board and checks its layout.
class BoardPictureTest : public eng::test::RenderTest {
protected:
    void SetUp() override {
        // The base goes up first and comes down last, with the application's whole life in
        // between.
        RenderTest::SetUp();
        ::setenv("XDG_CONFIG_HOME", m_Settings.Path().c_str(), 1);
        eng::SetProcessArguments(std::vector<std::string>{"quillmarch", "-backend", ""});
        // The shipped catalog stocks the shop.
        ASSERT_TRUE(test::InstallShippedConfig());
        // Start-up comes after the settings folder, the arguments and the configuration are in
        // place, so that what starts here finds the test's values and not the user's own.
        eng::Application::StartUp();
    }
    void TearDown() override {
        // The application stops while the settings folder still points at the temporary one, so
        // anything saved on the way out lands there.
        eng::Application::ShutDown();
        eng::SetProcessArguments(std::vector<std::string>{"quillmarch"});
        ::unsetenv("XDG_CONFIG_HOME");
        RenderTest::TearDown();
    }

    // An account service that has given up on its server, holding a profile of the test's making.
    void SignedIn() {
        eng::GameObject::Create("Accounts").AddComponent<AccountService>();
        // The service gets its start and these frames before the profile goes in, so that the
        // profile is set on a service that has already settled.
        Frames(3);
        ProfileDto profile;
        profile.accountId = "4f1c2a9e77d04b1b";
        profile.displayName = "Crimson Badger 77";
        // Five short of the mace's price of 60, and the mace is not among the owned items below;
        // the shop test relies on both.
        profile.coins = 55;
        profile.owned = {"sword", "shield", "axe"};
        profile.primary = "sword";
        profile.secondary = "shield";
        profile.kills = 12;
        profile.deaths = 9;
        AccountService::Instance()->SetProfile(profile);
    }

    eng::GameObject& Hook() {
        eng::GameObject& hook = eng::GameObject::Create("Hook");
        // The hooks face the player; the board turns its faces to a camera on -z.
        hook.GetTransform().SetRotation(eng::Euler(0.0f, 180.0f, 0.0f));
        return hook;
    }

    eng::Camera& Eyes() {
        eng::GameObject& object = eng::GameObject::Create("Eyes");
        object.GetTransform().SetPosition({0.0f, 0.0f, -0.78f});
        eng::Camera& camera = object.AddComponent<eng::Camera>();
        camera.SetTarget(eng::RenderTarget::Create(k_Width, k_Height));
        camera.SetClear(eng::ClearMode::SolidColor);
        camera.SetBackgroundColor(eng::Color{0.16f, 0.15f, 0.14f, 1.0f});
        camera.SetClipPlanes(0.05f, 50.0f);
        // The camera stays disabled because its pictures come from the explicit Draw in Picture,
        // not from the frames the tests step.
        camera.SetEnabled(false);
        return camera;
    }

    static void Frames(int count) {
        // The step is fixed, so Frames(2) advances the game by 0.5 s whatever the speed of the
        // machine.
        for (int i = 0; i < count; ++i) eng::Application::StepFrame(0.25f);
    }

    static Box BoxOf(const eng::Bounds& b) { return {b.Min().x, b.Max().x, b.Min().y, b.Max().y}; }

    // What a person would see wrong on the board as it stands: a text off the board, two texts
    // running together, a text under a button it is not the caption of.
    static void CheckLayout(eng::GameObject& board, const std::string& name) {
        // The edges are centred on zero because Hook leaves its object at the origin; a board hung
        // elsewhere would fail. Texts may stand out by 0.02 m.
        const Box edge{-BoardLayout::k_Width * 0.5f - 0.02f, BoardLayout::k_Width * 0.5f + 0.02f,
                       -BoardLayout::k_Height * 0.5f - 0.02f, BoardLayout::k_Height * 0.5f + 0.02f};
        struct Shown {
            std::string text;
            Box box;
            const TouchButton* owner;
        };
        std::vector<Shown> texts;
        for (eng::TextRenderer* drawn : board.GetComponentsInChildren<eng::TextRenderer>()) {
            // Hidden pages are left out, or their texts would be measured against those of the
            // page that is showing.
            if (drawn->Text().empty() || !drawn->Object().ActiveInHierarchy()) continue;
            const eng::Transform* parent = drawn->GetTransform().Parent();
            const eng::Transform* grand = parent ? parent->Parent() : nullptr;
            // A caption is recognised by its depth: the button is the parent of the text's parent.
            // A caption nested at another depth gets no owner and would be reported as running
            // under its own button.
            const TouchButton* owner = grand ? grand->Object().GetComponent<TouchButton>() : nullptr;
            texts.push_back({drawn->Text(), BoxOf(drawn->WorldBounds()), owner});
        }
        // A fatal failure returns from this helper only; the calling test goes on to its next
        // picture.
        ASSERT_FALSE(texts.empty()) << name;
        for (const Shown& t : texts) {
            EXPECT_TRUE(t.box.x0 >= edge.x0 && t.box.x1 <= edge.x1 && t.box.y0 >= edge.y0 && t.box.y1 <= edge.y1)
                << name << ": \"" << t.text << "\" leaves the board at " << t.box.Text();
        }
        for (size_t i = 0; i < texts.size(); ++i) {
            // Starting at i + 1 takes each pair once and never sets a text against itself.
            for (size_t j = i + 1; j < texts.size(); ++j) {
                EXPECT_FALSE(texts[i].box.Overlaps(texts[j].box))
                    << name << ": \"" << texts[i].text << "\" runs into \"" << texts[j].text << "\"";
            }
        }
        for (const TouchButton* button : board.GetComponentsInChildren<TouchButton>()) {
            if (!button->Object().ActiveInHierarchy()) continue;
            const eng::Vec3 at = button->GetTransform().Position();
            const Box face{at.x - button->size.x * 0.5f, at.x + button->size.x * 0.5f, at.y - button->size.y * 0.5f,
                           at.y + button->size.y * 0.5f};
            for (const Shown& t : texts) {
                // Only a button's own caption may lie on it. The caption of a neighbouring button
                // that spills over still counts as a fault in the layout.
                if (t.owner == button) continue;
                EXPECT_FALSE(face.Overlaps(t.box)) << name << ": \"" << t.text << "\" runs under a button";
            }
        }
    }

    void Picture(eng::Camera& camera, eng::GameObject& board, const std::string& name) {
        // Buttons and anchored texts are brought up to date by hand, since some pictures, such as
        // the keyboard's, are taken with no frame stepped after the last change. Doing it before
        // the drawing also makes the boxes checked below match the picture.
        for (TouchButton* button : eng::Scene::FindAll<TouchButton>()) button->Animate(0.0f);
        for (TextAnchor* anchor : eng::Scene::FindAll<TextAnchor>()) anchor->Place();
        const eng::Image picture = Draw(camera);
        eng::test::SavePicture(picture, name);
        // The parchment fills the middle of the view.
        const eng::Color32 middle = picture.At(k_Width / 2, k_Height / 2);
        EXPECT_GT(middle.r, 100) << name;
        CheckLayout(board, name);
    }

    eng::test::TemporaryFolder m_Settings;
};

TEST_F(BoardPictureTest, EveryPageOfTheLobbyBoardIsLaidOutClear) {
    eng::GameObject* board = nullptr;
    eng::Scene::Load([&] { board = &BuildLobbyBoard(Hook()); });
    eng::Camera& camera = Eyes();
    SignedIn();
    UiTabs* tabs = board->GetComponentInChildren<UiTabs>();
    ASSERT_NE(tabs, nullptr);
    const char* pages[] = {"board_profile", "board_shop", "board_rooms", "board_settings"};
    for (int i = 0; i < 4; ++i) {
        // The tab's index also picks the picture's name, so the list above must keep the order of
        // the tabs. Other tests here rely on the same order: 1 is the shop and 3 the settings.
        tabs->Select(i);
        Frames(2);
        Picture(camera, *board, pages[i]);
    }
}

TEST_F(BoardPictureTest, TheFirstRunBoardShowsEachOfItsPagesClear) {
    eng::GameObject* board = nullptr;
    eng::Scene::Load([&] { board = &BuildOnboardingBoard(Hook()); });
    eng::Camera& camera = Eyes();
    Frames(2);
    Picture(camera, *board, "board_welcome");
    // The setup page and the keyboard as a player who went on would see them.
    OnboardingPanel* panel = board->GetComponent<OnboardingPanel>();
    ASSERT_NE(panel, nullptr);
    // The panel is switched off before its pages are changed by hand, so that its own per-frame
    // work does not interfere during the frames stepped below.
    panel->SetEnabled(false);
    panel->welcomePage.Get()->SetActive(false);
    panel->setupPage.Get()->SetActive(true);
    panel->status.Get()->SetText("", UiColors::Ink);
    Frames(2);  // the figure starts once its page shows
    Picture(camera, *board, "board_setup");
    // The layout check takes in whatever is active, so the setup page has to go before the
    // keyboard is measured.
    panel->setupPage.Get()->SetActive(false);
    panel->keyboard.Get()->Open("Anna Lee");
    Picture(camera, *board, "board_keyboard");
}

TEST_F(BoardPictureTest, TheRoomBoardShowsItsMenuAndAFullListOfPlayers) {
    eng::GameObject* board = nullptr;
    eng::Scene::Load([&] { board = &BuildRoomBoard(Hook()); });
    eng::Camera& camera = Eyes();
    SignedIn();
    UiTabs* tabs = board->GetComponentInChildren<UiTabs>();
    ASSERT_NE(tabs, nullptr);
    Frames(2);
    Picture(camera, *board, "board_room_menu");
    tabs->Select(1);
    Frames(2);
    Picture(camera, *board, "board_room_players_empty");
    // Every row filled, as a full room shows them, with the longest names there may be.
    RoomPlayersPanel* players = board->GetComponentInChildren<RoomPlayersPanel>();
    ASSERT_NE(players, nullptr);
    players->SetEnabled(false);
    // CheckLayout skips empty texts, so blanking the notice keeps it from being set against the
    // filled rows.
    players->empty.Get()->SetText("", UiColors::InkSoft);
    for (const RoomPlayersPanel::Row& row : players->rows) {
        row.root.Get()->SetActive(true);
        // W is among the widest letters, so a row that holds this name holds others of the same
        // length. The health figure follows in the same text and takes its share of the width.
        row.name.Get()->SetText("Wwwwwwwwwwwwwwwwwwwwwwww   <size=85%><color=#5C4F42>100 hp</color></size>",
                                UiColors::Ink);
        row.mute.Get()->Object().SetActive(true);
        row.report.Get()->Object().SetActive(true);
        row.mute.Get()->SetLabel("Muted");
        row.report.Get()->SetLabel("Reported");
    }
    Picture(camera, *board, "board_room_players_full");
}

TEST_F(BoardPictureTest, TheGoreAndDebugSwitchesHangOnTheSettingsAndTheRoomMenu) {
    eng::GameObject* lobby = nullptr;
    eng::GameObject* room = nullptr;
    // Both boards hang in the same place, as Hook never moves its object. That does no harm here,
    // because this test takes no picture and checks no layout.
    eng::Scene::Load([&] {
        lobby = &BuildLobbyBoard(Hook());
        room = &BuildRoomBoard(Hook());
    });
    lobby->GetComponentInChildren<UiTabs>()->Select(3);  // the settings
    Frames(2);
    SettingsPanel* settings = lobby->GetComponentInChildren<SettingsPanel>();
    LobbyPanel* menu = room->GetComponentInChildren<LobbyPanel>();
    ASSERT_NE(settings, nullptr);
    ASSERT_NE(menu, nullptr);
    const std::function<bool()> gore = [] { return GoreFX::LocalGoreEnabled; };
    const std::function<bool()> debug = [] { return CombatDebugView::Enabled(); };
    // Ties a button to the state it switches. The state is held as a function and not as a value,
    // so that every check reads it afresh after a press.
    struct Switch {
        const char* name;
        TouchButton* button;
        std::function<bool()> on;
        const char* onCaption;
        const char* offCaption;
    };
    const Switch switches[] = {
        {"settings gore", settings->goreButton.Get(), gore, "On", "Off"},
        {"room gore", menu->goreButton.Get(), gore, "Gore on", "Gore off"},
        {"room debug", menu->debugButton.Get(), debug, "Debug on", "Debug off"},
    };
    // The captions are brought in line with the present state first, since the loop compares them
    // before it presses anything.
    settings->Refresh();
    menu->Refresh();
    for (const Switch& s : switches) {
        SCOPED_TRACE(s.name);
        ASSERT_NE(s.button, nullptr);
        EXPECT_TRUE(s.button->Object().ActiveInHierarchy());
        // Two presses try both directions whatever the starting state, and put the state back: a
        // switch that is on goes from "On" to "Off" and on again.
        for (int press = 0; press < 2; ++press) {
            const bool was = s.on();
            EXPECT_EQ(s.button->label.Get()->Text(), was ? s.onCaption : s.offCaption);
            EXPECT_EQ(s.button->Selected(), was);
            s.button->Press();
            EXPECT_NE(s.on(), was);
            // Both panels are refreshed after each press because they share the gore setting: a
            // press on the settings board must also reach the room menu's caption before that
            // button's turn comes.
            settings->Refresh();
            menu->Refresh();
        }
    }
    // The flag is static and outlives the test, so it is left on for the tests that follow even if
    // a press above did not work.
    GoreFX::LocalGoreEnabled = true;
}

TEST_F(BoardPictureTest, TheShopsRowsFollowTheProfile) {
    eng::GameObject* board = nullptr;
    eng::Scene::Load([&] { board = &BuildLobbyBoard(Hook()); });
    SignedIn();
    board->GetComponentInChildren<UiTabs>()->Select(1);
    Frames(2);
    ShopBoard* shop = board->GetComponentInChildren<ShopBoard>();
    ASSERT_NE(shop, nullptr);
    const auto row = [shop](const std::string& id) -> const ShopBoard::Row& {
        for (const ShopBoard::Row& r : shop->rows) {
            if (r.weaponId == id) return r;
        }
        // An unknown id falls back to the first row, so the reference is valid as long as there is
        // a row at all; a missing weapon then tends to show up as a wrong text or state in the
        // checks below.
        return shop->rows.front();
    };
    const auto color = [](const eng::Ref<WorldText>& text) {
        return text.Get()->GetComponent<eng::TextRenderer>()->GetColor();
    };
    // ActiveSelf asks whether the row itself hides the button, apart from whether the page around
    // it is showing.
    const auto shown = [](const eng::Ref<TouchButton>& button) { return button.Get()->Object().ActiveSelf(); };
    // Owned: no price and no buy; a shield never goes in the first hand.
    EXPECT_EQ(row("shield").price.Get()->Text(), "owned");
    EXPECT_FALSE(shown(row("shield").buy));
    EXPECT_FALSE(shown(row("shield").equipPrimary));
    EXPECT_TRUE(row("shield").equipSecondary.Get()->Selected());
    EXPECT_TRUE(row("sword").equipPrimary.Get()->Selected());
    // The axe is owned but in neither hand, so it can still be offered for the first one.
    EXPECT_TRUE(shown(row("axe").equipPrimary));
    // Not owned: the price in red while the coins fall short, in ink once they suffice.
    EXPECT_EQ(row("mace").price.Get()->Text(), "60 coins");
    // The profile holds 55 coins against a price of 60.
    EXPECT_TRUE(UiColors::Same(color(row("mace").price), UiColors::Rubric));
    EXPECT_TRUE(shown(row("mace").buy));
    // A copy is changed and handed back, so the owned items and the loadout stay as they were.
    // Sixty coins is exactly the price, which tests that an equal sum suffices.
    ProfileDto richer = *AccountService::Instance()->Profile();
    richer.coins = 60;
    AccountService::Instance()->SetProfile(richer);
    // No frame is stepped after the change, so the rows are refreshed by hand before the colour is
    // read.
    shop->Refresh();
    EXPECT_TRUE(UiColors::Same(color(row("mace").price), UiColors::Ink));
    // The service never got through to its server, so the shop stays locked.
    EXPECT_FALSE(row("mace").buy.Get()->Interactable());
    // The line shows the catalog's display names, not the ids "sword" and "shield" that the
    // profile carries.
    EXPECT_EQ(shop->loadout.Get()->Text(), "Carrying   Longsword  ·  Round Shield");
    EXPECT_EQ(ProfileBoard::Short(""), "-");
    // Of the sixteen characters the first eight are kept; an empty id gives a dash, as checked
    // above.
    EXPECT_EQ(ProfileBoard::Short("4f1c2a9e77d04b1b"), "4f1c2a9e");
}

}  // namespace
}  // namespace qm
