// The real program, started headless and stopped the way a service manager stops it.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>

#include "support/ChildProcess.h"
#include "support/RoomPorts.h"

namespace eng::test {
namespace {

using ::testing::Contains;

constexpr double k_StartTimeout = 30;  // s; a sanitizer build starts slowly on a busy machine
constexpr double k_StopTimeout = 30;   // s

class ProcessTest : public ::testing::TestWithParam<int> {};

TEST_P(ProcessTest, AStopSignalShutsDownInOrderWithExitCodeZero) {
    ChildProcess program(QM_PROGRAM, {"-headless"});
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.WaitForLine("[Quillmarch] starting", k_StartTimeout));
    program.Signal(GetParam());
    const std::optional<int> exitCode = program.WaitForExit(k_StopTimeout);
    ASSERT_TRUE(exitCode.has_value()) << "the program did not exit on its own";
    EXPECT_EQ(*exitCode, 0);
    // Whole lines, each on its own.
    EXPECT_THAT(program.Lines(), Contains("Stop requested by signal " + std::to_string(GetParam())));
    EXPECT_THAT(program.Lines(), Contains("[Quillmarch] stopped with exit code 0"));
}

TEST(DedicatedServerProcessTest, AServerSaysSoOnceAndStopsCleanly) {
    // Ports of its own: the default one may be held by a test running beside this one.
    const std::optional<uint16_t> port = FreeRoomPorts(1, 100);
    ASSERT_TRUE(port);
    ChildProcess program(QM_PROGRAM, {"-server", "-headless", "-port", std::to_string(*port)});
    ASSERT_TRUE(program.Started());
    ASSERT_TRUE(program.WaitForLine("[Quillmarch] Dedicated server mode", k_StartTimeout));
    program.Signal(SIGTERM);
    const std::optional<int> exitCode = program.WaitForExit(k_StopTimeout);
    ASSERT_TRUE(exitCode.has_value());
    EXPECT_EQ(*exitCode, 0);
    EXPECT_EQ(std::count(program.Lines().begin(), program.Lines().end(), "[Quillmarch] Dedicated server mode"), 1);
}

INSTANTIATE_TEST_SUITE_P(StopSignals, ProcessTest, ::testing::Values(SIGTERM, SIGINT));

}  // namespace
}  // namespace eng::test
