// The desktop overlay in a real scene with the real network object, built on a headless interface
// and worked by clicks and typing: the lobby's fields and buttons, hiding on F2, and the room's
// section once a session runs.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/gui/ImmediateGui.h"
#include "engine/render/Keyboard.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "game/debugging/CombatDebugView.h"
#include "game/session/SessionFixture.h"
#include "game/ui/BootSplash.h"
#include "game/ui/DesktopHud.h"
#include "support/RoomPorts.h"

namespace qm::test {
namespace {

constexpr eng::Vec2 k_Screen{1280.0f, 720.0f};
constexpr float k_Frame = 1.0f / 60.0f;

class DesktopHudTest : public SessionTest {
protected:
    void StartLobby() {
        Start({}, GameConfig::CreateDefault().net, [] {
            eng::GameObject& object = eng::Scene::CreateObject("Network");
            NetSessionOwner& manager = object.AddComponent<NetSessionOwner>();
            ShardStatusServer& status = object.AddComponent<ShardStatusServer>();
            ShardMatchmaker& matchmaker = object.AddComponent<ShardMatchmaker>();
            object.AddComponent<GameNetwork>().SetParts(&manager, &matchmaker, &status);
            eng::Scene::CreateObject("DesktopHud").AddComponent<DesktopHud>();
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

}  // namespace
}  // namespace qm::test
