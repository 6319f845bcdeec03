// A new player in the real first scene, worked only by the scripted headset's fingertips and menu
// button, against the real account service and a real room with another fighter in it: past the
// splash, a typed name, a turn and a body, the account made, a weapon refused for want of coins,
// a room joined, its other fighter muted and reported, the room left and the list looked up again,
// and the settings still there when the program starts again.

#include <gtest/gtest.h>

#include <signal.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "content/FirstScene.h"
#include "engine/interaction/Locomotion.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/Time.h"
#include "engine/tracking/ScriptedDevice.h"
#include "engine/tracking/TrackingSystem.h"
#include "game/accounts/AccountService.h"
#include "game/core/startup/AppBootstrap.h"
#include "game/player/LobbyRoom.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/NetworkPlayer.h"
#include "game/session/SessionFixture.h"
#include "game/ui/BootSplash.h"
#include "game/ui/MenuSummon.h"
#include "game/ui/RoomPlayersPanel.h"
#include "game/ui/SettingsPanel.h"
#include "game/ui/TouchButton.h"
#include "game/ui/UiColors.h"
#include "game/ui/UiPoke.h"
#include "game/ui/WorldText.h"
#include "game/voice/VoiceSettings.h"
#include "support/AccountServiceProcess.h"
#include "support/ChildProcess.h"
#include "support/KeyedRoom.h"
#include "support/RoomPorts.h"
#include "support/ShippedConfig.h"

namespace qm::test {
namespace {

constexpr double k_StartTimeout = 30;  // s; a sanitizer build starts slowly on a busy machine
constexpr double k_WaitTimeout = 40;   // s for anything the boards wait on
constexpr const char* k_ServerKey = "board-room-key-0123456789abcdef01";
constexpr float k_Approach = 0.07f;     // m in front of a button the fingertip comes from
constexpr double k_SameKeyPause = 0.5;  // s between two presses of one button, past its repeat delay

class FingertipLobbyTest : public SessionTest {
protected:
    void Launch(const std::vector<std::string>& backend) {
        Start(backend, GameConfig::CreateDefault().net, [this] {
            ASSERT_TRUE(InstallShippedConfig());
            auto device = std::make_unique<eng::ScriptedDevice>();
            m_Device = device.get();
            eng::TrackingSystem::Install(std::move(device));
            m_Device->SetPose(eng::TrackedNode::Head, {0.0f, 1.7f, 0.0f}, eng::Quat::Identity());
            AppBootstrap::Init();
            BuildFirstScene();
        });
        Away();
    }

    static LocalPlayerRig& Rig() { return *LocalPlayerRig::Instance(); }

    // The right fingertip on a world point, the left hand held low and out of the way.
    void TipAt(eng::Vec3 world) {
        const eng::Transform& origin = Rig().GetTransform();
        const eng::Vec3 grip = world - origin.Rotation() * UiPoke::k_TipOffset;
        m_Device->SetPose(eng::TrackedNode::RightHand, origin.InverseTransformPoint(grip), eng::Quat::Identity());
        m_Device->SetPose(eng::TrackedNode::LeftHand, {-0.3f, 0.7f, -0.1f}, eng::Quat::Identity());
    }
    void Away() {
        m_Device->SetPose(eng::TrackedNode::RightHand, {0.3f, 0.7f, -0.1f}, eng::Quat::Identity());
        m_Device->SetPose(eng::TrackedNode::LeftHand, {-0.3f, 0.7f, -0.1f}, eng::Quat::Identity());
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Step();
    }
    void Wait(double seconds) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        PumpUntil([until] { return std::chrono::steady_clock::now() >= until; }, seconds + 1.0);
    }

    void PressMenu() {
        m_Device->Press(eng::InputControl::Menu);
        Frames(2);
        m_Device->Release(eng::InputControl::Menu);
        Frames(2);
    }

    static eng::GameObject* BoardNamed(const std::string& name) {
        for (MenuSummon* summon : eng::Scene::FindAll<MenuSummon>(true)) {
            if (summon->Object().Name() == name) return &summon->Object();
        }
        return nullptr;
    }
    // Brings the board in front of the player, as the menu button does.
    void Summon(const std::string& name) {
        eng::GameObject* board = BoardNamed(name);
        ASSERT_NE(board, nullptr) << name;
        ASSERT_TRUE(PumpUntil([board] { return board->ActiveInHierarchy(); }, k_WaitTimeout)) << name;
        MenuSummon* summon = board->GetComponent<MenuSummon>();
        if (!summon->Summoned()) PressMenu();
        ASSERT_TRUE(summon->Summoned()) << name;
    }

    // The shown button of the board with this caption.
    static TouchButton* ButtonOn(const std::string& board, const std::string& caption) {
        eng::GameObject* root = BoardNamed(board);
        if (!root) return nullptr;
        for (TouchButton* button : root->GetComponentsInChildren<TouchButton>()) {
            const WorldText* label = button->label.Get();
            if (label && label->Text() == caption) return button;
        }
        return nullptr;
    }
    // A shown text of the board that begins with `start`.
    static WorldText* TextOn(const std::string& board, const std::string& start) {
        eng::GameObject* root = BoardNamed(board);
        if (!root) return nullptr;
        for (WorldText* text : root->GetComponentsInChildren<WorldText>()) {
            if (text->Text().rfind(start, 0) == 0) return text;
        }
        return nullptr;
    }

    // Pushes the fingertip into the button through its face and takes it away again.
    void Poke(TouchButton* button) {
        ASSERT_NE(button, nullptr);
        if (button == m_LastPoked) Wait(k_SameKeyPause);
        m_LastPoked = button;
        const eng::Transform& at = button->GetTransform();
        const eng::Vec3 centre = at.Position();
        TipAt(centre - at.Forward() * k_Approach);
        Frames(2);
        TipAt(centre);
        Frames(3);
        Away();
        Frames(2);
    }
    void PokeCaption(const std::string& board, const std::string& caption) {
        TouchButton* button = nullptr;
        ASSERT_TRUE(PumpUntil(
            [&] {
                button = ButtonOn(board, caption);
                return button && button->Interactable();
            },
            k_WaitTimeout))
            << board << ": no live button \"" << caption << "\"";
        Poke(button);
    }
    // The same key pressed for each sign of `text`, space by the space bar.
    void TypeOnKeyboard(const std::string& board, const std::string& text) {
        for (char c : text) {
            if (c == ' ') {
                PokeCaption(board, "Space");
            } else {
                // A letter key's caption is upper case at a word start.
                TouchButton* key = ButtonOn(board, std::string(1, c));
                if (!key) key = ButtonOn(board, std::string(1, static_cast<char>(c - 'a' + 'A')));
                Poke(key);
            }
        }
    }

    float SnapTurn() {
        for (const auto& ref : Rig().locomotion) {
            if (auto* snap = dynamic_cast<eng::SnapTurn*>(ref.Get())) return snap->TurnAmount();
        }
        return -1.0f;
    }

    eng::test::TemporaryFolder m_Data;
    eng::ScriptedDevice* m_Device = nullptr;
    TouchButton* m_LastPoked = nullptr;
};

TEST_F(FingertipLobbyTest, ANewPlayerSetsUpJoinsReportsLeavesAndKeepsTheSettings) {
    eng::test::AccountServiceProcess service(QM_ACCOUNTS_PROGRAM, m_Data.Path(), k_ServerKey);
    ASSERT_TRUE(service.Start(k_StartTimeout));
    const std::vector<std::string> backend = {"-backend", service.BaseUrl(), "-backendPin", service.Pin()};

    const std::optional<uint16_t> port = eng::test::FreeRoomPorts(1, GameConfig::CreateDefault().net.statusPortOffset);
    ASSERT_TRUE(port.has_value());
    const std::string address = "127.0.0.1:" + std::to_string(*port);
    const std::unique_ptr<eng::test::ChildProcess> room = eng::test::StartKeyedRoom(*port, backend, k_ServerKey);
    ASSERT_TRUE(room->WaitForLine("listening on UDP", k_StartTimeout));
    // Another fighter, already in the room: a scripted player of its own account.
    std::vector<std::string> otherArguments = {"-headless", "-smoketest", "victim",     "-smoketimeout", "300",
                                               "-profile",  "other",      "-matchmake", address};
    otherArguments.insert(otherArguments.end(), backend.begin(), backend.end());
    eng::test::ChildProcess other(QM_PROGRAM, otherArguments);

    Launch(backend);
    m_EachFrame = [&room, &other] {
        room->WaitForLine("\x01", 0.0);
        other.WaitForLine("\x01", 0.0);
    };
    Network().SetServerAddress(address);
    AccountService& accounts = *AccountService::Instance();

    // The splash gives way once the new device is signed in.
    ASSERT_TRUE(PumpUntil([] { return !BootSplash::Showing(); }, k_WaitTimeout));
    ASSERT_TRUE(PumpUntil([&] { return accounts.Current() == AccountService::State::NeedsOnboarding; }, k_WaitTimeout));

    // First run: set up the fighter on the first-run board.
    const std::string first = "OnboardingBoard";
    Summon(first);
    PokeCaption(first, "Set up fighter");
    PokeCaption(first, "Type my own");
    TypeOnKeyboard(first, "anna lee");
    ASSERT_NE(TextOn(first, "Anna Lee"), nullptr);
    PokeCaption(first, "Done");
    ASSERT_TRUE(PumpUntil([&] { return TextOn(first, "Anna Lee") && ButtonOn(first, "Create account"); }, 5));
    const float turnBefore = SnapTurn();
    PokeCaption(first, "Change");  // the first "Change" is the turn's
    EXPECT_FLOAT_EQ(SnapTurn(), 30.0f) << "was " << turnBefore;
    ASSERT_TRUE(PumpUntil([&] { return TextOn(first, "Snap turn, 30°") != nullptr; }, 5));
    TouchButton* body = nullptr;
    for (TouchButton* button : BoardNamed(first)->GetComponentsInChildren<TouchButton>()) {
        if (button->label.Get() && button->label.Get()->Text() == "Change") body = button;  // the last is the body's
    }
    Poke(body);
    ASSERT_TRUE(PumpUntil([&] { return TextOn(first, "Female") != nullptr; }, 5));
    PokeCaption(first, "Create account");
    ASSERT_TRUE(PumpUntil([&] { return accounts.Current() == AccountService::State::Ready; }, k_WaitTimeout))
        << accounts.Message();
    ASSERT_TRUE(accounts.Profile().has_value());
    EXPECT_EQ(accounts.Profile()->displayName, "Anna Lee");
    EXPECT_EQ(accounts.Profile()->turnStyle, "snap30");
    EXPECT_EQ(accounts.Profile()->body, "female");

    // The lobby's board: the axe costs more than a new fighter has.
    const std::string lobby = "LobbyBoard";
    Summon(lobby);
    PokeCaption(lobby, "Shop");
    ASSERT_TRUE(PumpUntil([&] { return TextOn(lobby, "40 coins") != nullptr; }, 5));
    WorldText* axePrice = TextOn(lobby, "40 coins");
    EXPECT_TRUE(UiColors::Same(axePrice->GetComponent<eng::TextRenderer>()->GetColor(), UiColors::Rubric));
    TouchButton* buy = nullptr;
    for (TouchButton* button : BoardNamed(lobby)->GetComponentsInChildren<TouchButton>()) {
        const eng::Vec3 at = button->GetTransform().Position();
        if (button->label.Get()->Text() == "Buy" && std::abs(at.y - axePrice->GetTransform().Position().y) < 0.01f)
            buy = button;
    }
    ASSERT_NE(buy, nullptr);
    EXPECT_FALSE(buy->Interactable());
    Poke(buy);
    Wait(1.0);
    EXPECT_FALSE(accounts.Owns("axe"));
    EXPECT_EQ(accounts.Profile()->coins, 0);

    // The settings board: a wider turn and the microphone off, to be found again later.
    PokeCaption(lobby, "Settings");
    PokeCaption(lobby, "Change");  // 45 (nothing stored) steps to 60
    ASSERT_TRUE(PumpUntil([&] { return TextOn(lobby, "Snap turn, 60°") != nullptr; }, 5));
    EXPECT_FLOAT_EQ(SnapTurn(), 60.0f);
    PokeCaption(lobby, "On");
    EXPECT_FALSE(VoiceSettings::MicEnabled());

    // The rooms: the other fighter's room answers and is joined.
    PokeCaption(lobby, "Rooms");
    ASSERT_TRUE(PumpUntil([&] { return TextOn(lobby, "1 of ") != nullptr; }, k_WaitTimeout));
    PokeCaption(lobby, "Join");
    ASSERT_TRUE(PumpUntil([] { return Session().IsConnectedClient() && NetworkPlayer::Local(); }, k_WaitTimeout))
        << Network().JoinError();

    // In the room its board lists the other fighter: muted, then reported with a second press.
    const std::string menu = "RoomMenuBoard";
    ASSERT_TRUE(PumpUntil([&] { return !BoardNamed(lobby)->GetComponent<MenuSummon>()->Summoned(); }, 5));
    Summon(menu);
    PokeCaption(menu, "Players");
    RoomPlayersPanel* players = BoardNamed(menu)->GetComponentInChildren<RoomPlayersPanel>();
    ASSERT_NE(players, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return players->Listed().size() == 1; }, k_WaitTimeout));
    const NetworkPlayer* target = nullptr;
    for (const NetworkPlayer* player : NetworkPlayer::All()) {
        if (player->NetId() == players->Listed().front()) target = player;
    }
    ASSERT_NE(target, nullptr);
    const std::string otherName = target->Name();
    ASSERT_FALSE(otherName.empty());
    ASSERT_NE(TextOn(menu, otherName), nullptr);
    PokeCaption(menu, "Mute");
    EXPECT_TRUE(VoiceSettings::IsMuted(otherName));
    ASSERT_TRUE(PumpUntil([&] { return ButtonOn(menu, "Muted") != nullptr; }, 5));
    PokeCaption(menu, "Report");
    ASSERT_TRUE(PumpUntil([&] { return ButtonOn(menu, "Sure?") != nullptr; }, 5));
    EXPECT_FALSE(players->Reported(target->NetId()));
    PokeCaption(menu, "Sure?");
    ASSERT_TRUE(PumpUntil([&] { return ButtonOn(menu, "Reported") != nullptr; }, 5));
    EXPECT_FALSE(ButtonOn(menu, "Reported")->Interactable());
    EXPECT_TRUE(room->WaitForLine("REPORT Anna Lee", k_WaitTimeout));

    // The other fighter quits: their row empties and the board says nobody else is here.
    other.Signal(SIGTERM);
    const uint64_t gone = target->NetId();
    const auto listed = [players, gone] {
        const std::vector<uint64_t>& ids = players->Listed();
        return std::find(ids.begin(), ids.end(), gone) != ids.end();
    };
    ASSERT_TRUE(PumpUntil([&] { return !listed(); }, k_WaitTimeout))
        << "still listed; the other program said last: " << (other.Lines().empty() ? "" : other.Lines().back());
    Frames(3);
    EXPECT_EQ(TextOn(menu, otherName), nullptr);
    if (players->Listed().empty()) {
        EXPECT_FALSE(players->rows.front().root.Get()->ActiveSelf());
        EXPECT_EQ(players->rows.front().name.Get()->Text(), "");
        EXPECT_NE(TextOn(menu, "Nobody else is here yet."), nullptr);
    }

    // Leaving: back in the lobby, whose room list is looked up again by itself.
    PokeCaption(menu, "Menu");
    PokeCaption(menu, "Leave room");
    ASSERT_TRUE(PumpUntil([] { return !Session().IsRunning() && LobbyRoom::InLobby(); }, k_WaitTimeout));
    const float leftAt = static_cast<float>(eng::Time::FrameRealNow());
    Summon(lobby);
    ASSERT_TRUE(PumpUntil([&] { return Matchmaker().LastBrowseTime() > leftAt; }, k_WaitTimeout));
    ASSERT_TRUE(PumpUntil([&] { return TextOn(lobby, "0 of ") != nullptr; }, k_WaitTimeout));

    // The next start keeps the turn and the microphone switch.
    Stop();
    Launch(backend);
    ASSERT_TRUE(
        PumpUntil([] { return AccountService::Instance()->Current() == AccountService::State::Ready; }, k_WaitTimeout));
    Frames(5);
    EXPECT_FLOAT_EQ(SettingsPanel::TurnAngle(), 60.0f);
    EXPECT_FLOAT_EQ(SnapTurn(), 60.0f);
    EXPECT_FALSE(VoiceSettings::MicEnabled());
    EXPECT_EQ(AccountService::Instance()->Profile()->displayName, "Anna Lee");
    Summon(lobby);
    PokeCaption(lobby, "Settings");
    EXPECT_TRUE(PumpUntil([&] { return TextOn(lobby, "Snap turn, 60°") && ButtonOn(lobby, "Off"); }, 5));
}

}  // namespace
}  // namespace qm::test
