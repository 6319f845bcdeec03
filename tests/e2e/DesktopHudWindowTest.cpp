// The desktop overlay in a real window on a virtual X server, worked only by the X pointer and
// keyboard from outside the program: a new player creates an account against the real account
// service, buys a weapon with coins a room awarded, finds a real room and joins it, reads the round
// trip, and hides and shows the overlay with F2. The window's picture has the overlay; a camera's
// picture of the same moment does not.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "content/FirstScene.h"
#include "engine/gui/ImmediateGui.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/tracking/DesktopDevice.h"
#include "engine/tracking/TrackingSystem.h"
#include "game/accounts/AccountRecords.h"
#include "game/accounts/AccountService.h"
#include "game/accounts/BackendClient.h"
#include "game/core/startup/AppBootstrap.h"
#include "game/session/SessionFixture.h"
#include "game/ui/DesktopHud.h"
#include "game/ui/DesktopHudText.h"
#include "game/ui/OnboardingPanel.h"
#include "support/AccountServiceProcess.h"
#include "support/ChildProcess.h"
#include "support/KeyedRoom.h"
#include "support/RoomPorts.h"
#include "support/ScopedEnv.h"
#include "support/ShippedConfig.h"
#include "support/VirtualDisplay.h"

#if defined(__SANITIZE_ADDRESS__)
#define QM_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QM_LEAK_CHECKED 1
#endif
#endif
#if defined(QM_LEAK_CHECKED)
#include <sanitizer/lsan_interface.h>
#endif

namespace qm::test {
namespace {

// The window's libraries keep a little memory to the end of the process: the desktop bus that SDL
// opens for its video, and the X driver of OpenGL, which is unloaded before the leak check runs and
// so cannot be told apart from the game. This one windowed test is checked for memory errors only;
// the overlay's other tests, headless, are also checked for leaks.
class WindowLibrariesUnchecked {
public:
    WindowLibrariesUnchecked() {
#if defined(QM_LEAK_CHECKED)
        __lsan_disable();
#endif
    }
    ~WindowLibrariesUnchecked() {
#if defined(QM_LEAK_CHECKED)
        __lsan_enable();
#endif
    }
    WindowLibrariesUnchecked(const WindowLibrariesUnchecked&) = delete;
    WindowLibrariesUnchecked& operator=(const WindowLibrariesUnchecked&) = delete;
};

using eng::test::VirtualDisplay;

constexpr double k_StartTimeout = 30;  // s; a sanitizer build starts slowly on a busy machine
constexpr double k_WaitTimeout = 30;   // s for anything the overlay waits on
constexpr const char* k_ServerKey = "overlay-room-key-0123456789abcdef";
constexpr int32_t k_AxePrice = 40;  // coins, the shop's price of the axe

class DesktopHudWindowTest : public SessionTest {
protected:
    static eng::ImmediateGui& Gui() { return *eng::ImmediateGui::Instance(); }

    // The first item of the last pass whose text begins with `start`.
    static const eng::GuiItem* Starting(const std::string& start) {
        for (const eng::GuiItem& item : Gui().LastPass()) {
            if (item.text.rfind(start, 0) == 0) return &item;
        }
        return nullptr;
    }
    // The button on the row whose label begins with `label`.
    static const eng::GuiItem* ButtonOnRow(const std::string& label, const std::string& caption) {
        const eng::GuiItem* row = Starting(label);
        if (row == nullptr) return nullptr;
        for (const eng::GuiItem& item : Gui().LastPass()) {
            if (item.kind == eng::GuiItemKind::Button && item.text == caption &&
                std::abs(item.Centre().y - row->Centre().y) < 4.0f)
                return &item;
        }
        return nullptr;
    }

    // The last pass, for a failure's message.
    static std::string Dump() {
        std::string text;
        for (const eng::GuiItem& item : Gui().LastPass()) text += "\n  " + item.text;
        return text;
    }

    std::string Window() {
        if (m_Window.empty()) {
            const auto found = VirtualDisplay::Input({"search", "--sync", "--name", "Quillmarch"});
            if (found && !found->empty()) m_Window = found->front();
        }
        return m_Window;
    }

    // Moves the X pointer over the item and clicks, then lets a few frames take it in.
    void Click(const eng::GuiItem* item) {
        ASSERT_NE(item, nullptr);
        const eng::Vec2 at = item->Centre();
        ASSERT_TRUE(VirtualDisplay::Input(
            {"mousemove", "--window", Window(), std::to_string(std::lround(at.x)), std::to_string(std::lround(at.y))}));
        Frames(3);
        ASSERT_TRUE(VirtualDisplay::Input({"click", "1"}));
        Frames(3);
    }
    // Holds the keys down for a few frames, as a finger would, then lets go.
    void Key(const std::string& keys) {
        ASSERT_TRUE(VirtualDisplay::Input({"keydown", keys}));
        Frames(2);
        ASSERT_TRUE(VirtualDisplay::Input({"keyup", keys}));
        Frames(3);
    }
    void Type(const std::string& text) {
        ASSERT_TRUE(VirtualDisplay::Input({"type", "--delay", "20", text}));
        Frames(3);
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) Step();
    }

    // A room's post crediting a kill to the account, signed with the rooms' key.
    bool CreditKill(eng::Component& owner, const std::string& killer, const std::string& killId) {
        const BackendClient client(m_Service->BaseUrl(), m_Service->Pin());
        AuthRequest other;
        other.deviceId = "another-device";
        other.secret = std::string(64, 'b');
        const std::optional<AuthResponse> auth =
            BackendClient::Parse<AuthResponse>(Send(owner, client, "/v1/auth/device", RecordToJson(other), {}).body);
        if (!auth || !auth->profile) return false;
        KillRequest kill;
        kill.killId = killId;
        kill.killer = killer;
        kill.victim = auth->profile->accountId;
        kill.shard = 1;
        kill.weapon = "Sword";
        const std::optional<KillResponse> credited = BackendClient::Parse<KillResponse>(
            Send(owner, client, "/v1/server/kill", RecordToJson(kill), k_ServerKey).body);
        return credited && credited->granted;
    }

    BackendResponse Send(eng::Component& owner, const BackendClient& client, std::string path, std::string json,
                         std::string_view key) {
        std::optional<BackendResponse> answer;
        owner.StartRoutine(client.Send(
            "POST", path, std::move(json), [&answer](const BackendResponse& response) { answer = response; }, key));
        EXPECT_TRUE(PumpUntil([&] { return answer.has_value(); }, k_WaitTimeout));
        return answer.value_or(BackendResponse{});
    }

    // The window as the player sees it, read between the frame's drawing and its showing.
    eng::Image WindowPicture() {
        std::optional<eng::Image> picture;
        eng::RenderSystem& render = *eng::RenderSystem::Instance();
        eng::Subscription read = render.DrawOverWindow.Subscribe([&] { picture = render.ReadScreen(3); });
        PumpUntil([&] { return picture.has_value(); }, k_WaitTimeout);
        return picture.value_or(eng::Image{});
    }

    // Declared first, so that they outlive the window: the frame loop ends in TearDown, before the
    // display goes.
    WindowLibrariesUnchecked m_Unchecked;
    VirtualDisplay m_Display;
    // Keeps a picture for a person to look at, when a folder for them is named.
    static void Keep(const eng::Image& picture, const std::string& name) {
        if (const char* folder = std::getenv("QM_OVERLAY_PICTURE_DIR")) {
            picture.WritePng(std::filesystem::path(folder) / name);
        }
    }

    eng::test::TemporaryFolder m_Data;
    std::unique_ptr<eng::test::AccountServiceProcess> m_Service;
    std::string m_Window;
};

// The mean difference of two pictures over a box, 0..255 per channel.
double Difference(const eng::Image& a, const eng::Image& b, int x0, int y0, int x1, int y1) {
    double sum = 0;
    int count = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            const eng::Color32 p = a.At(x, y);
            const eng::Color32 q = b.At(x, y);
            sum += (std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b)) / 3.0;
            ++count;
        }
    }
    return count > 0 ? sum / count : 0.0;
}

TEST_F(DesktopHudWindowTest, APlayerAtTheScreenMakesAnAccountBuysJoinsARoomAndHidesTheOverlay) {
    ASSERT_TRUE(m_Display.Name().has_value()) << "the virtual X server did not start";
    eng::test::ScopedEnv x("DISPLAY", m_Display.Name());
    eng::test::ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);

    m_Service = std::make_unique<eng::test::AccountServiceProcess>(QM_ACCOUNTS_PROGRAM, m_Data.Path(), k_ServerKey);
    ASSERT_TRUE(m_Service->Start(k_StartTimeout));
    const std::vector<std::string> backend = {"-backend", m_Service->BaseUrl(), "-backendPin", m_Service->Pin()};

    const std::optional<uint16_t> port = eng::test::FreeRoomPorts(1, GameConfig::CreateDefault().net.statusPortOffset);
    ASSERT_TRUE(port.has_value());
    const std::unique_ptr<eng::test::ChildProcess> room = eng::test::StartKeyedRoom(*port, backend, k_ServerKey);
    ASSERT_TRUE(room->WaitForLine("listening on UDP", k_StartTimeout));

    Start(backend, GameConfig::CreateDefault().net, [] {
        // The shipped configuration, as the program reads it: its catalog stocks the shop.
        ASSERT_TRUE(InstallShippedConfig());
        eng::RenderSystem::Install();
        eng::ImmediateGui::Install();
        eng::TrackingSystem::Install(std::make_unique<eng::DesktopDevice>());
        AppBootstrap::Init();
        BuildFirstScene();
    });
    ASSERT_NE(eng::RenderSystem::Instance(), nullptr);
    ASSERT_TRUE(eng::RenderSystem::Instance()->HasWindow());
    ASSERT_NE(eng::ImmediateGui::Instance(), nullptr);
    // The room's log is read as it comes, so that it never fills its pipe.
    m_EachFrame = [&room] { room->WaitForLine("\x01", 0.0); };
    ASSERT_FALSE(Window().empty()) << "no window on the virtual display";
    ASSERT_TRUE(VirtualDisplay::Input({"windowfocus", "--sync", Window()}));
    AccountService& accounts = *AccountService::Instance();

    // A new device: the overlay offers to make the account under the name on the first-run board,
    // with the turning set there.
    ASSERT_TRUE(PumpUntil([] { return Starting("Create account as \"") != nullptr; }, k_WaitTimeout));
    const std::vector<OnboardingPanel*> boards = eng::Scene::FindAll<OnboardingPanel>(true);
    ASSERT_EQ(boards.size(), 1u);
    const std::string name = boards.front()->FighterName();
    const std::string turn = boards.front()->TurnStyle();
    Click(Starting(DesktopHudText::CreateCaption(name)));
    ASSERT_TRUE(PumpUntil([&] { return accounts.Current() == AccountService::State::Ready; }, k_WaitTimeout))
        << accounts.Message();
    ASSERT_TRUE(accounts.Profile().has_value());
    EXPECT_EQ(accounts.Profile()->displayName, name);
    EXPECT_EQ(accounts.Profile()->turnStyle, turn);

    // Without coins the axe cannot be bought; two kills in a room pay for it.
    ASSERT_TRUE(PumpUntil([] { return ButtonOnRow("Bearded Axe", "Buy") != nullptr; }, k_WaitTimeout)) << Dump();
    EXPECT_FALSE(ButtonOnRow("Bearded Axe", "Buy")->enabled);
    const std::string account = accounts.Profile()->accountId;
    ASSERT_TRUE(CreditKill(accounts, account, "kill-1"));
    ASSERT_TRUE(CreditKill(accounts, account, "kill-2"));
    accounts.Refresh();
    ASSERT_TRUE(PumpUntil([&] { return accounts.Profile()->coins >= k_AxePrice && !accounts.Busy(); }, k_WaitTimeout));
    Frames(2);
    ASSERT_TRUE(ButtonOnRow("Bearded Axe", "Buy")->enabled);
    Click(ButtonOnRow("Bearded Axe", "Buy"));
    ASSERT_TRUE(PumpUntil([&] { return accounts.Owns("axe"); }, k_WaitTimeout)) << accounts.Message();
    ASSERT_TRUE(PumpUntil([] { return Starting("Bearded Axe (owned)") != nullptr; }, k_WaitTimeout));
    EXPECT_EQ(accounts.Profile()->coins, 0);
    Keep(WindowPicture(), "overlay-lobby.png");

    // The room's address is typed into the server field, the rooms are listed and one is joined.
    const std::string address = "127.0.0.1:" + std::to_string(*port);
    const eng::GuiItem* field = nullptr;
    for (const eng::GuiItem& item : Gui().LastPass()) {
        if (item.kind == eng::GuiItemKind::Field && field == nullptr) field = &item;
    }
    ASSERT_NE(field, nullptr);
    const size_t stored = field->text.size();
    Click(field);
    // The cursor lands past the end of the stored address, which is rubbed out a sign at a time.
    Key("End");
    for (size_t i = 0; i < stored; ++i) Key("BackSpace");
    Type(address);
    ASSERT_TRUE(PumpUntil([&] { return Starting(address) != nullptr; }, k_WaitTimeout)) << Dump();
    Click(Starting("Refresh rooms"));
    EXPECT_EQ(Network().ServerAddress(), address);
    ASSERT_TRUE(PumpUntil([] { return ButtonOnRow("Room 1: 0/", "Join") != nullptr; }, k_WaitTimeout)) << Dump();
    ASSERT_TRUE(ButtonOnRow("Room 1: 0/", "Join")->enabled);
    Click(ButtonOnRow("Room 1: 0/", "Join"));
    ASSERT_TRUE(PumpUntil([] { return Session().IsConnectedClient(); }, k_WaitTimeout)) << Network().JoinError();

    // In the room: its buttons, the player's own line and a measured round trip.
    ASSERT_TRUE(PumpUntil([] { return Starting("Leave room") != nullptr && Starting("Kill me (K)") != nullptr; },
                          k_WaitTimeout));
    EXPECT_EQ(Starting("Server"), nullptr);
    ASSERT_TRUE(
        PumpUntil([&] { return Starting(accounts.Profile()->displayName + " (you): ") != nullptr; }, k_WaitTimeout));
    ASSERT_TRUE(PumpUntil(
        [] {
            const eng::GuiItem* line = Starting("RTT ");
            return line != nullptr && line->text.rfind("RTT 0 ms", 0) != 0;
        },
        k_WaitTimeout));

    // The window shows the overlay's dark box; the camera's own picture of the scene never does.
    const eng::Image window = WindowPicture();
    ASSERT_FALSE(window.Empty());
    Keep(window, "overlay-room.png");
    eng::Camera* eyes = nullptr;
    for (eng::Camera* camera : eng::Camera::AllEnabled()) {
        if (camera->Target() == nullptr) eyes = camera;
    }
    ASSERT_NE(eyes, nullptr);
    ASSERT_TRUE(eyes->Render());
    const eng::Image seen = eyes->ReadPixels(3);
    Keep(seen, "overlay-camera.png");
    ASSERT_EQ(seen.width, window.width);
    ASSERT_EQ(seen.height, window.height);
    // Under the overlay's box the two differ; beside it they are the same scene.
    const int boxRight = static_cast<int>(DesktopHud::k_AreaPosition.x + DesktopHud::k_AreaWidth);
    const double underTheBox = Difference(window, seen, 20, window.height / 2, boxRight - 10, window.height - 20);
    const double besideIt =
        Difference(window, seen, boxRight + 40, window.height / 2, window.width - 20, window.height - 20);
    EXPECT_GT(underTheBox, 15.0);
    EXPECT_LT(besideIt, 3.0);

    // F2 hides the overlay and brings it back.
    Key("F2");
    ASSERT_TRUE(PumpUntil([] { return Gui().LastPass().empty(); }, k_WaitTimeout));
    Key("F2");
    ASSERT_TRUE(PumpUntil([] { return Starting("Leave room") != nullptr; }, k_WaitTimeout));

    Click(Starting("Leave room"));
    ASSERT_TRUE(PumpUntil([] { return !Session().IsRunning(); }, k_WaitTimeout));
}

}  // namespace
}  // namespace qm::test
