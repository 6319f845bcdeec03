// Boards summoned by the menu button of the real rig, the in-room menu's switches and volume, and
// the header line of a board.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "UiFingerFixture.h"
#include "content/ui/UiKit.h"
#include "engine/render/Camera.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/Scene.h"
#include "game/accounts/AccountService.h"
#include "game/debugging/CombatDebugView.h"
#include "game/gore/GoreFX.h"
#include "game/session/GameNetwork.h"
#include "game/ui/LobbyPanel.h"
#include "game/ui/MenuHeader.h"
#include "game/ui/MenuSummon.h"
#include "game/ui/UiColors.h"
#include "game/ui/UiSlider.h"
#include "game/ui/WorldText.h"
#include "game/voice/VoiceSettings.h"
#include "support/AccountServiceProcess.h"

namespace qm {
namespace {

// Runs menu boards in a scene with the real rig, fed by the simulated headset and controls of the
// base fixture. The summoning tests press the menu button, step frames and compare a board's
// position with the head camera or with its starting place. The panel tests wire a few widgets to
// a LobbyPanel, poke them with a finger and check first the static setting behind them, then the
// label that follows it some frames later. Those settings are shared by the whole process, so a
// test that depends on a starting value has to set it or be able to rely on it.
class MenuTest : public test::UiFingerTest {
protected:
    // The settings folder and the process arguments are put in place before the base set-up, so
    // whatever that set-up starts already sees them.
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", m_Settings.Path().c_str(), 1);
        // No account service to reach: a sign-in goes offline at once.
        eng::SetProcessArguments(std::vector<std::string>{"quillmarch", "-backend", ""});
        UiFingerTest::SetUp();
    }
    // Runs in the reverse order of SetUp: the base tears its objects down while the test's
    // arguments and settings folder still apply.
    void TearDown() override {
        UiFingerTest::TearDown();
        eng::SetProcessArguments(std::vector<std::string>{"quillmarch"});
        ::unsetenv("XDG_CONFIG_HOME");
    }

    // Places the object at its home before MenuSummon is added, so the component finds the right
    // position whenever it first looks. The tests expect a dismissed board to return exactly
    // there.
    MenuSummon& Board(bool lobby, eng::Vec3 home) {
        eng::GameObject& object = eng::GameObject::Create(lobby ? "LobbyBoard" : "RoomBoard");
        object.GetTransform().SetPosition(home);
        MenuSummon& summon = object.AddComponent<MenuSummon>();
        summon.lobbyBoard = lobby;
        return summon;
    }
    // One full press: a frame with the button held and a frame with it released. The release frame
    // makes the next call count as a new press, which the toggle test needs to send the board home
    // again.
    void PressMenu() {
        Device().Press(eng::InputControl::Menu);
        Step();
        Device().Release(eng::InputControl::Menu);
        Step();
    }
    eng::Vec3 Head() { return Rig().headCamera.Get()->GetTransform().Position(); }

    // Built with the fixture, so its path exists before SetUp reads it, and destroyed only after
    // TearDown.
    eng::test::TemporaryFolder m_Settings;
};

TEST_F(MenuTest, TheMenuButtonBringsOnlyTheBoardsOfWhereThePlayerIs) {
    const eng::Vec3 lobbyHome{5.0f, 1.0f, 5.0f}, roomHome{-5.0f, 1.0f, 5.0f};
    MenuSummon& lobby = Board(true, lobbyHome);
    MenuSummon& room = Board(false, roomHome);
    Step();
    PressMenu();  // no room joined: the lobby's board comes
    ASSERT_TRUE(lobby.Summoned());
    EXPECT_FALSE(room.Summoned());
    // Compared exactly, without a tolerance: the board that does not belong here must not have
    // moved at all.
    EXPECT_EQ(room.GetTransform().Position(), roomHome);
    const eng::Vec3 at = lobby.GetTransform().Position();
    const eng::Vec3 head = Head();
    EXPECT_NEAR(at.x - head.x, 0.0f, 1e-4f);
    EXPECT_NEAR(at.z - head.z, lobby.distance, 1e-4f);
    EXPECT_NEAR(head.y - at.y, lobby.belowEyes, 1e-4f);
    // The board's forward axis runs the same way as the player's gaze, so the side to be read is
    // the one against that axis.
    EXPECT_NEAR(eng::Dot(lobby.GetTransform().Forward(), eng::k_Forward), 1.0f, 1e-4f);  // faces the player
    PressMenu();
    EXPECT_FALSE(lobby.Summoned());
    EXPECT_EQ(lobby.GetTransform().Position(), lobbyHome);
}

// With the head pitched down by 90 degrees the gaze has no horizontal part to place the board by.
// The top of the head then points level, so the test takes the head's up vector as the direction
// that counts as in front.
TEST_F(MenuTest, ABoardSummonedLookingStraightDownStillLandsInFront) {
    MenuSummon& lobby = Board(true, {5.0f, 1.0f, 5.0f});
    Device().SetPose(eng::TrackedNode::Head, {0.0f, 1.7f, 0.0f}, eng::AngleAxis(90.0f, eng::k_Right));
    Step();
    const eng::Vec3 up = Rig().headCamera.Get()->GetTransform().Up();
    ASSERT_LT(std::abs(up.y), 0.01f);
    PressMenu();
    ASSERT_TRUE(lobby.Summoned());
    const eng::Vec3 offset = lobby.GetTransform().Position() - Head();
    const eng::Vec3 along = eng::Normalized(eng::Vec3(up.x, 0.0f, up.z));
    EXPECT_NEAR(eng::Dot(eng::Vec3(offset.x, 0.0f, offset.z), along), lobby.distance, 1e-3f);
}

TEST_F(MenuTest, WalkingAwayFromASummonedBoardSendsItHome) {
    const eng::Vec3 home{5.0f, 1.0f, 5.0f};
    MenuSummon& lobby = Board(true, home);
    Step();
    PressMenu();
    ASSERT_TRUE(lobby.Summoned());
    struct Case {
        float distance;
        bool stays;
    };
    // The limit is bracketed between 2.4 and 2.6. The staying case has to run first, because the
    // second one sends the board home and ends the summons.
    for (const Case c : {Case{2.4f, true}, Case{2.6f, false}}) {
        SCOPED_TRACE(c.distance);
        // Move the board so that it stands `distance` from the eyes.
        lobby.GetTransform().SetPosition(Head() + eng::Vec3(0.0f, 0.0f, c.distance));
        Step();
        EXPECT_EQ(lobby.Summoned(), c.stays);
    }
    EXPECT_EQ(lobby.GetTransform().Position(), home);
}

// 0.125 is exactly 12.5 percent and reads 12%, where rounding halves up would give 13%. 0.005 is
// about half a percent and reads as Off, not as a number.
TEST_F(MenuTest, TheVoiceVolumeReadsAsAPercentage) {
    struct Case {
        float volume;
        const char* text;
    };
    for (const Case c :
         {Case{0.005f, "Off"}, Case{0.125f, "12%"}, Case{0.135f, "14%"}, Case{1.0f, "100%"}, Case{2.0f, "200%"}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LobbyPanel::VolumeText(c.volume), c.text);
    }
}

TEST_F(MenuTest, TheInRoomMenuSwitchesTheMicrophoneAndStoresTheVolume) {
    eng::GameObject& board = eng::GameObject::Create("Menu");
    board.GetTransform().SetPosition(k_Board);
    LobbyPanel* panel = nullptr;
    {
        const eng::Scene::Batch batch;
        panel = &board.AddComponent<LobbyPanel>();
        panel->status = &MakeLabel(board, "", {0.0f, 0.15f, 0.0f}, 0.03f, UiColors::Ink);
        panel->micButton = &MakeButton(board, "", eng::Vec3(0.0f), ButtonLook::Tag);
        panel->leaveButton = &MakeButton(board, "", {0.0f, -0.3f, 0.0f}, ButtonLook::Caution);
        panel->voiceVolume = &MakeSlider(board, {0.0f, -0.15f, 0.0f}, 0.42f, 0.5f);
    }
    // Both settings are given known values before the first frame, so the texts checked below do
    // not depend on what an earlier test left behind.
    VoiceSettings::SetVolume(1.0f);
    VoiceSettings::SetMicEnabled(true);
    Step();
    UiSlider& volume = *panel->voiceVolume.Get();
    EXPECT_FLOAT_EQ(volume.max, 2.0f);
    EXPECT_EQ(volume.valueText.Get()->Text(), "100%");
    TouchButton& mic = *panel->micButton.Get();
    EXPECT_EQ(mic.label.Get()->Text(), "Mic on");
    EXPECT_TRUE(mic.Selected());
    EXPECT_FALSE(panel->leaveButton.Get()->Interactable());  // not in a room
    Poke(k_Board);
    Withdraw();
    // The setting is checked straight after the poke, but the label only 30 frames later, which
    // leaves the panel time to refresh its text.
    EXPECT_FALSE(VoiceSettings::MicEnabled());
    Step(30);
    EXPECT_EQ(mic.label.Get()->Text(), "Mic off");
    EXPECT_FALSE(mic.Selected());
    // Dragged to three quarters of the track: 1.5 of the 0..2 range, kept in the settings.
    Tip(Hand::Right, k_Board + eng::Vec3(0.105f, -0.15f, 0.0f));
    Step();
    // The track is 0.42 wide and centred on the board, so it runs from -0.21 to 0.21. A tip at
    // 0.105 lies (0.105 + 0.21) / 0.42 = 0.75 along it, and 0.75 of a maximum of 2 is 1.5.
    EXPECT_NEAR(VoiceSettings::Volume(), 1.5f, 0.01f);
    EXPECT_EQ(volume.valueText.Get()->Text(), "150%");
}

TEST_F(MenuTest, TheInRoomMenuSwitchesGoreForThisPlayer) {
    eng::GameObject& board = eng::GameObject::Create("Menu");
    board.GetTransform().SetPosition(k_Board);
    LobbyPanel* panel = nullptr;
    {
        const eng::Scene::Batch batch;
        panel = &board.AddComponent<LobbyPanel>();
        // No other field of the panel is assigned here, so the panel also has to run with just
        // this one widget.
        panel->goreButton = &MakeButton(board, "", eng::Vec3(0.0f), ButtonLook::Tag);
    }
    GoreFX::LocalGoreEnabled = true;
    Step();
    TouchButton& gore = *panel->goreButton.Get();
    EXPECT_EQ(gore.label.Get()->Text(), "Gore on");
    EXPECT_TRUE(gore.Selected());
    Poke(k_Board);
    Withdraw();
    EXPECT_FALSE(GoreFX::LocalGoreEnabled);
    Step(30);
    EXPECT_EQ(gore.label.Get()->Text(), "Gore off");
    EXPECT_FALSE(gore.Selected());
    // The flag is static and outlives the test, so it is switched back on for whichever test runs
    // next.
    GoreFX::LocalGoreEnabled = true;
}

TEST_F(MenuTest, TheInRoomMenusDebugButtonSwitchesTheCombatDebugView) {
    eng::GameObject& board = eng::GameObject::Create("Menu");
    board.GetTransform().SetPosition(k_Board);
    LobbyPanel* panel = nullptr;
    {
        const eng::Scene::Batch batch;
        panel = &board.AddComponent<LobbyPanel>();
        panel->debugButton = &MakeButton(board, "", eng::Vec3(0.0f), ButtonLook::Tag);
    }
    Step();
    TouchButton& debug = *panel->debugButton.Get();
    // Nothing here sets the starting state, so the test relies on the debug view being off when it
    // begins.
    EXPECT_EQ(debug.label.Get()->Text(), "Debug off");
    EXPECT_FALSE(debug.Selected());
    Poke(k_Board);
    Withdraw();
    EXPECT_TRUE(CombatDebugView::Enabled());
    Step(30);
    EXPECT_EQ(debug.label.Get()->Text(), "Debug on");
    EXPECT_TRUE(debug.Selected());
}

TEST_F(MenuTest, TheHeaderShowsTheSignInStateOrTheProfile) {
    eng::GameObject& board = eng::GameObject::Create("Header");
    MenuHeader& header = board.AddComponent<MenuHeader>();
    WorldText& line = MakeLabel(board, "", eng::Vec3(0.0f), 0.03f, UiColors::Ink);
    header.text = &line;
    // Reads the colour afresh at each call, so every check sees the current one.
    const auto colour = [&line] { return line.GetComponent<eng::TextRenderer>()->GetColor(); };
    Step();
    EXPECT_EQ(line.Text(), "signing in…");  // no account service at all
    EXPECT_EQ(colour(), UiColors::InkSoft);
    AccountService& accounts = eng::GameObject::Create("Accounts").AddComponent<AccountService>();
    Step(30);
    // The state is asserted before the text, so a failure shows whether the service or the header
    // went wrong.
    ASSERT_EQ(accounts.Current(), AccountService::State::Offline);
    EXPECT_EQ(line.Text(), "offline");
    EXPECT_EQ(colour(), UiColors::Rubric);
    ProfileDto profile;
    profile.displayName = "Tarrin";
    profile.coins = 140;
    // Once a profile is there, its name and coins take the place of the offline text, and the
    // colour goes back to plain ink.
    accounts.SetProfile(profile);
    Step(30);
    EXPECT_EQ(line.Text(), "Tarrin  ·  140 coins");
    EXPECT_EQ(colour(), UiColors::Ink);
}

}  // namespace
}  // namespace qm
