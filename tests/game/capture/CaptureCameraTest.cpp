// The camera tablet on the real rig, spawned from its real template: taking it out in front of the
// head and putting it away, where it lands when the player looks straight down, which rig jumps
// carry it, recording until it is put away, a missing encoder, and what `CaptureHook` answers.

#include "game/capture/CaptureCamera.h"

#include <gtest/gtest.h>

#include "../player/RigFixture.h"
#include "CaptureProbe.h"
#include "content/capture/CaptureTablet.h"
#include "engine/math/Rotation.h"
#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"
#include "game/capture/CaptureKit.h"
#include "game/capture/CapturePointer.h"
#include "game/capture/CaptureRecorder.h"
#include "game/core/CaptureHook.h"
#include "game/core/Layers.h"
#include "game/ui/UiPoke.h"
#include "support/AccountServiceProcess.h"
#include "support/ScopedEnv.h"

namespace qm {
namespace {

// Drives the camera tablet through `CaptureHook`, as the rest of the game would, and checks the
// outcome on the tablet, its controller, the pointer and the recorder. The fixture sets up the
// rig, registers the tablet's template and boots the camera; a test then moves the simulated head
// or right hand and steps frames so that the change takes effect. The camera, the settings and the
// recorder are reached through statics, so they are reset around each test. A separate test at the
// end boots without a rig.
constexpr float k_Near = 1e-4f;

class CaptureCameraTest : public test::RigTest {
protected:
    void SetUp() override {
        RigTest::SetUp();
        CaptureCamera::ResetStatics();
        // The template has to be registered before Boot, which makes no camera when it cannot find
        // it.
        RegisterCaptureTablet();
        CaptureCamera::Boot();
        ASSERT_NE(CaptureCamera::Instance(), nullptr);
    }
    void TearDown() override {
        RigTest::TearDown();
        CaptureSettings::Reset();
        CaptureCamera::ResetStatics();
    }
    // Valid only while a camera exists: SetUp asserts that, and the last test of this fixture
    // destroys it and must not call this afterwards.
    CaptureCamera& Camera() { return *CaptureCamera::Instance(); }
    eng::Vec3 Head() { return Rig().headCamera->GetTransform().Position(); }
    // The new head pose reaches the rig with the frame stepped here, so a tablet taken out right
    // after a call sees it.
    void Look(const eng::Quat& rotation) {
        Device().SetPose(eng::TrackedNode::Head, {0.0f, 1.7f, 0.0f}, rotation);
        Step();
    }
};

TEST_F(CaptureCameraTest, TakenOutInFrontOfTheHeadPutAwayAndTakenOutAgain) {
    EXPECT_TRUE(CaptureHook::Available());
    EXPECT_EQ(CaptureHook::Status(), "Records video and photos to this PC");
    Look(eng::AngleAxis(90.0f, eng::k_Up));  // facing +X
    CaptureHook::Toggle();
    ASSERT_TRUE(CaptureHook::Shown());
    eng::GameObject* tablet = Camera().Tablet();
    ASSERT_NE(tablet, nullptr);
    // The tablet goes 0.45 along the player's heading and 0.2 below the head. Facing +Z, the same
    // rule gives (0, -0.2, 0.45), as checked at the end of the test.
    const eng::Vec3 expected = Head() + eng::Vec3(0.45f, -0.2f, 0.0f);
    EXPECT_LT(eng::Length(tablet->GetTransform().Position() - expected), k_Near);
    // Its +Z looks back at the player.
    EXPECT_LT(eng::Length(tablet->GetTransform().Forward() - eng::Vec3(-1.0f, 0.0f, 0.0f)), k_Near);
    // Solid parts are on the tablet's layer; the buttons keep theirs and the hands may grab it.
    EXPECT_EQ(tablet->Layer(), Layers::Tablet);
    EXPECT_NE(Rig().rightInteractor->InteractionMask() & Layers::Mask(Layers::Tablet), 0);
    ASSERT_NE(Camera().Pointer(), nullptr);
    EXPECT_EQ(Camera().Pointer()->Buttons().size(), 3u);

    CaptureHook::Toggle();
    EXPECT_FALSE(CaptureHook::Shown());
    Look(eng::Quat::Identity());
    // Taking it out again reuses the object but works out its place afresh from where the head now
    // looks.
    CaptureHook::Toggle();
    EXPECT_EQ(Camera().Tablet(), tablet) << "the same tablet comes back";
    EXPECT_LT(eng::Length(tablet->GetTransform().Position() - (Head() + eng::Vec3(0.0f, -0.2f, 0.45f))), k_Near);
}

TEST_F(CaptureCameraTest, LookingStraightDownPlacesItAlongTheHeadsUp) {
    Look(eng::AngleAxis(90.0f, eng::k_Right));  // looking down, the head's up points ahead (+Z)
    CaptureHook::Toggle();
    const eng::Transform& at = Camera().Tablet()->GetTransform();
    // Looking straight down, forward is (0, -1, 0) and has no level part to give a heading. The
    // head's up, +Z here, takes its place, so the result is the same as for a player facing +Z.
    EXPECT_LT(eng::Length(at.Position() - (Head() + eng::Vec3(0.0f, -0.2f, 0.45f))), 1e-3f);
    EXPECT_LT(eng::Length(at.Forward() - eng::Vec3(0.0f, 0.0f, -1.0f)), 1e-3f) << "level and facing the player";
}

TEST_F(CaptureCameraTest, ATeleportCarriesItAndASnapTurnAboutTheHeadLeavesIt) {
    CaptureHook::Toggle();
    // The reference stays good over the later toggles, because putting the tablet away keeps its
    // object.
    const eng::Transform& at = Camera().Tablet()->GetTransform();
    const eng::Vec3 before = at.Position();
    // A snap turn: every point turns about the head, which itself stays put.
    const eng::Vec3 head = Head();
    const eng::Quat turn = eng::AngleAxis(45.0f, eng::k_Up);
    // The second argument is the shift that makes the turn pivot on the head: turn * head + (head
    // - turn * head) = head. The head does not move, so the tablet must not either, although the
    // rig has jumped.
    Rig().RigJumped.Raise(turn, head - turn * head);
    EXPECT_LT(eng::Length(at.Position() - before), k_Near);

    const eng::Vec3 feet = Rig().GetTransform().Position();
    // Here the head itself moves by 2 along x, and the tablet that is out moves by the same
    // amount.
    Rig().TeleportTo(feet + eng::Vec3(2.0f, 0.0f, 0.0f), 0.0f);
    EXPECT_LT(eng::Length(at.Position() - (before + eng::Vec3(2.0f, 0.0f, 0.0f))), 1e-3f);

    // Put away, it stays where it was left.
    CaptureHook::Toggle();
    const eng::Vec3 hidden = at.Position();
    Rig().TeleportTo(feet, 0.0f);
    EXPECT_LT(eng::Length(at.Position() - hidden), k_Near);
}

TEST_F(CaptureCameraTest, ItsButtonsArePressedByTheFingertipAndByTheBeam) {
    CaptureHook::Toggle();
    eng::GameObject* tablet = Camera().Tablet();
    CaptureController* controller = tablet->GetComponent<CaptureController>();
    eng::Transform* face = tablet->GetTransform().FindChild("Face");
    ASSERT_NE(face, nullptr);
    eng::Transform* switchButton = face->FindChild("Switch");
    ASSERT_NE(switchButton, nullptr);
    EXPECT_LT(eng::Dot(switchButton->Forward(), tablet->GetTransform().Forward()), -0.99f)
        << "a button's +Z faces away from the player";
    ASSERT_EQ(controller->ActiveLens(), 0);
    auto placeTip = [&](eng::Vec3 tip) {
        // The tip is the hand's position plus `k_TipOffset`, so the hand is placed that much short
        // of the target. Plain subtraction works because the hand is not rotated.
        Device().SetPose(eng::TrackedNode::RightHand, tip - UiPoke::k_TipOffset, eng::Quat::Identity());
    };

    // The fingertip pushed into the button, then drawn back out.
    placeTip(switchButton->Position());
    Step(3);
    EXPECT_EQ(controller->ActiveLens(), 1);
    EXPECT_TRUE(CaptureController::InUse());
    // The player faces +Z and the tablet looks back along -Z, so subtracting from z draws the
    // finger out towards the player. Letting go ends the use but must not switch the lens a second
    // time.
    placeTip(switchButton->Position() - eng::Vec3(0.0f, 0.0f, 0.2f));
    Step(3);
    EXPECT_FALSE(CaptureController::InUse());
    EXPECT_EQ(controller->ActiveLens(), 1);

    // From 30 cm away, pointing at it, with the trigger.
    placeTip(switchButton->Position() - eng::Vec3(0.0f, 0.0f, 0.3f));
    Step();
    // With no rotation the hand points along +Z, straight at the button. The beam has to rest on
    // its collider before the trigger is pulled, so that the press below has a target.
    EXPECT_EQ(Camera().Pointer()->BeamOf(Hand::Right).over.Get(), switchButton->Object().GetComponent<eng::Collider>());
    Device().SetControl(eng::InputControl::RightTrigger, 1.0f);
    Step();
    EXPECT_EQ(controller->ActiveLens(), 0) << "back to the tablet's own lens";
    Device().SetControl(eng::InputControl::RightTrigger, 0.0f);
    Step();
    EXPECT_FALSE(CaptureController::InUse());
}

TEST_F(CaptureCameraTest, PuttingItAwayFinishesTheRecordingIntoTheVideosFolder) {
    eng::test::TemporaryFolder home;
    // Set before recording starts, so the video lands in the temporary folder whatever the
    // machine's own settings are. `home` is declared first and so outlives both overrides.
    const eng::test::ScopedEnv homeEnv("HOME", home.Path().string());
    const eng::test::ScopedEnv configEnv("XDG_CONFIG_HOME", (home.Path() / "config").string());
    CaptureHook::Toggle();
    CaptureController* controller = Camera().Tablet()->GetComponent<CaptureController>();
    ASSERT_NE(controller, nullptr);
    controller->Perform(CaptureAction::Record);
    CaptureRecorder* recorder = CaptureServices::Recorder();
    ASSERT_TRUE(recorder && recorder->IsRecording()) << (recorder ? recorder->Message() : "no recorder");
    const std::filesystem::path file = recorder->VideoFile();
    EXPECT_EQ(file.parent_path(), home.Path() / "Videos");
    Step(30);
    CaptureHook::Toggle();
    EXPECT_FALSE(recorder->IsRecording());
    // Stopping and finishing are separate steps: the toggle ends the recording, and FinishAll
    // comes before the message and the file are read.
    recorder->FinishAll();
    EXPECT_NE(recorder->Message().find("video saved to"), std::string::npos) << recorder->Message();
    const test::ProbedVideo probed = test::ProbeVideo(file);
    // Both values are optional and are dereferenced on the next line, so a missing one has to end
    // the test here.
    ASSERT_TRUE(probed.video && probed.sound) << file;
    EXPECT_NEAR(*probed.video, *probed.sound, 0.1);
}

TEST_F(CaptureCameraTest, AMissingEncoderIsSaidPlainlyAndNothingRecords) {
    eng::test::TemporaryFolder home;
    const eng::test::ScopedEnv homeEnv("HOME", home.Path().string());
    // Hides ffmpeg from the search, so the test behaves the same on a machine that has it
    // installed.
    const eng::test::ScopedEnv pathEnv("PATH", std::string());
    // Has to exist before the recording is asked for, or the message would be written before
    // anyone listens.
    eng::LogCapture log;
    CaptureHook::Toggle();
    Camera().Tablet()->GetComponent<CaptureController>()->Perform(CaptureAction::Record);
    EXPECT_FALSE(CaptureServices::Recorder()->IsRecording());
    EXPECT_TRUE(log.Contains("the program 'ffmpeg' was not found; install ffmpeg to record"));
    EXPECT_FALSE(std::filesystem::exists(home.Path() / "Videos")) << "no empty file is left behind";
}

TEST_F(CaptureCameraTest, TheHookAnswersItsDefaultsOnceTheCameraIsGone) {
    EXPECT_EQ(CaptureHook::DebugCommand("list"), "the tablet is not out");
    CaptureHook::Toggle();
    // `rfind` with position 0 looks only at the start of the text, so this is a "begins with"
    // check.
    EXPECT_EQ(CaptureHook::DebugCommand("list").rfind("3 buttons:", 0), 0u);
    CaptureSettings::Reset();
    EXPECT_NE(CaptureHook::Status().find("waiting for this game's tracking id"), std::string::npos);

    eng::Scene::Destroy(Camera().Object());
    // The camera is gone once this frame has run; after that the hook must answer by itself,
    // without reaching for the destroyed object.
    Step();
    EXPECT_EQ(CaptureCamera::Instance(), nullptr);
    EXPECT_FALSE(CaptureHook::Available());
    EXPECT_FALSE(CaptureHook::Shown());
    EXPECT_EQ(CaptureHook::Status(), "Not part of this build.");
    EXPECT_EQ(CaptureHook::DebugCommand("list"), "no camera in this build");
}

}  // namespace
}  // namespace qm

namespace qm {
namespace {

// Start-up without a rig: a headless run builds no camera, and a build without the template says so.
TEST(CaptureCameraBootTest, NothingIsMadeHeadlessOrWithoutTheTemplate) {
    struct Case {
        bool headless;
        bool withTemplate;
        const char* logged;  // a line start-up must write, or "" for none
    };
    // The headless case does have the template, so the camera's absence there cannot be put down
    // to a missing one. The second case turns both around and expects the message.
    const Case cases[] = {
        {true, true, ""},
        {false, false, "[Quillmarch] The camera tablet is missing from Resources: no video camera in this build"},
    };
    for (const Case& c : cases) {
        eng::ResetProcessState();
        std::vector<std::string> arguments{"quillmarch"};
        if (c.headless) arguments.push_back("-headless");
        // The arguments are process-wide and are set before StartUp, so that start-up and Boot
        // both see the flag.
        eng::SetProcessArguments(arguments);
        eng::Application::StartUp();
        // Drops templates left over from an earlier case or test. Without this, the second case
        // could find the tablet that the first one registered.
        eng::Templates::Reset();
        CaptureCamera::ResetStatics();
        if (c.withTemplate) RegisterCaptureTablet();
        eng::LogCapture log;
        CaptureCamera::Boot();
        EXPECT_EQ(CaptureCamera::Instance(), nullptr) << c.headless;
        EXPECT_FALSE(CaptureHook::Available());
        EXPECT_EQ(CaptureHook::Status(), "Not part of this build.");
        // Checked both ways: the headless run must write nothing that names the camera tablet, and
        // the other run must.
        EXPECT_EQ(log.Contains("camera tablet"), *c.logged != '\0');
        if (*c.logged) {
            EXPECT_TRUE(log.Contains(c.logged));
        }
        eng::Application::ShutDown();
        CaptureSettings::Reset();
        // Puts plain arguments back so that `-headless` does not leak into later tests in the same
        // process.
        eng::SetProcessArguments(std::vector<std::string>{"quillmarch"});
        eng::ResetProcessState();
    }
}

}  // namespace
}  // namespace qm
