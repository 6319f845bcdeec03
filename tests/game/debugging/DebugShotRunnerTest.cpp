// The screenshot script in the frame loop on a simulated clock, with a surfaceless renderer: when
// each picture is taken, where it goes, what the cues say and how the run ends.

#include "game/debugging/DebugShotRunner.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "content/RigTemplate.h"
#include "content/gore/GoreHub.h"
#include "engine/math/Rotation.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/RenderSystem.h"
#include "engine/scene/Application.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "engine/tracking/ScriptedDevice.h"
#include "engine/tracking/TrackingSystem.h"
#include "game/core/CaptureHook.h"
#include "game/core/Layers.h"
#include "game/gore/GoreFX.h"
#include "game/player/LobbyRoom.h"
#include "game/player/LocalPlayerRig.h"

namespace qm {
namespace {

namespace fs = std::filesystem;

// It is also the width of the window in ExpectFirstFrameAtOrAfter, so a picture that comes one
// frame late fails the check.
constexpr double k_FrameStep = 0.05;  // s of simulated time per frame
// Bounds RunToQuit, so a script that never asks to quit fails an assertion instead of hanging the
// test run.
constexpr int k_MaxFrames = 400;      // 20 s: past every script below

// Both members stay zero when the file could not be read as a PNG, so a comparison with the
// expected size fails without a separate error path.
struct PngSize {
    int width = 0;
    int height = 0;
};

// The size a PNG file declares in its header chunk, or zero when it is no PNG.
PngSize ReadPngSize(const fs::path& path) {
    // Binary mode matters because the signature contains a carriage return and a line feed, which
    // text mode may translate.
    std::ifstream in(path, std::ios::binary);
    // A PNG starts with 8 signature bytes, then the header chunk's 4 length bytes and 4 type
    // bytes, then width and height of 4 bytes each: 24 in all.
    unsigned char header[24] = {};
    // A file shorter than 24 bytes makes the read fail and counts as no PNG.
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return {};
    const unsigned char signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (!std::equal(signature, signature + 8, header)) return {};
    // PNG numbers are big-endian whatever the machine. The bytes 00 00 05 00 give 5 * 256 = 1280,
    // and 00 00 02 D0 give 512 + 208 = 720.
    const auto be32 = [&header](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    return {be32(16), be32(20)};
}

// In the first frame whose time since the start has reached `due`; the simulated clock sums float
// steps, so a hair of rounding either way is allowed.
void ExpectFirstFrameAtOrAfter(double elapsed, double due) {
    constexpr double k_Rounding = 1e-5;  // s
    EXPECT_GE(elapsed, due - k_Rounding);
    // The upper bound proves that no earlier frame was already due. For a due time of 1.0 s, 1.0
    // passes and 1.05 fails, because the limit is 1.04999.
    EXPECT_LT(elapsed, due + k_FrameStep - k_Rounding);
}

// Each test runs the real application loop in this process, with a directory of its own for the
// pictures. Engine state and the capture hook outlive a single test, so they are reset both before
// and after it.
class DebugShotRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        eng::ResetProcessState();
        CaptureHook::Clear();
        // The process id and the test's name keep tests that run at the same time out of each
        // other's files. A parameterised test's name contains a slash, so the path can be more
        // than one level deep and needs create_directories.
        m_Dir = fs::temp_directory_path() / ("qm-shots-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // RunToQuit reports every file it finds, so one left by an earlier run with the same
        // process id would pass for a new picture.
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir);
    }
    void TearDown() override {
        // Some tests shut the application down themselves, hence the condition. The shutdown comes
        // before the reset, while the state it works on still exists.
        if (eng::Application::Running()) eng::Application::ShutDown();
        eng::ResetProcessState();
        CaptureHook::Clear();
        fs::remove_all(m_Dir);
    }

    // The same string serves as the program's argument and as the path expected in the log, so the
    // two match character for character.
    std::string PathIn(const std::string& name) const { return (m_Dir / name).string(); }

    // Starts the loop as the program does, with the arguments after the program's path.
    void Start(std::vector<std::string> arguments) {
        // Element zero stands for the program's path, as in a real command line.
        arguments.insert(arguments.begin(), "quillmarch");
        eng::SetProcessArguments(arguments);
        eng::WindowSettings window;
        // No window is needed. Its size is deliberately far from 1280 x 720, so a picture of that
        // size cannot have taken its dimensions from here.
        window.allowWindow = false;
        window.width = 64;
        window.height = 36;
        // A failed ASSERT leaves only this function, not the test that called it. The test then
        // goes on without a started application.
        ASSERT_NE(eng::RenderSystem::Install(window), nullptr);
        eng::RenderSettings::Current().msaaSamples = 1;
        // Boot takes no parameters, so the process arguments are set first. The hook has to be
        // added before StartUp, which is what runs it.
        eng::Application::AddStartupHook(eng::StartupMoment::AfterSceneLoad, [] { DebugShot::Boot(); });
        eng::Application::StartUp();
    }

    // Frames until a quit is asked for; for each file that appears, the frame's game time since the
    // script started (in the first frame) and the frame's number, at the end of which it was there first.
    struct Appearance {
        double time = 0;
        int64_t frame = 0;
    };
    // Steps the loop and lists the directory after each frame, which makes the results exact to
    // one frame. If the caller has already stepped the first frame, m_Start is not set here and
    // the times returned are not relative to the start.
    std::map<std::string, Appearance> RunToQuit() {
        std::map<std::string, Appearance> seen;
        for (int i = 0; i < k_MaxFrames && !eng::Application::QuitRequested(); ++i) {
            eng::Application::StepFrame(k_FrameStep);
            // The clock as read in frame 1 is the zero point, so a picture that appears in that
            // frame gets a time of 0.
            if (eng::Time::FrameCount() == 1) m_Start = eng::Time::Now();
            // The search is recursive because some tests write into a subfolder. The keys are
            // relative paths such as "shots/a_0.png".
            for (const auto& entry : fs::recursive_directory_iterator(m_Dir)) {
                const std::string name = fs::relative(entry.path(), m_Dir).string();
                // Only the first sighting counts. Without the check, every later frame would
                // overwrite it with its own time and number.
                if (entry.is_regular_file() && !seen.count(name))
                    seen[name] = {eng::Time::Now() - m_Start, eng::Time::FrameCount()};
            }
        }
        return seen;
    }

    fs::path m_Dir;
    double m_Start = 0;  // s, game time of the first frame
    // Constructed with the fixture, before SetUp, so each test has its own capture.
    eng::LogCapture m_Log;
};

TEST_F(DebugShotRunnerTest, WithoutTimesOnePictureAtThePathAtSixSeconds) {
    Start({"-shot", PathIn("out.png")});
    const auto seen = RunToQuit();
    ASSERT_TRUE(eng::Application::QuitRequested());
    EXPECT_EQ(eng::Application::ExitCode(), 0);
    // Exactly one file: neither a second picture nor any by-product is left in the directory.
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_TRUE(seen.count("out.png"));
    // Taken in the first frame whose game time has reached 6 s.
    ExpectFirstFrameAtOrAfter(seen.at("out.png").time, 6.0);
    const PngSize size = ReadPngSize(m_Dir / "out.png");
    EXPECT_EQ(size.width, 1280);
    EXPECT_EQ(size.height, 720);
    // A single picture keeps the path as given, without a number, though the log still calls it
    // shot 0.
    EXPECT_TRUE(m_Log.Contains("[Quillmarch] shot 0 at 6.0 s -> " + PathIn("out.png")));
}

TEST_F(DebugShotRunnerTest, SeveralTimesAreSortedAndNumbered) {
    // The test creates the folder itself, because a picture whose folder is missing is reported as
    // a failure.
    fs::create_directories(m_Dir / "shots");
    Start({"-shot", PathIn("shots/a.png"), "-shotAt", "3,1"});
    const auto seen = RunToQuit();
    EXPECT_EQ(eng::Application::ExitCode(), 0);
    ASSERT_EQ(seen.size(), 2u);
    // Numbers follow time order, not the order given: "3,1" makes a_0 the picture at 1 s and a_1
    // the one at 3 s. The number goes in front of the extension.
    ASSERT_TRUE(seen.count("shots/a_0.png") && seen.count("shots/a_1.png"));
    ExpectFirstFrameAtOrAfter(seen.at("shots/a_0.png").time, 1.0);
    ExpectFirstFrameAtOrAfter(seen.at("shots/a_1.png").time, 3.0);
    EXPECT_TRUE(m_Log.Contains("[Quillmarch] shot 0 at 1.0 s -> " + PathIn("shots/a_0.png")));
    EXPECT_TRUE(m_Log.Contains("[Quillmarch] shot 1 at 3.0 s -> " + PathIn("shots/a_1.png")));
    EXPECT_EQ(ReadPngSize(m_Dir / "shots/a_1.png").width, 1280);
}

// At most one picture is taken per frame. The times sort to 0, 0.5, 0.5, so b_0 belongs to frame
// 1, b_1 to the first frame at 0.5 s and b_2 to the frame after it.
TEST_F(DebugShotRunnerTest, EqualTimesAreTakenAtTheEndsOfConsecutiveFrames) {
    Start({"-shot", PathIn("b.png"), "-shotAt", "0.5,0.5,0"});
    const auto seen = RunToQuit();
    EXPECT_EQ(eng::Application::ExitCode(), 0);
    ASSERT_EQ(seen.size(), 3u);
    // A time of zero is due in the very first frame.
    EXPECT_EQ(seen.at("b_0.png").frame, 1);
    const int64_t first = seen.at("b_1.png").frame;
    EXPECT_EQ(seen.at("b_2.png").frame, first + 1);
    ExpectFirstFrameAtOrAfter(seen.at("b_1.png").time, 0.5);
}

// No entry is a finite number, and neither is the empty one after the last comma. A list that was
// given but holds no usable time does not fall back to the 6 s default: the run ends in its first
// frame, with success.
TEST_F(DebugShotRunnerTest, OnlyUnreadableTimesQuitAtOnceWritingNothing) {
    Start({"-shot", PathIn("c.png"), "-shotAt", "nan,inf,-inf,soon,"});
    eng::Application::StepFrame(k_FrameStep);
    EXPECT_TRUE(eng::Application::QuitRequested());
    EXPECT_EQ(eng::Application::ExitCode(), 0);
    EXPECT_TRUE(fs::is_empty(m_Dir));
}

// Nobody creates the "missing" folder, so both writes fail. The first failure must not end the
// run: the second shot is still tried, and the exit code becomes 1.
TEST_F(DebugShotRunnerTest, APictureThatCannotBeWrittenFailsTheRun) {
    Start({"-shot", PathIn("missing/d.png"), "-shotAt", "0.1,0.2"});
    RunToQuit();
    ASSERT_TRUE(eng::Application::QuitRequested());
    EXPECT_EQ(eng::Application::ExitCode(), 1);
    const std::string first = "[Quillmarch] shot 0 at 0.1 s could not be written to " + PathIn("missing/d_0.png");
    const std::string second = "[Quillmarch] shot 1 at 0.2 s could not be written to " + PathIn("missing/d_1.png");
    int errors = 0;
    for (const eng::LogLine& line : m_Log.Lines()) {
        if (line.text == first || line.text == second) {
            EXPECT_EQ(line.level, eng::LogLevel::Error) << line.text;
            ++errors;
        }
    }
    EXPECT_EQ(errors, 2);
    // The arrow appears in the line for a picture that was written, so its absence shows that none
    // was reported as a success.
    EXPECT_FALSE(m_Log.Contains("->"));
}

TEST_F(DebugShotRunnerTest, WithoutAGraphicsContextNoPictureIsClaimed) {
    // Batch mode has no renderer; the script still runs and must not report pictures it never drew.
    eng::SetProcessArguments({"quillmarch", "-headless", "-shot", PathIn("e.png"), "-shotAt", "0"});
    // Start is not used here because it would install a renderer. The hook and StartUp are
    // repeated without one.
    eng::Application::AddStartupHook(eng::StartupMoment::AfterSceneLoad, [] { DebugShot::Boot(); });
    eng::Application::StartUp();
    RunToQuit();
    EXPECT_EQ(eng::Application::ExitCode(), 1);
    EXPECT_TRUE(m_Log.Contains("[Quillmarch] shot 0 at 0.0 s could not be written to " + PathIn("e.png")));
    EXPECT_TRUE(fs::is_empty(m_Dir));
}

// Finds the script's camera by its object's name, or returns null, which callers have to check.
// The scene owns the camera, so the pointer must not be used after the application shuts down.
eng::Camera* ShotCamera() {
    for (eng::Camera* camera : eng::Scene::FindAll<eng::Camera>(true)) {
        if (camera->Object().Name() == "DebugShotCamera") return camera;
    }
    return nullptr;
}

struct PlacementCase {
    // Becomes the end of the test's name, so it must be unique and made of letters, digits or
    // underscores.
    const char* name;
    std::vector<std::string> arguments;
    eng::Vec3 position;
    eng::Vec3 lookAt;
    bool overlaySeen;
};

class DebugShotPlacementTest : public DebugShotRunnerTest, public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(DebugShotPlacementTest, TheCameraStandsAndLooksWhereTheOptionsSay) {
    const PlacementCase& c = GetParam();
    // The shot at 5 s lies far beyond the single frame stepped here, so the script is still
    // running and its camera is there to inspect.
    std::vector<std::string> arguments = {"-shot", PathIn("f.png"), "-shotAt", "5"};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    Start(arguments);
    eng::Application::StepFrame(k_FrameStep);
    const eng::Camera* camera = ShotCamera();
    ASSERT_NE(camera, nullptr);
    const eng::Transform& t = camera->GetTransform();
    EXPECT_NEAR(eng::Distance(t.Position(), c.position), 0.0f, 1e-5f);
    const eng::Vec3 toLook = eng::Normalized(c.lookAt - c.position);
    // The dot product of two unit vectors is 1 only when they point the same way, so this compares
    // directions whatever the distance to the target.
    EXPECT_NEAR(eng::Dot(t.Forward(), toLook), 1.0f, 1e-5f);
    // Level: the camera's right stays horizontal.
    EXPECT_NEAR(t.Right().y, 0.0f, 1e-5f);
    // An upside-down camera would also have a horizontal right axis; this rules it out.
    EXPECT_GT(t.Up().y, 0.0f);

    EXPECT_FALSE(camera->Enabled());
    EXPECT_FLOAT_EQ(camera->FieldOfView(), 60.0f);
    EXPECT_FLOAT_EQ(camera->NearClip(), 0.05f);
    EXPECT_FLOAT_EQ(camera->FarClip(), 200.0f);
    EXPECT_TRUE(camera->PostProcessing());
    const uint32_t mask = camera->CullingMask();
    // Debug lines are drawn on this layer, so leaving out its bit keeps them out of the pictures.
    EXPECT_EQ(mask & static_cast<uint32_t>(Layers::Mask(Layers::DebugViz)), 0u);
    EXPECT_EQ((mask & static_cast<uint32_t>(Layers::Mask(Layers::Overlay))) != 0, c.overlaySeen);
    EXPECT_NE(mask & static_cast<uint32_t>(Layers::Mask(Layers::Default)), 0u);
    EXPECT_NE(mask & static_cast<uint32_t>(Layers::Mask(Layers::Tablet)), 0u);
}

// A position needs three numbers: "1,2" is dropped as a whole rather than filled up with a zero.
// The overlay is shown only if at least one pointer command has a readable time, so "later=list"
// leaves it hidden.
INSTANTIATE_TEST_SUITE_P(
    Options, DebugShotPlacementTest,
    ::testing::Values(
        PlacementCase{"Defaults", {}, {-0.4f, 1.9f, 0.6f}, {-3.0f, 0.8f, 1.6f}, false},
        PlacementCase{"Given", {"-shotFrom", "1,2,3", "-shotLook", "4,2,-1"}, {1, 2, 3}, {4, 2, -1}, false},
        PlacementCase{
            "TwoNumbersGiveTheDefault", {"-SHOTFROM", "1,2"}, {-0.4f, 1.9f, 0.6f}, {-3.0f, 0.8f, 1.6f}, false},
        PlacementCase{
            "PointerCommandsShowTheOverlay", {"-shotCam", "1=list"}, {-0.4f, 1.9f, 0.6f}, {-3.0f, 0.8f, 1.6f}, true},
        PlacementCase{
            "UnreadableCommandsDoNot", {"-shotCam", "later=list"}, {-0.4f, 1.9f, 0.6f}, {-3.0f, 0.8f, 1.6f}, false}),
    [](const ::testing::TestParamInfo<PlacementCase>& param) { return std::string(param.param.name); });

TEST_F(DebugShotRunnerTest, TheViewIsMeasuredFromTheLobbyOrFromOverThePlayersShoulder) {
    const eng::Vec3 lobbyAt{0.0f, 0.0f, -40.0f};
    // Both passes use the same lobby and the same head, so only -shotHead can account for the
    // different final position.
    for (bool overShoulder : {false, true}) {
        std::vector<std::string> arguments = {"-shot", PathIn("h.png"), "-shotAt", "0.1"};
        if (overShoulder) arguments.push_back("-shotHead");
        Start(arguments);
        eng::PhysicsWorld::Require();
        eng::GameObject& lobby = eng::GameObject::Create("LobbyRoom");
        lobby.GetTransform().SetPosition(lobbyAt);
        // The lobby is added after StartUp and therefore after Boot, so the script has to look for
        // it once frames are running.
        lobby.AddComponent<LobbyRoom>();
        auto device = std::make_unique<eng::ScriptedDevice>();
        // A head turned 90 degrees to the right and looking down a little.
        device->SetPose(eng::TrackedNode::Head, {0.0f, 1.7f, 0.0f}, eng::Euler(20.0f, 90.0f, 0.0f));
        eng::TrackingSystem::Install(std::move(device));
        RegisterRigTemplate();
        // The rig stands 1 m and 2 m off the lobby's origin, so a view measured from the wrong one
        // of the two cannot pass.
        ASSERT_NE(
            eng::Templates::Instantiate(k_RigTemplate, lobbyAt + eng::Vec3(1.0f, 0.0f, 2.0f), eng::Quat::Identity()),
            nullptr);
        eng::Application::StepFrame(k_FrameStep);
        const eng::Camera* camera = ShotCamera();
        ASSERT_NE(camera, nullptr);
        // Holds in both passes: in the first frame the shot at 0.1 s is not yet due, and the view
        // still starts from the lobby even with -shotHead.
        EXPECT_LT(eng::Distance(camera->GetTransform().Position(), lobbyAt + DebugShot::k_DefaultFrom), 1e-4f);
        RunToQuit();
        ASSERT_TRUE(eng::Application::QuitRequested());
        // With the head turned to face +x, the offset (-0.12, 0.05, -0.22) reads as 0.12 m behind,
        // 0.05 m above and 0.22 m to the right. The 20 degrees of looking down must not tilt it,
        // so only the turn counts.
        const eng::Vec3 head = LocalPlayerRig::Instance()->GetHead().position;
        // Level forward +x, level right -z.
        const eng::Vec3 expected =
            overShoulder ? head + eng::Vec3(-0.12f, 0.05f, -0.22f) : lobbyAt + DebugShot::k_DefaultFrom;
        EXPECT_LT(eng::Distance(camera->GetTransform().Position(), expected), 1e-4f) << overShoulder;
        if (overShoulder) {
            // The camera aims at a point 0.45 m ahead of the head and 0.2 m below it. Seen from
            // the camera, that is along (0.57, -0.25, 0.22).
            const eng::Vec3 toTablet = eng::Normalized(head + eng::Vec3(0.45f, -0.2f, 0.0f) - expected);
            EXPECT_NEAR(eng::Dot(camera->GetTransform().Forward(), toTablet), 1.0f, 1e-5f);
        }
        // The second pass calls Start again, so the application has to be shut down and the
        // process state reset first.
        eng::Application::ShutDown();
        eng::ResetProcessState();
    }
}

// A stand-in for the capture tablet that notes when it is called.
struct FakeTablet {
    bool shown = false;
    std::vector<std::pair<double, std::string>> commands;  // game time, command

    // The callbacks hold a pointer to this object, so it must neither move nor go out of scope
    // while frames are being stepped.
    void Register() {
        CaptureHook::Register([this] { shown = !shown; }, [this] { return shown; },
                              [this] { return std::string(shown ? "out" : "ready"); });
        CaptureHook::RegisterDebug([this](std::string_view command) {
            // Commands are recorded even while the tablet is hidden; only the answer differs. The
            // text is copied because a string_view does not own its characters.
            commands.emplace_back(eng::Time::Now(), std::string(command));
            return shown ? "done " + std::string(command) : std::string("the tablet is not out");
        });
    }
};

std::vector<std::string> CueLines(const eng::LogCapture& log) {
    std::vector<std::string> lines;
    for (const eng::LogLine& line : log.Lines()) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. There is no colon in the prefix, so it takes both the cue lines ("shot: ...") and
        // the picture lines ("shot 0 at ...").
        if (line.text.rfind("[Quillmarch] shot", 0) == 0) lines.push_back(line.text);
    }
    return lines;
}

TEST_F(DebugShotRunnerTest, TheTabletAndItsPointerAreDrivenInTimeOrder) {
    FakeTablet tablet;
    tablet.Register();
    Start({"-shot", PathIn("g.png"), "-shotAt", "2.5", "-shotTablet", "0.5", "-shotCam",
           "2=press:Tablet/Shutter;1=list;0.2=early"});
    RunToQuit();
    EXPECT_EQ(eng::Application::ExitCode(), 0);
    // The commands are given as 2, 1 and 0.2 s and must arrive sorted by time.
    ASSERT_EQ(tablet.commands.size(), 3u);
    EXPECT_EQ(tablet.commands[0].second, "early");
    EXPECT_EQ(tablet.commands[1].second, "list");
    EXPECT_EQ(tablet.commands[2].second, "press:Tablet/Shutter");
    ExpectFirstFrameAtOrAfter(tablet.commands[1].first - m_Start, 1.0);
    ExpectFirstFrameAtOrAfter(tablet.commands[2].first - m_Start, 2.0);
    // The command at 0.2 s comes before the tablet's cue at 0.5 s and is therefore refused. The
    // status line is logged before the toggle, so it says "ready" and not "out"; the line after it
    // reports the new state.
    const std::vector<std::string> expected = {
        "[Quillmarch] shot: camera 'early' -> the tablet is not out",
        "[Quillmarch] shot: camera available True, status: ready",
        "[Quillmarch] shot: tablet shown True",
        "[Quillmarch] shot: camera 'list' -> done list",
        "[Quillmarch] shot: camera 'press:Tablet/Shutter' -> done press:Tablet/Shutter",
        "[Quillmarch] shot 0 at 2.5 s -> " + PathIn("g.png"),
    };
    EXPECT_EQ(CueLines(m_Log), expected);
}

TEST_F(DebugShotRunnerTest, WithoutATabletTheCuesSaySo) {
    Start({"-shot", PathIn("h.png"), "-shotAt", "0.3", "-shotTablet", "0.1", "-shotCam", "0.1=list"});
    RunToQuit();
    // No hook is registered, yet each cue still logs its line and the picture is still taken. Both
    // cues fall due at 0.1 s, and the tablet's goes first.
    const std::vector<std::string> expected = {
        "[Quillmarch] shot: camera available False, status: Not part of this build.",
        "[Quillmarch] shot: tablet shown False",
        "[Quillmarch] shot: camera 'list' -> no camera in this build",
        "[Quillmarch] shot 0 at 0.3 s -> " + PathIn("h.png"),
    };
    EXPECT_EQ(CueLines(m_Log), expected);
}

TEST_F(DebugShotRunnerTest, BloodIsThrownBeforeTheTabletComesOut) {
    // Has to come before Start, because StartUp loads the first scene.
    eng::Application::SetFirstScene([] { BuildGoreHub(); });
    Start({"-shot", PathIn("b.png"), "-shotAt", "0.3", "-shotTablet", "0.1", "-shotBlood", "0.1"});
    std::vector<eng::Vec3> drops;
    eng::Vec3 push(0.0f);
    // Stops at the first frame that has particles, so the drops are measured close to where they
    // were thrown.
    for (int i = 0; i < k_MaxFrames && !eng::Application::QuitRequested() && drops.empty(); ++i) {
        eng::Application::StepFrame(k_FrameStep);
        for (const eng::Particle& p : GoreFX::Instance()->GetComponent<eng::ParticleSystem>()->Particles()) {
            drops.push_back(p.position);
            push += p.velocity;
        }
    }
    const std::vector<std::string> lines = CueLines(m_Log);
    // Blood and tablet share the time 0.1 s, so the order of these two lines shows which cue runs
    // first within a frame.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], "[Quillmarch] shot: blood thrown, gore on: True");
    EXPECT_EQ(lines[1].rfind("[Quillmarch] shot: camera available", 0), 0u);
    // A gout of 1.5 and a spurt of 40: 24 and 96 drops, 1.4 m ahead of the camera.
    EXPECT_EQ(drops.size(), 120u);
    const eng::GameObject* shotCamera = nullptr;
    for (const eng::GameObject* root : eng::Scene::Roots()) {
        if (root->Name() == "DebugShotCamera") shotCamera = root;
    }
    ASSERT_NE(shotCamera, nullptr);
    const eng::Transform& t = shotCamera->GetTransform();
    // The throw starts 1.4 m ahead, 0.35 m to the left and 0.1 m below the camera, so drops flying
    // to the right cross the picture.
    const eng::Vec3 start = t.Position() + 1.4f * t.Forward() - 0.35f * t.Right() - 0.1f * t.Up();
    eng::Vec3 centre(0.0f);
    for (const eng::Vec3& d : drops) centre += d / static_cast<float>(drops.size());
    // At most a frame of flight from there, thrown toward the camera's right.
    EXPECT_LT(eng::Distance(centre, start), 0.4f);
    // The mean velocity has to have more than 1 m/s toward the camera's right; single drops may
    // scatter.
    EXPECT_GT(eng::Dot(push / static_cast<float>(drops.size()), t.Right()), 1.0f);
}

TEST_F(DebugShotRunnerTest, WithoutAGoreHubTheBloodCueSaysSo) {
    Start({"-shot", PathIn("c.png"), "-shotAt", "0.3", "-shotBlood", "0.1"});
    RunToQuit();
    // Without a hub the cue finds no gore to throw, but it is still logged and does not stop the
    // run.
    const std::vector<std::string> expected = {
        "[Quillmarch] shot: blood thrown, gore on: False",
        "[Quillmarch] shot 0 at 0.3 s -> " + PathIn("c.png"),
    };
    EXPECT_EQ(CueLines(m_Log), expected);
}

TEST_F(DebugShotRunnerTest, CuesWaitWhileAShotIsDueAndAfterTheLastShotNoneRun) {
    FakeTablet tablet;
    tablet.Register();
    // The command falls due with the first shot: it goes out only once that picture is taken. The
    // one after the last shot is never sent.
    Start({"-shot", PathIn("i.png"), "-shotAt", "1,3", "-shotCam", "1=during;5=after"});
    RunToQuit();
    // The run quits after the shot at 3 s, so the command at 5 s never falls due.
    ASSERT_EQ(tablet.commands.size(), 1u);
    EXPECT_EQ(tablet.commands[0].second, "during");
    const std::vector<std::string> lines = CueLines(m_Log);
    // The three lines are shot 0, the delayed command and shot 1. The tablet was never brought
    // out, so the command is refused.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].rfind("[Quillmarch] shot 0 at 1.0 s", 0), 0u);
    EXPECT_EQ(lines[1], "[Quillmarch] shot: camera 'during' -> the tablet is not out");
}

TEST_F(DebugShotRunnerTest, ADedicatedServerAndAnEmptyPathTakeNoPictures) {
    for (const std::vector<std::string>& arguments :
         {std::vector<std::string>{"quillmarch", "-server", "-shot", PathIn("j.png")},
          std::vector<std::string>{"quillmarch", "-shot", ""}}) {
        // Start is bypassed so that Boot can be called directly. Each pass begins from a clean
        // process state, with its arguments set before StartUp.
        eng::ResetProcessState();
        eng::SetProcessArguments(arguments);
        eng::Application::StartUp();
        DebugShot::Boot();
        // No runner may exist at all, which is stricter than checking that no file was written.
        EXPECT_TRUE(eng::Scene::FindAll<DebugShot::Runner>(true).empty());
        eng::Application::ShutDown();
    }
}

}  // namespace
}  // namespace qm
