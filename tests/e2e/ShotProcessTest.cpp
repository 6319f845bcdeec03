// The real client taking scripted pictures: without a display it draws off screen, and under a
// virtual X server the same program opens a resizable window and still stops cleanly.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "support/ChildProcess.h"
#include "support/RoomPorts.h"
#include "support/ScopedEnv.h"
#include "support/VirtualDisplay.h"

namespace eng::test {
namespace {

namespace fs = std::filesystem;
using ::testing::Contains;
using ::testing::HasSubstr;

constexpr double k_RunTimeout = 90;  // s; a sanitizer build draws a 1280 x 720 picture slowly

struct PngSize {
    int width = 0;
    int height = 0;
    bool operator==(const PngSize&) const = default;
};

PngSize ReadPngSize(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return {};
    if (header[0] != 0x89 || header[1] != 'P' || header[2] != 'N' || header[3] != 'G') return {};
    const auto be32 = [&header](int at) {
        return (header[at] << 24) | (header[at + 1] << 16) | (header[at + 2] << 8) | header[at + 3];
    };
    return {be32(16), be32(20)};
}

bool AnyLineHas(const ChildProcess& program, const std::string& text) {
    const auto& lines = program.Lines();
    return std::any_of(lines.begin(), lines.end(),
                       [&text](const std::string& line) { return line.find(text) != std::string::npos; });
}

class ShotProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_Dir = fs::temp_directory_path() / ("qm-shot-e2e-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_Dir);
        fs::create_directories(m_Dir);
    }
    void TearDown() override { fs::remove_all(m_Dir); }

    std::string PathIn(const std::string& name) const { return (m_Dir / name).string(); }

    // Runs the client with no display at all; its exit code, or none when it did not end by itself.
    std::optional<int> RunWithoutDisplay(const std::vector<std::string>& arguments) {
        ScopedEnv x("DISPLAY", std::nullopt);
        ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
        m_Program = std::make_unique<ChildProcess>(QM_PROGRAM, arguments);
        EXPECT_TRUE(m_Program->Started());
        return m_Program->WaitForExit(k_RunTimeout);
    }

    std::vector<std::string> FilesWritten() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_Dir)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_Dir;
    std::unique_ptr<ChildProcess> m_Program;
};

TEST_F(ShotProcessTest, WithoutADisplayOnePictureIsWrittenAndTheProgramEnds) {
    const std::optional<int> exitCode = RunWithoutDisplay({"-shot", PathIn("lobby.png"), "-shotAt", "1"});
    ASSERT_EQ(exitCode, 0);
    EXPECT_TRUE(AnyLineHas(*m_Program, ", no window"));
    // The lobby's training dummy reports its state with every picture.
    EXPECT_TRUE(AnyLineHas(*m_Program, "[Quillmarch] shot 0 at 1.0 s -> " + PathIn("lobby.png") + " (dummy up, "));
    EXPECT_TRUE(AnyLineHas(*m_Program, "[Quillmarch] first frame at "));
    EXPECT_THAT(m_Program->Lines(), Contains("[Quillmarch] stopped with exit code 0"));
    EXPECT_EQ(FilesWritten(), std::vector<std::string>{"lobby.png"});
    EXPECT_EQ(ReadPngSize(m_Dir / "lobby.png"), (PngSize{1280, 720}));
}

TEST_F(ShotProcessTest, SeveralTimesGiveNumberedPicturesEqualTimesIncluded) {
    const std::optional<int> exitCode = RunWithoutDisplay(
        {"-shot", PathIn("a.png"), "-shotAt", "0.4,0.2,0.2", "-shotFrom", "1,2", "-shotLook", "0,1.5,8"});
    ASSERT_EQ(exitCode, 0);
    EXPECT_EQ(FilesWritten(), (std::vector<std::string>{"a_0.png", "a_1.png", "a_2.png"}));
    EXPECT_TRUE(AnyLineHas(*m_Program, "[Quillmarch] shot 1 at 0.2 s -> " + PathIn("a_1.png") + " (dummy "));
    EXPECT_TRUE(AnyLineHas(*m_Program, "[Quillmarch] shot 2 at 0.4 s -> " + PathIn("a_2.png") + " (dummy "));
    for (const char* name : {"a_0.png", "a_1.png", "a_2.png"}) {
        EXPECT_EQ(ReadPngSize(m_Dir / name), (PngSize{1280, 720})) << name;
    }
}

TEST_F(ShotProcessTest, TheKnockCueFellsTheLobbyDummyBetweenTwoPictures) {
    const std::optional<int> exitCode =
        RunWithoutDisplay({"-shot", PathIn("k.png"), "-shotAt", "1,3", "-shotKnock", "1.5"});
    ASSERT_EQ(exitCode, 0);
    EXPECT_THAT(m_Program->Lines(), Contains("[Quillmarch] shot: dummy knocked down"));
    EXPECT_TRUE(AnyLineHas(
        *m_Program, "[Quillmarch] shot 0 at 1.0 s -> " + PathIn("k_0.png") + " (dummy up, strength 1.00, head 1."));
    EXPECT_TRUE(AnyLineHas(
        *m_Program, "[Quillmarch] shot 1 at 3.0 s -> " + PathIn("k_1.png") + " (dummy down, strength 0.00, head 0."));
}

TEST_F(ShotProcessTest, OnlyUnreadableTimesEndAtOnceWithNothingWritten) {
    const std::optional<int> exitCode = RunWithoutDisplay({"-shot", PathIn("none.png"), "-shotAt", "nan,never"});
    ASSERT_EQ(exitCode, 0);
    EXPECT_TRUE(FilesWritten().empty());
    EXPECT_FALSE(AnyLineHas(*m_Program, "[Quillmarch] shot "));
}

TEST_F(ShotProcessTest, APictureThatCannotBeWrittenEndsWithExitCodeOne) {
    const std::optional<int> exitCode = RunWithoutDisplay({"-shot", PathIn("no/such/folder/x.png"), "-shotAt", "0.1"});
    ASSERT_EQ(exitCode, 1);
    EXPECT_THAT(m_Program->Lines(),
                Contains("[Quillmarch] shot 0 at 0.1 s could not be written to " + PathIn("no/such/folder/x.png")));
    EXPECT_THAT(m_Program->Lines(), Contains("[Quillmarch] stopped with exit code 1"));
}

TEST_F(ShotProcessTest, ADedicatedServerTakesNoPicturesAndOpensNoGraphics) {
    const std::optional<uint16_t> port = FreeRoomPorts(1, 100);
    ASSERT_TRUE(port);
    ChildProcess program(QM_PROGRAM,
                         {"-server", "-port", std::to_string(*port), "-shot", PathIn("server.png"), "-shotAt", "0"});
    ASSERT_TRUE(program.WaitForLine("[Quillmarch] Dedicated server mode", k_RunTimeout));
    // Long enough for a client to have drawn and quit.
    EXPECT_FALSE(program.WaitForLine("[Quillmarch] shot", 1.0));
    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(k_RunTimeout), 0);
    EXPECT_FALSE(AnyLineHas(program, "Graphics:"));
    EXPECT_TRUE(FilesWritten().empty());
}

TEST_F(ShotProcessTest, BatchModeOpensNoGraphicsOrSoundSoItsPicturesFail) {
    const std::optional<int> exitCode = RunWithoutDisplay({"-headless", "-shot", PathIn("batch.png"), "-shotAt", "0"});
    ASSERT_EQ(exitCode, 1);
    EXPECT_FALSE(AnyLineHas(*m_Program, "Graphics:"));
    EXPECT_FALSE(AnyLineHas(*m_Program, "Sound:"));
    EXPECT_FALSE(AnyLineHas(*m_Program, "[Quillmarch] first frame"));
    EXPECT_THAT(m_Program->Lines(),
                Contains("[Quillmarch] shot 0 at 0.0 s could not be written to " + PathIn("batch.png")));
    EXPECT_TRUE(FilesWritten().empty());
}

// What an X tool prints about the display named in DISPLAY.
std::string Query(const std::string& command) {
    std::string output;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe) return output;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
    pclose(pipe);
    return output;
}

// The window's libraries keep a little memory to the end of the process: the desktop bus that SDL
// opens for its video and the X driver of OpenGL, which is unloaded before the leak check runs. Telling
// those apart needs a full stack on every allocation, and that makes a sanitized client too slow to draw
// its first frame; so this one windowed run is checked for memory errors only. Every other run of the
// program, and every test, still checks for leaks.
std::string WithoutLeakCheck() {
    std::string options = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
    if (!options.empty()) options += ":";
    return options + "detect_leaks=0";
}

TEST(ShotWindowTest, UnderAVirtualDisplayTheClientOpensAResizableWindowAndStopsOnSigterm) {
    VirtualDisplay display;
    ASSERT_TRUE(display.Name().has_value()) << "the virtual X server did not start";
    ScopedEnv x("DISPLAY", display.Name());
    ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
    ScopedEnv leaks("ASAN_OPTIONS", WithoutLeakCheck());
    ChildProcess program(QM_PROGRAM, {});
    ASSERT_TRUE(program.WaitForLine("[Quillmarch] first frame at ", k_RunTimeout));
    EXPECT_TRUE(AnyLineHas(program, ", window"));

    const std::string tree = Query("xwininfo -root -tree");
    EXPECT_THAT(tree, HasSubstr("\"Quillmarch\"")) << tree;
    EXPECT_THAT(tree, HasSubstr("1280x720"));
    // A window that cannot be resized tells the window manager a largest size equal to its own.
    const std::string hints = Query("xprop -name Quillmarch WM_NORMAL_HINTS");
    EXPECT_THAT(hints, HasSubstr("WM_NORMAL_HINTS")) << hints;
    EXPECT_THAT(hints, ::testing::Not(HasSubstr("maximum size"))) << hints;

    program.Signal(SIGTERM);
    EXPECT_EQ(program.WaitForExit(k_RunTimeout), 0);
    EXPECT_THAT(program.Lines(), Contains("Stop requested by signal 15"));
    EXPECT_THAT(program.Lines(), Contains("[Quillmarch] stopped with exit code 0"));
}

}  // namespace
}  // namespace eng::test
