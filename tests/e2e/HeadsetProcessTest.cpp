// The real client with a headset: a scripted runtime, loaded by the real loader with the validation
// layer on, stands in for the headset, and the test steers it over its socket. Under a virtual X
// server, since the headset shares the picture through a GLX context.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "support/AccountServiceProcess.h"
#include "support/ChildProcess.h"
#include "support/HeadsetControl.h"
#include "support/RoomPorts.h"
#include "support/ScopedEnv.h"
#include "support/VirtualDisplay.h"

namespace eng::test {
namespace {

using ::testing::Contains;
using ::testing::HasSubstr;

constexpr double k_StartTimeout = 90;  // s; a sanitizer build starts and draws slowly
constexpr double k_StepTimeout = 30;   // s
constexpr const char* k_Realigned = "[Quillmarch] lobby: back on the start (headset tracking started";

// What the validation layer says when the game breaks a rule of the interface.
std::vector<std::string> Complaints(const std::vector<std::string>& lines) {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        if (line.find("VUID") != std::string::npos || line.find("OpenXR-CoreValidation") != std::string::npos ||
            line.find("XR_ERROR") != std::string::npos) {
            found.push_back(line);
        }
    }
    return found;
}

size_t CountLines(const ChildProcess& program, const std::string& text) {
    const auto& lines = program.Lines();
    return static_cast<size_t>(std::count_if(
        lines.begin(), lines.end(), [&text](const std::string& line) { return line.find(text) != std::string::npos; }));
}

// The memory the window's libraries keep to the end of the process is theirs (see the windowed
// shot test); this client is checked for memory errors only.
std::string WithoutLeakCheck() {
    std::string options = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    if (!options.empty()) options += ":";
    return options + "detect_leaks=0";
}

class HeadsetProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Display.Name().has_value()) << "the virtual X server did not start";
        m_Headset = std::make_unique<HeadsetControl>(m_Folder.Path() / "headset", QM_TEST_RUNTIME);
        ASSERT_TRUE(m_Headset->Listening());
    }

    // Starts the client with these arguments and waits for its runtime to call in.
    void Launch(const std::vector<std::string>& arguments) {
        ScopedEnv x("DISPLAY", m_Display.Name());
        ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
        ScopedEnv leaks("ASAN_OPTIONS", WithoutLeakCheck());
        ScopedEnv config("XDG_CONFIG_HOME", (m_Folder.Path() / "config").string());
        m_Client = std::make_unique<ChildProcess>(QM_PROGRAM, arguments);
        ASSERT_TRUE(m_Headset->Accept(k_StartTimeout, Drain())) << "the runtime never called in";
        // Standing upright in the middle of the stage, hands before the chest.
        m_Headset->Pose("head", {0.0f, 1.7f, 0.0f});
        m_Headset->Pose("left", {-0.2f, 1.1f, -0.3f});
        m_Headset->Pose("right", {0.2f, 1.1f, -0.3f});
    }

    // Keeps the client's output flowing while the test waits on the runtime (a wait of no time at
    // all would read nothing).
    std::function<void()> Drain() {
        return [this] {
            if (m_Client) m_Client->WaitForLine("\x01", 1e-6);
        };
    }

    bool ClientSaysAgain(const std::string& text, size_t before) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(k_StepTimeout);
        while (CountLines(*m_Client, text) <= before) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            m_Client->WaitForLine("\x01", 0.05);
        }
        return true;
    }

    // Where the next frame's layer says the left eye's picture was seen from, in the runtime's space.
    std::optional<std::array<float, 3>> SubmittedLeftEye() {
        m_Headset->Send("sync");
        const std::optional<std::string> line = m_Headset->WaitFor("synced ", k_StepTimeout, Drain());
        const size_t at = line ? line->find(" left=") : std::string::npos;
        if (at == std::string::npos) return std::nullopt;
        std::array<float, 3> eye{};
        if (std::sscanf(line->c_str() + at, " left=%f,%f,%f", &eye[0], &eye[1], &eye[2]) != 3) return std::nullopt;
        return eye;
    }

    TemporaryFolder m_Folder;
    VirtualDisplay m_Display;
    std::unique_ptr<HeadsetControl> m_Headset;
    std::unique_ptr<ChildProcess> m_Client;
};

TEST_F(HeadsetProcessTest, TheClientFollowsTheSessionFromReadyToExitThroughLostTrackingAndARecentre) {
    Launch({"-nosplash"});
    HeadsetControl& headset = *m_Headset;
    const std::optional<std::string> hello = headset.WaitFor("hello ", k_StepTimeout, Drain(), false);
    ASSERT_TRUE(hello);
    EXPECT_THAT(*hello, HasSubstr("core_validation")) << "the validation layer is not in the client";
    // It picks the two-button profile it suggested, sRGB eye images, and is focused once ready.
    EXPECT_TRUE(
        headset.WaitFor("profile /interaction_profiles/oculus/touch_controller", k_StepTimeout, Drain(), false));
    ASSERT_TRUE(headset.WaitFor("state focused", k_StartTimeout, Drain(), false));
    EXPECT_EQ(headset.Count("swapchain srgb"), 2u);
    ASSERT_TRUE(headset.Frames(3, k_StepTimeout, Drain()));
    EXPECT_THAT(headset.WaitFor("synced ", k_StepTimeout, Drain(), false).value_or(""), HasSubstr("layers=1"));
    ASSERT_TRUE(ClientSaysAgain(k_Realigned, 0)) << "head tracking never started";
    for (const char* device : {"head", "left hand", "right hand"}) {
        EXPECT_THAT(m_Client->Lines(), Contains(std::string("Headset: ") + device + " tracked"));
    }

    // Head tracking lost and found again: the lobby puts the player back on its start.
    size_t realigned = CountLines(*m_Client, k_Realigned);
    headset.Send("lose head");
    headset.Send("lose right");
    ASSERT_TRUE(headset.Frames(5, k_StepTimeout, Drain()));
    EXPECT_TRUE(m_Client->WaitForLine("Headset: head tracking lost", k_StepTimeout));
    EXPECT_TRUE(m_Client->WaitForLine("Headset: right hand tracking lost", k_StepTimeout));
    EXPECT_EQ(CountLines(*m_Client, k_Realigned), realigned) << "a head that is lost cannot be realigned";
    headset.Send("find head");
    headset.Send("find right");
    EXPECT_TRUE(ClientSaysAgain(k_Realigned, realigned));
    EXPECT_EQ(CountLines(*m_Client, "Headset: right hand tracked"), 2u);

    // A recentre moves the stage's origin: the same.
    realigned = CountLines(*m_Client, k_Realigned);
    headset.Send("recentre");
    EXPECT_TRUE(ClientSaysAgain(k_Realigned, realigned));

    // Another application takes the input for a while: frames still run, nothing is tracked, and
    // when the focus comes back tracking starts afresh.
    realigned = CountLines(*m_Client, k_Realigned);
    headset.Send("unfocus");
    ASSERT_TRUE(headset.WaitFor("state visible", k_StepTimeout, Drain()));
    EXPECT_TRUE(ClientSaysAgain("Headset: session visible", 0));
    ASSERT_TRUE(headset.Frames(5, k_StepTimeout, Drain()));
    EXPECT_EQ(CountLines(*m_Client, k_Realigned), realigned);
    // The head moves meanwhile: the picture is still drawn from where the head was last seen, and
    // the layer says so, or the world would ride along with the head.
    const std::optional<std::array<float, 3>> frozen = SubmittedLeftEye();
    headset.Pose("head", {0.4f, 1.3f, 0.3f});
    ASSERT_TRUE(headset.Frames(5, k_StepTimeout, Drain()));
    const std::optional<std::array<float, 3>> still = SubmittedLeftEye();
    ASSERT_TRUE(frozen && still) << "no layer was submitted without focus";
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR((*still)[i], (*frozen)[i], 1e-3f);
    headset.Send("focus");
    EXPECT_TRUE(ClientSaysAgain(k_Realigned, realigned));
    ASSERT_TRUE(headset.Frames(3, k_StepTimeout, Drain()));
    const std::optional<std::array<float, 3>> followed = SubmittedLeftEye();
    ASSERT_TRUE(followed);
    EXPECT_NEAR((*followed)[1] - (*still)[1], -0.4f, 0.02f) << "with focus the eyes follow the head again";

    // The runtime stops the session and asks the game to close: it ends the session, lets the
    // runtime go and exits with code 0.
    headset.Send("stop");
    EXPECT_EQ(m_Client->WaitForExit(k_StartTimeout), 0);
    EXPECT_TRUE(headset.WaitFor("state exiting", k_StepTimeout));
    EXPECT_TRUE(headset.WaitFor("session destroyed", k_StepTimeout));
    EXPECT_TRUE(headset.WaitFor("bye", k_StepTimeout));
    EXPECT_THAT(m_Client->Lines(), Contains("Headset: the runtime asks the game to close"));
    EXPECT_THAT(m_Client->Lines(), Contains("[Quillmarch] stopped with exit code 0"));
    EXPECT_THAT(Complaints(m_Client->Lines()), ::testing::IsEmpty());
}

TEST_F(HeadsetProcessTest, WithoutAStageAndThenWithoutItsSessionTheGamePlaysOn) {
    {
        ScopedEnv seated("QUILLMARCH_XR_NO_STAGE", std::string("1"));
        Launch({"-nosplash"});
    }
    HeadsetControl& headset = *m_Headset;
    ASSERT_TRUE(headset.WaitFor("state focused", k_StartTimeout, Drain(), false));
    ASSERT_TRUE(headset.Frames(3, k_StepTimeout, Drain()));
    EXPECT_THAT(m_Client->Lines(),
                Contains("Headset: play space is the local space, floor a standing height below the head"));

    // The session is lost: the game lets the runtime go and the desktop takes over.
    headset.Send("lost");
    EXPECT_TRUE(headset.WaitFor("session destroyed", k_StepTimeout, Drain()));
    EXPECT_TRUE(headset.WaitFor("bye", k_StepTimeout, Drain()));
    EXPECT_TRUE(m_Client->WaitForLine("Headset: the session was lost; playing on without it", k_StepTimeout));
    // Still drawing its window, now for the desktop: it answers a stop signal as any client does.
    EXPECT_FALSE(m_Client->WaitForExit(1.0).has_value());
    m_Client->Signal(SIGTERM);
    EXPECT_EQ(m_Client->WaitForExit(k_StartTimeout), 0);
    EXPECT_THAT(m_Client->Lines(), Contains("[Quillmarch] stopped with exit code 0"));
    EXPECT_THAT(Complaints(m_Client->Lines()), ::testing::IsEmpty());
}

TEST_F(HeadsetProcessTest, WithoutARuntimeOneLineSaysSoWhileServersAndBatchModeNeverAsk) {
    {
        ScopedEnv missing("XR_RUNTIME_JSON", (m_Folder.Path() / "no-such-runtime.json").string());
        ScopedEnv x("DISPLAY", m_Display.Name());
        ScopedEnv leaks("ASAN_OPTIONS", WithoutLeakCheck());
        ChildProcess desktop(QM_PROGRAM, {"-nosplash"});
        ASSERT_TRUE(desktop.WaitForLine("[Quillmarch] first frame at ", k_StartTimeout));
        desktop.Signal(SIGTERM);
        EXPECT_EQ(desktop.WaitForExit(k_StartTimeout), 0);
        EXPECT_EQ(CountLines(desktop, "No headset: "), 1u);
        EXPECT_EQ(CountLines(desktop, "Headset"), 0u);
        EXPECT_EQ(CountLines(desktop, ", window"), 1u) << "the desktop client opens its usual window";
        EXPECT_EQ(CountLines(desktop, "GLX"), 0u);
    }
    // With the runtime there to be found, neither a dedicated server nor batch mode calls it.
    const std::optional<uint16_t> port = FreeRoomPorts(1, 100);
    ASSERT_TRUE(port);
    ChildProcess server(QM_PROGRAM, {"-server", "-headless", "-port", std::to_string(*port)});
    ASSERT_TRUE(server.WaitForLine("listening on UDP", k_StartTimeout));
    ChildProcess batch(QM_PROGRAM, {"-headless"});
    ASSERT_TRUE(batch.WaitForLine("[Quillmarch] starting", k_StartTimeout));
    for (ChildProcess* program : {&server, &batch}) {
        program->Signal(SIGTERM);
        EXPECT_EQ(program->WaitForExit(k_StartTimeout), 0);
        EXPECT_EQ(CountLines(*program, "eadset"), 0u);
    }
    EXPECT_FALSE(m_Headset->Accept(0.0)) << "the runtime was called";
}

}  // namespace
}  // namespace eng::test
