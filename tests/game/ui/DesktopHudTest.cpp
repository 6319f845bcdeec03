// The desktop overlay in a real scene with the real network object, built on a headless interface
// and worked by clicks and typing: the lobby's fields and buttons, hiding on F2, the room's section
// once a session runs, and a new account made with what the first-run board holds.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/gui/ImmediateGui.h"
#include "engine/render/Keyboard.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/accounts/AccountService.h"
#include "game/debugging/CombatDebugView.h"
#include "game/session/SessionFixture.h"
#include "game/ui/BootSplash.h"
#include "game/ui/DesktopHud.h"
#include "game/ui/DesktopHudText.h"
#include "game/ui/OnboardingPanel.h"
#include "game/ui/TouchButton.h"
#include "support/AccountServiceProcess.h"
#include "support/RoomPorts.h"

namespace qm::test {
namespace {

constexpr eng::Vec2 k_Screen{1280.0f, 720.0f};
constexpr float k_Frame = 1.0f / 60.0f;

constexpr double k_ServiceTimeout = 30;  // s; the account service starts slowly on a busy machine

class DesktopHudTest : public SessionTest {
protected:
    // `more` adds to the scene after the network and the overlay.
    void StartLobby(std::vector<std::string> arguments = {}, const std::function<void()>& more = {}) {
        Start(std::move(arguments), GameConfig::CreateDefault().net, [more] {
            eng::GameObject& object = eng::Scene::CreateObject("Network");
            NetSessionOwner& manager = object.AddComponent<NetSessionOwner>();
            ShardStatusServer& status = object.AddComponent<ShardStatusServer>();
            ShardMatchmaker& matchmaker = object.AddComponent<ShardMatchmaker>();
            object.AddComponent<GameNetwork>().SetParts(&manager, &matchmaker, &status);
            eng::Scene::CreateObject("DesktopHud").AddComponent<DesktopHud>();
            if (more) more();
        });
        Step();
    }

    // One frame of the scene, then one pass of the interface.
    void Frame() {
        Step();
        m_Gui.Pass(k_Screen, k_Frame);
    }

    void Click(const std::string& caption) {
        const eng::GuiItem* item = m_Gui.Find(caption);
        ASSERT_NE(item, nullptr) << caption;
        m_Gui.MoveMouse(item->Centre());
        Frame();
        m_Gui.SetMouseDown(true);
        Frame();
        m_Gui.SetMouseDown(false);
        Frame();
    }

    void PressF2() {
        eng::KeySet keys;
        keys.set(static_cast<size_t>(eng::Key::F2));
        eng::Keyboard::Update(keys);
        Frame();
        eng::Keyboard::Update({});
        Frame();
    }

    bool Shows(const std::string& text) const { return m_Gui.Find(text) != nullptr; }
    bool ShowsLineStarting(const std::string& start) const {
        const auto& items = m_Gui.LastPass();
        return std::any_of(items.begin(), items.end(),
                           [&start](const eng::GuiItem& item) { return item.text.rfind(start, 0) == 0; });
    }

    eng::ImmediateGui m_Gui{nullptr};
};

TEST_F(DesktopHudTest, TheLobbyTakesAnEditedAddressOnlyWhenRefreshIsPressedAndF2HidesAndShowsIt) {
    StartLobby();
    Frame();
    ASSERT_TRUE(Shows("Quillmarch  (F2 hide)"));
    EXPECT_TRUE(Shows("Quick join"));
    EXPECT_FALSE(Shows("Leave room"));
    const std::string stored = Network().ServerAddress();
    ASSERT_TRUE(Shows(stored));

    // A click past the end of the text puts the cursor at its end.
    Click(stored);
    m_Gui.TypeText(":7790");
    Frame();
    ASSERT_TRUE(Shows(stored + ":7790"));
    EXPECT_EQ(Network().ServerAddress(), stored) << "an edit is stored only by a button";
    Click("Refresh rooms");
    EXPECT_EQ(Network().ServerAddress(), stored + ":7790");

    PressF2();
    EXPECT_TRUE(m_Gui.LastPass().empty());
    PressF2();
    EXPECT_TRUE(Shows("Quick join"));
}

TEST_F(DesktopHudTest, NothingIsDrawnWhileTheStartSplashShows) {
    StartLobby();
    eng::GameObject& splashObject = eng::Scene::CreateObject("Splash");
    BootSplash& splash = splashObject.AddComponent<BootSplash>();
    Frame();
    ASSERT_TRUE(BootSplash::Showing());
    EXPECT_TRUE(m_Gui.LastPass().empty());
    splash.SetEnabled(false);
    Frame();
    ASSERT_FALSE(BootSplash::Showing());
    EXPECT_TRUE(Shows("Quick join"));
}

TEST_F(DesktopHudTest, InARoomTheFieldsGiveWayToTheRoomsButtonsAndTheRoundTrip) {
    StartLobby();
    const std::optional<uint16_t> port = eng::test::FreeRoomPorts(1, GameConfig::CreateDefault().net.statusPortOffset);
    ASSERT_TRUE(port.has_value());
    // Nobody answers there, but a client that has started counts as in the room.
    ASSERT_TRUE(Network().StartClient("127.0.0.1", *port));
    Frame();
    EXPECT_TRUE(Shows("Leave room"));
    EXPECT_FALSE(Shows("Quick join"));
    EXPECT_FALSE(Shows("Refresh rooms"));
    EXPECT_TRUE(ShowsLineStarting("RTT "));
    EXPECT_FALSE(Shows("Kill me (K)")) << "no local player";

    // The debug button switches the combat debug view and names its state and its key.
    ASSERT_FALSE(CombatDebugView::Enabled());
    Click("Debug: OFF (F1)");
    EXPECT_TRUE(CombatDebugView::Enabled());
    Frame();
    EXPECT_TRUE(Shows("Debug: ON (F1)"));
    EXPECT_FALSE(Shows("Debug: OFF (F1)"));
    Click("Debug: ON (F1)");
    EXPECT_FALSE(CombatDebugView::Enabled());

    Click("Leave room");
    ASSERT_TRUE(PumpUntil([] { return !Session().IsRunning(); }));
    Frame();
    EXPECT_TRUE(Shows("Quick join"));
}

TEST_F(DesktopHudTest, ANewAccountTakesTheNameAndTurningSetOnTheFirstRunBoard) {
    eng::test::TemporaryFolder data;
    eng::test::AccountServiceProcess service(QM_ACCOUNTS_PROGRAM, data.Path(), "");
    ASSERT_TRUE(service.Start(k_ServiceTimeout));
    OnboardingPanel* board = nullptr;
    StartLobby({"-backend", service.BaseUrl(), "-backendPin", service.Pin()}, [&board] {
        eng::Scene::CreateObject("Accounts").AddComponent<AccountService>();
        eng::GameObject& object = eng::Scene::CreateObject("Onboarding");
        board = &object.AddComponent<OnboardingPanel>();
        board->turnButton = &eng::Scene::CreateObject("Turn", &object.GetTransform()).AddComponent<TouchButton>();
    });
    AccountService& accounts = *AccountService::Instance();
    ASSERT_TRUE(
        PumpUntil([&] { return accounts.Current() == AccountService::State::NeedsOnboarding; }, k_ServiceTimeout))
        << accounts.Message();
    // The player picks a turn other than the first on the board, which is then put away.
    board->turnButton.Get()->Press();
    const std::string name = board->FighterName();
    const std::string turn = board->TurnStyle();
    ASSERT_NE(turn, DesktopHudText::k_FallbackTurnStyle);
    board->Object().SetActive(false);
    Frame();
    const std::string caption = DesktopHudText::CreateCaption(name);
    ASSERT_TRUE(Shows(caption));
    Click(caption);
    ASSERT_TRUE(PumpUntil([&] { return accounts.Current() == AccountService::State::Ready; }, k_ServiceTimeout))
        << accounts.Message();
    ASSERT_TRUE(accounts.Profile().has_value());
    EXPECT_EQ(accounts.Profile()->displayName, name);
    EXPECT_EQ(accounts.Profile()->turnStyle, turn);
}

}  // namespace
}  // namespace qm::test
