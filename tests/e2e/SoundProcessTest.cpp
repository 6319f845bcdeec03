// The real program and its sound: a client that finds no sound device says so in one line and plays
// silently, with none of the sound library's complaints; a dedicated server opens nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>

#include "support/ChildProcess.h"
#include "support/RoomPorts.h"
#include "support/ScopedEnv.h"

namespace eng::test {
namespace {

constexpr double k_StartTimeout = 30;  // s; a sanitizer build starts slowly on a busy machine
constexpr double k_StopTimeout = 30;   // s

int LinesWith(const ChildProcess& program, std::string_view text) {
    return static_cast<int>(std::count_if(program.Lines().begin(), program.Lines().end(),
                                          [text](const std::string& line) { return line.find(text) != line.npos; }));
}

void Stop(ChildProcess& program) {
    program.Signal(SIGTERM);
    const std::optional<int> exitCode = program.WaitForExit(k_StopTimeout);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0);
}

TEST(SoundProcessTest, AClientWithoutASoundDevicePlaysSilentlyAfterOneLine) {
    // An output that no machine has stands for a machine without a sound card, wherever this runs.
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-output");
    ChildProcess program(QM_PROGRAM, {});
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.WaitForLine("playing silently", k_StartTimeout));
    Stop(program);
    EXPECT_EQ(LinesWith(program, "Sound: no sound device"), 1);
    EXPECT_EQ(LinesWith(program, "ALSA"), 0);
}

TEST(SoundProcessTest, ADedicatedServerOpensNoSound) {
    const std::optional<uint16_t> port = FreeRoomPorts(1, 100);
    ASSERT_TRUE(port);
    ChildProcess program(QM_PROGRAM, {"-server", "-port", std::to_string(*port)});
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.WaitForLine("[Quillmarch] Dedicated server mode", k_StartTimeout));
    Stop(program);
    EXPECT_EQ(LinesWith(program, "Sound:"), 0);
    EXPECT_EQ(LinesWith(program, "ALSA"), 0);
}

}  // namespace
}  // namespace eng::test
