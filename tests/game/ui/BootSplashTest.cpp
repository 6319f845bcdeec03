// The start splash on the real rig and its head camera: the order of its moments as the account
// service answers, fails or keeps silent, the skip button, the head follow, the controls taken and
// given back, and the splash switched off where it is not wanted.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "../player/RigFixture.h"
#include "content/FirstScene.h"
#include "content/ui/Splash.h"
#include "engine/math/Scalar.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/StereoFrame.h"
#include "engine/render/TextRenderer.h"
#include "engine/scene/Scene.h"
#include "engine/system/Log.h"
#include "game/accounts/AccountService.h"
#include "game/player/EyeCover.h"
#include "game/ui/BootSplash.h"
#include "game/ui/UiColors.h"
#include "game/ui/WorldText.h"
#include "support/AccountServiceProcess.h"

namespace qm {
namespace {

constexpr float k_Frame = test::k_RigFrame;  // s

// A port that takes connections and never says a word: a sign-in to it hangs until it times out.
class SilentPort {
public:
    SilentPort() {
        m_Socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system choose a free port; getsockname below reads back which one it
        // was.
        address.sin_port = 0;
        EXPECT_EQ(::bind(m_Socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
        // The system completes connections to a listening socket by itself. As accept is not
        // called, a client gets connected, but its TLS handshake is left without a reply.
        EXPECT_EQ(::listen(m_Socket, 8), 0);
        socklen_t length = sizeof(address);
        ::getsockname(m_Socket, reinterpret_cast<sockaddr*>(&address), &length);
        m_Port = ntohs(address.sin_port);
    }
    ~SilentPort() { ::close(m_Socket); }
    // The object owns its socket: a copy would close the same descriptor a second time.
    SilentPort(const SilentPort&) = delete;
    SilentPort& operator=(const SilentPort&) = delete;
    std::string Url() const { return "https://127.0.0.1:" + std::to_string(m_Port); }

private:
    int m_Socket = -1;
    uint16_t m_Port = 0;
};

// Puts the rig under a splash with its own settings folder and program options, both in place
// before the rig is built. The splash itself is not built by SetUp but by the first call of
// Splash(), so a test can first change the camera or create the account service.
class BootSplashTest : public test::RigTest {
protected:
    void SetUp() override {
        ::setenv("XDG_CONFIG_HOME", m_Settings.Path().c_str(), 1);
        std::vector<std::string> arguments = Options();
        // The program's name goes first, as in a real argument list, with the options after it.
        arguments.insert(arguments.begin(), "quillmarch");
        eng::SetProcessArguments(std::move(arguments));
        RigTest::SetUp();
        m_Camera = Rig().headCamera.Get();
        ASSERT_NE(m_Camera, nullptr);
        // Taken before a splash exists: this is the mask that it has to give back.
        m_SavedMask = m_Camera->CullingMask();
    }
    void TearDown() override {
        // The rig goes first, so that it is taken down under the same options and settings folder
        // it was built with.
        RigTest::TearDown();
        eng::SetProcessArguments(std::vector<std::string>{"quillmarch"});
        ::unsetenv("XDG_CONFIG_HOME");
    }
    // The program's options, read as the rig is built.
    virtual std::vector<std::string> Options() { return {}; }

    // Builds the splash on the first call and returns the same one afterwards. Setting m_Splash
    // back to null makes the next call build another.
    BootSplash& Splash() {
        if (!m_Splash) m_Splash = &BuildSplash(m_Camera);
        return *m_Splash;
    }
    // Call this before Splash() when the test needs a sign-in; without the call there is no
    // account service in the scene.
    static AccountService& Accounts() { return eng::GameObject::Create("Accounts").AddComponent<AccountService>(); }

    // Frames until the splash's clock reaches t, or it is done.
    void StepTo(float t) {
        // The small margin absorbs rounding in the summed frame times, which could otherwise cost
        // one frame too many. A splash that finishes early ends the loop, so StepTo(10.0f) means
        // "run to the end".
        while (!Splash().Done() && Splash().SplashTime() < t - 1e-4f) {
            Step();
            if (m_RealTime) std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
    }
    std::string StatusText() { return Splash().status.Get()->Text(); }
    eng::Color StatusColor() { return Splash().status.Get()->GetComponent<eng::TextRenderer>()->GetColor(); }
    // Exactly the overlay layer and nothing else, so a single world layer left in view makes this
    // false.
    bool Masked() const { return m_Camera->CullingMask() == static_cast<uint32_t>(Layers::Mask(Layers::Overlay)); }

    eng::test::TemporaryFolder m_Settings;
    eng::Camera* m_Camera = nullptr;
    BootSplash* m_Splash = nullptr;
    uint32_t m_SavedMask = 0;
    bool m_RealTime = false;  // a real service answers: give it a moment between frames
};

TEST_F(BootSplashTest, WithoutAnAccountServiceItSaysSoAndOpensTheLobby) {
    eng::LogCapture log;
    // Switched on first, so that both its loss during the splash and its return afterwards can be
    // seen.
    m_Camera->SetPostProcessing(true);
    Splash();
    Step();
    EXPECT_TRUE(BootSplash::Showing());
    EXPECT_TRUE(Masked());
    EXPECT_EQ(m_Camera->Clear(), eng::ClearMode::SolidColor);
    EXPECT_FALSE(m_Camera->PostProcessing());
    EXPECT_TRUE(log.Contains("[Quillmarch] splash: Tarnwick"));
    EXPECT_TRUE(log.Contains("[Quillmarch] splash: account server unreachable at 0.0"));
    EXPECT_FALSE(Rig().ControlsEnabled());
    // The failure is known at 0.0 but takes effect at SpellEnd, so that the word is spelled out
    // first. The exit at 2.74 s is counted from there.
    EXPECT_NEAR(Splash().OfflineTime(), BootSplash::SpellEnd, 1e-5f);
    EXPECT_NEAR(Splash().ExitTime(), 2.74f, 1e-5f);

    StepTo(1.6f);
    EXPECT_FLOAT_EQ(StatusColor().a, 0.0f);
    StepTo(2.0f);
    EXPECT_EQ(StatusText(), "Can't reach the server");
    // The alpha is set to 1 for this comparison, which is about the color; the next line checks
    // the real alpha.
    EXPECT_TRUE(UiColors::Same(UiColors::WithAlpha(StatusColor(), 1.0f), UiColors::Bad));
    EXPECT_FLOAT_EQ(StatusColor().a, 1.0f);
    StepTo(2.74f + 0.45f);
    // 0.45 s into the exit the fade is still closing, so the world must stay hidden; 0.07 s later
    // it is back.
    EXPECT_TRUE(Masked());
    EXPECT_TRUE(Splash().fade.Get()->Enabled());
    StepTo(2.74f + 0.52f);
    EXPECT_EQ(m_Camera->CullingMask(), m_SavedMask);  // black now: the world is switched back on
    EXPECT_TRUE(m_Camera->PostProcessing());
    EXPECT_FALSE(Splash().logo.Get()->ActiveSelf());
    EXPECT_TRUE(BootSplash::Showing());
    StepTo(10.0f);
    EXPECT_TRUE(Splash().Done());
    // The whole exit lasts 1.2 s, so the end falls at 2.74 + 1.2 = 3.94 s, which agrees with the
    // "done at 3.9" looked for in the log.
    EXPECT_NEAR(Splash().SplashTime(), 2.74f + 1.2f, 2.0f * k_Frame);
    EXPECT_FALSE(BootSplash::Showing());
    EXPECT_TRUE(Rig().ControlsEnabled());
    EXPECT_FALSE(Splash().Object().ActiveSelf());
    EXPECT_EQ(Splash().MorphTime(), -1.0f);  // no fish
    EXPECT_TRUE(log.Contains("[Quillmarch] splash: done at 3.9"));
}

// The account service signs in to a port that never answers.
class BootSplashSilentTest : public BootSplashTest {
protected:
    // Called from SetUp, when the fixture's members are already constructed, so the silent port
    // has its number by now.
    std::vector<std::string> Options() override { return {"-backend", m_Silent.Url()}; }
    SilentPort m_Silent;
};

TEST_F(BootSplashSilentTest, ASkipCountsOnlyOnceTheWordIsSpelled) {
    Accounts();
    Splash();
    StepTo(1.0f);
    // The sign-in has to be still pending, or an exit could come from its failure and not from the
    // button.
    ASSERT_EQ(AccountService::Instance()->Current(), AccountService::State::SigningIn)
        << AccountService::Instance()->Message();
    Device().Press(eng::InputControl::RightPrimary);
    Step();
    Device().Release(eng::InputControl::RightPrimary);
    Step();
    // -1 means that no exit has been set: the press at 1.0 s, in the middle of the word, had no
    // effect.
    EXPECT_EQ(Splash().ExitTime(), -1.0f);
    StepTo(2.0f);
    EXPECT_EQ(StatusText(), "");  // a short wait is not worth a word
    Device().Press(eng::InputControl::Menu);
    Step();
    EXPECT_NEAR(Splash().ExitTime(), 2.0f, 2.0f * k_Frame);
    // A skip leaves for the lobby directly, without forming the fish.
    EXPECT_EQ(Splash().MorphTime(), -1.0f);
    StepTo(10.0f);
    EXPECT_TRUE(Splash().Done());
    EXPECT_TRUE(Rig().ControlsEnabled());
}

TEST_F(BootSplashSilentTest, ASignInThatKeepsSilentOpensTheLobbyAfterFifteenSeconds) {
    eng::LogCapture log;
    Accounts();
    Splash();
    StepTo(2.8f);
    EXPECT_EQ(StatusText(), "");
    StepTo(3.6f);
    // rfind with position 0 looks at the front of the text alone, so a result of 0 means that it
    // starts with "Connecting".
    EXPECT_EQ(StatusText().rfind("Connecting", 0), 0u);
    // What follows the word is its dots; one to three are accepted, so the check does not depend
    // on the exact frame.
    const size_t dots = StatusText().size() - std::string("Connecting").size();
    EXPECT_GE(dots, 1u);
    EXPECT_LE(dots, 3u);
    StepTo(14.9f);
    // If the sign-in had timed out by itself before this, the splash would have left as offline
    // and its own limit would go untested.
    ASSERT_EQ(AccountService::Instance()->Current(), AccountService::State::SigningIn);
    EXPECT_EQ(Splash().ExitTime(), -1.0f);
    StepTo(15.1f);
    EXPECT_GT(Splash().ExitTime(), 15.0f);
    // The limit is noticed on a frame, so the exit may come up to two frames after 15 s.
    EXPECT_LT(Splash().ExitTime(), 15.0f + 2.0f * k_Frame);
    EXPECT_TRUE(log.Contains("[Quillmarch] splash: still signing in, opening the lobby anyway"));
    EXPECT_EQ(Splash().MorphTime(), -1.0f);
}

// The real local account service, started before the program.
class BootSplashServiceTest : public BootSplashTest {
protected:
    std::vector<std::string> Options() override {
        // ASSERT_TRUE cannot be used in a function that returns a value, so the outcome is kept
        // and the test checks it first.
        m_Started = m_Service.Start(30.0);
        return {"-backend", m_Service.BaseUrl(), "-backendPin", m_Service.Pin()};
    }
    eng::test::TemporaryFolder m_Data;
    // Declared after m_Data because it needs the folder's path. Members are destroyed in reverse
    // order, so the process object goes before its folder.
    eng::test::AccountServiceProcess m_Service{QM_ACCOUNTS_PROGRAM, m_Data.Path(), ""};
    bool m_Started = false;
};

TEST_F(BootSplashServiceTest, AnAnswerFromTheRealServiceFormsTheFishNoEarlierThanTheWordAllows) {
    ASSERT_TRUE(m_Started);
    m_RealTime = true;
    eng::LogCapture log;
    AccountService& accounts = Accounts();
    Splash();
    float answered = -1.0f;
    // Limited in real time, since the service runs by the real clock while the splash's clock
    // moves one frame per Step.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (answered < 0.0f && std::chrono::steady_clock::now() < deadline && !Splash().Done()) {
        Step();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Either state means that the service has answered: a player who still needs onboarding is
        // connected too.
        if (accounts.Current() == AccountService::State::NeedsOnboarding ||
            accounts.Current() == AccountService::State::Ready) {
            answered = Splash().SplashTime();
        }
    }
    ASSERT_GE(answered, 0.0f) << "the service never answered";
    // Keeps well away from the 15 s limit, after which the splash leaves without a connection and
    // there would be no morph to check.
    ASSERT_LT(answered, 12.0f);
    // The answer may land after the splash's turn in that frame; it sees it on the next one.
    Step();
    const float morph = Splash().MorphTime();
    // An early answer waits for EarliestMorph and a later one starts the morph at once. The
    // tolerance covers an answer that is seen one frame late.
    EXPECT_NEAR(morph, std::max(answered, BootSplash::EarliestMorph), 1.5f * k_Frame);
    EXPECT_GE(morph, BootSplash::EarliestMorph);
    EXPECT_NEAR(Splash().ExitTime(), morph + BootSplash::SwimHold, 1e-4f);
    EXPECT_TRUE(log.Contains("[Quillmarch] splash: connected at"));
    EXPECT_EQ(Splash().OfflineTime(), -1.0f);

    // The answer is in, so the remaining frames need not wait for the service.
    m_RealTime = false;
    StepTo(morph + 0.65f);
    EXPECT_FALSE(Splash().fish.Get()->Enabled());
    // Letters 4 to 7 make way for the fish while 0 to 3 stay. The fish itself appears between 0.65
    // and 0.75 s after the morph began.
    for (int i = 4; i < 8; ++i) EXPECT_FALSE(Splash().letters[static_cast<size_t>(i)].Get()->Enabled());
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(Splash().letters[static_cast<size_t>(i)].Get()->Enabled());
    StepTo(morph + 0.75f);
    EXPECT_TRUE(Splash().fish.Get()->Enabled());
    // Just short of the end of the hold: the exit has not begun, so the world is still hidden.
    StepTo(morph + BootSplash::SwimHold - 0.05f);
    EXPECT_TRUE(Masked());
    StepTo(30.0f);
    EXPECT_TRUE(Splash().Done());
    EXPECT_NEAR(Splash().SplashTime(), morph + BootSplash::SwimHold + 1.2f, 2.0f * k_Frame);
    EXPECT_EQ(m_Camera->CullingMask(), m_SavedMask);
}

TEST_F(BootSplashTest, TheLogoTurnsAfterTheHeadOnlyPastThirtyDegrees) {
    Splash();
    StepTo(1.0f);
    EXPECT_NEAR(Splash().LogoYaw(), 0.0f, 1e-3f);
    // Turns the head on the spot, so a change in the logo's yaw comes from the turn and not from a
    // step aside.
    const auto look = [this](float yaw) {
        Device().SetPose(eng::TrackedNode::Head, {0.0f, 1.7f, 0.0f}, eng::AngleAxis(yaw, eng::k_Up));
    };
    look(25.0f);
    StepTo(2.0f);
    // 25 degrees is inside the 30-degree margin, so the logo stays put even after a whole second.
    EXPECT_NEAR(Splash().LogoYaw(), 0.0f, 1e-3f);
    EXPECT_FALSE(Splash().Recentering());
    look(40.0f);
    Step(2);
    EXPECT_TRUE(Splash().Recentering());
    StepTo(2.2f);
    // On its way after about 0.2 s: the logo follows over several frames.
    EXPECT_GT(Splash().LogoYaw(), 10.0f);
    StepTo(4.0f);
    EXPECT_FALSE(Splash().Recentering());
    // Once started, the follow goes on well inside the 30 degrees that set it off, and ends close
    // to the head's 40 without passing it.
    EXPECT_GT(Splash().LogoYaw(), 37.0f);
    EXPECT_LT(Splash().LogoYaw(), 40.0f);
    // The logo stands in front of the eyes, the splash's distance away.
    const eng::Vec3 logo = Splash().logo.Get()->GetTransform().Position();
    const eng::Vec3 eyes = m_Camera->GetTransform().Position();
    EXPECT_NEAR(eng::Distance(logo, eyes), Splash().distance, 0.1f);
}

// A wide headset sees past the fade's authored square from the outer side of each eye; the head's
// eye cover widens it with the other quads before the eyes.
TEST_F(BootSplashTest, TheFadeGrowsToCoverBothOfAWideHeadsetsEyes) {
    eng::GameObject& fade = Splash().fade.Get()->Object();
    EyeCover* cover = m_Camera->Object().GetComponent<EyeCover>();
    ASSERT_NE(cover, nullptr);
    constexpr float k_HalfIpd = 0.032f;  // m
    constexpr float k_Outer = 80.0f;     // degrees to the eye's outer edge
    std::array<eng::EyeView, 2> eyes;
    // The left eye sees 80 degrees to the left and 50 to the right, and the right eye mirrors it,
    // so the widest views lie on the outer sides.
    eyes[0].position = {-k_HalfIpd, 0.0f, 0.0f};
    eyes[0].fov = {-k_Outer, 50.0f, 50.0f, -50.0f};
    eyes[1].position = {k_HalfIpd, 0.0f, 0.0f};
    eyes[1].fov = {-50.0f, k_Outer, 50.0f, -50.0f};
    cover->Fit(eyes);
    const float distance = fade.GetTransform().LocalPosition().z;
    // Half the width needed, measured from the middle of the head: the eye's own offset plus the
    // distance times the tangent of 80 degrees, about 5.67. A quad 0.1 m away would need 0.032 +
    // 0.567 = 0.599 m on each side.
    const float reach = k_HalfIpd + distance * std::tan(k_Outer * eng::k_DegToRad);
    EXPECT_GE(0.5f * fade.GetTransform().LocalScale().x, reach) << "the outer edge of an eye sees past the fade";
    // An upper bound as well, so that a fade simply made huge does not pass.
    EXPECT_LT(0.5f * fade.GetTransform().LocalScale().x, 1.2f * reach);
}

TEST_F(BootSplashTest, SwitchedOffOrDestroyedMidwayItGivesBackTheViewAndTheControls) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy);
        // Forgets the splash of the previous pass, so that Splash() builds a new one instead of
        // returning the one switched off.
        m_Splash = nullptr;
        Splash();
        Step(90);
        ASSERT_TRUE(BootSplash::Showing());
        ASSERT_FALSE(Rig().ControlsEnabled());
        ASSERT_TRUE(Masked());
        if (destroy) {
            // Destroying is followed by a frame before the checks, while switching off has to give
            // everything back at once.
            eng::Scene::Destroy(Splash().Object());
            Step();
        } else {
            Splash().SetEnabled(false);
        }
        EXPECT_FALSE(BootSplash::Showing());
        EXPECT_TRUE(Rig().ControlsEnabled());
        EXPECT_EQ(m_Camera->CullingMask(), m_SavedMask);
    }
}

class BootSplashOffTest : public BootSplashTest, public ::testing::WithParamInterface<const char*> {
protected:
    // The parameter is the one option passed, so "-headless" and "-server" must switch the splash
    // off without "-nosplash" beside them.
    std::vector<std::string> Options() override { return {GetParam()}; }
};

TEST_P(BootSplashOffTest, TheSplashSwitchesItselfOffAtCreation) {
    BootSplash& splash = Splash();
    // The splash object still exists and can be asked, but a few frames must not bring it to life
    // or touch the camera.
    Step(3);
    EXPECT_TRUE(BootSplash::Disabled());
    EXPECT_FALSE(splash.Object().ActiveSelf());
    EXPECT_FALSE(BootSplash::Showing());
    EXPECT_EQ(m_Camera->CullingMask(), m_SavedMask);
    EXPECT_TRUE(Rig().ControlsEnabled());
}

INSTANTIATE_TEST_SUITE_P(Roles, BootSplashOffTest, ::testing::Values("-nosplash", "-headless", "-server"));

// The whole first scene with the real account service stopped: the splash says the server cannot be
// reached, and the player stands in the lobby with the world in view and the controls back.
class BootSplashFirstSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_Service.Start(30.0));
        // Address and pin are read while the service runs. After the stop below they are well
        // formed, but nothing answers there.
        const std::string url = m_Service.BaseUrl();
        const std::string pin = m_Service.Pin();
        // Down is down: a service that does not stop in time on a busy machine is cut off.
        if (!m_Service.Stop(30.0)) m_Service.KillHard();
        eng::ResetProcessState();
        ::setenv("XDG_CONFIG_HOME", m_Settings.Path().c_str(), 1);
        eng::SetProcessArguments(std::vector<std::string>{"quillmarch", "-backend", url, "-backendPin", pin});
        // Set before start-up, with the same length that the test passes to StepFrame.
        eng::Time::SetFixedStep(k_Frame);
        eng::Application::StartUp();
        eng::PhysicsWorld::Require();
        Layers::ApplyCollisionMatrix();
        auto device = std::make_unique<eng::ScriptedDevice>();
        device->SetPose(eng::TrackedNode::Head, {0.0f, 1.7f, 0.0f}, eng::Quat::Identity());
        eng::TrackingSystem::Install(std::move(device));
    }
    void TearDown() override {
        eng::Application::ShutDown();
        eng::ResetProcessState();
        eng::SetProcessArguments(std::vector<std::string>{"quillmarch"});
        ::unsetenv("XDG_CONFIG_HOME");
    }

    eng::test::TemporaryFolder m_Settings;
    eng::test::TemporaryFolder m_Data;
    // Needs the path of m_Data, so it has to stay declared after it.
    eng::test::AccountServiceProcess m_Service{QM_ACCOUNTS_PROGRAM, m_Data.Path(), ""};
};

TEST_F(BootSplashFirstSceneTest, WithTheAccountServiceDownTheSplashSaysSoAndTheLobbyOpens) {
    eng::LogCapture log;
    eng::Scene::Load([] { BuildFirstScene(); });
    const std::vector<BootSplash*> splashes = eng::Scene::FindAll<BootSplash>();
    ASSERT_EQ(splashes.size(), 1u);
    BootSplash& splash = *splashes[0];
    LocalPlayerRig* rig = LocalPlayerRig::Instance();
    ASSERT_NE(rig, nullptr);
    eng::Camera* eyes = rig->headCamera.Get();
    // Read before the first frame is stepped, because the splash narrows the mask while it shows;
    // the end of the test compares with this value.
    const uint32_t mask = eyes->CullingMask();
    // The first two need to be seen once and then stay true. The third starts true, and a single
    // frame with the world in view or the controls enabled clears it for good.
    bool told = false, unreachable = false, blind = true;
    // A limit in real time, so that a splash that does not finish fails the ASSERT below instead
    // of hanging the run.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!splash.Done() && std::chrono::steady_clock::now() < deadline) {
        eng::Application::StepFrame(k_Frame);
        std::this_thread::sleep_for(std::chrono::microseconds(300));
        // The frame just stepped may have ended the splash, and its finished state is not to be
        // judged by the checks below.
        if (splash.Done()) break;
        if (AccountService::Instance()->Current() == AccountService::State::Offline) unreachable = true;
        if (splash.status.Get()->Text() == "Can't reach the server") told = true;
        // Until the exit has gone black, the world stays out of view and the player stays still.
        if (splash.ExitTime() < 0.0f || splash.SplashTime() < splash.ExitTime() + BootSplash::ExitFade - 0.02f) {
            blind = blind && eyes->CullingMask() == static_cast<uint32_t>(Layers::Mask(Layers::Overlay)) &&
                    !rig->ControlsEnabled();
        }
    }
    ASSERT_TRUE(splash.Done());
    EXPECT_TRUE(unreachable);
    EXPECT_TRUE(told);
    EXPECT_TRUE(blind);
    // The exit is counted from the moment the failure took effect, so the message stays up for the
    // whole hold however long the connection took to fail.
    EXPECT_NEAR(splash.ExitTime(), splash.OfflineTime() + BootSplash::OfflineHold, 1e-4f);
    EXPECT_TRUE(log.Contains("[Quillmarch] splash: account server unreachable at"));
    // Shows that the lobby took over because the splash had finished.
    EXPECT_TRUE(log.Contains("[Quillmarch] lobby: back on the start (splash finished)"));
    EXPECT_EQ(eyes->CullingMask(), mask);
    EXPECT_TRUE(rig->ControlsEnabled());
    EXPECT_FALSE(BootSplash::Showing());
}

}  // namespace
}  // namespace qm
