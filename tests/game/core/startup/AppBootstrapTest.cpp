#include "game/core/startup/AppBootstrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Application.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/config/GameConfig.h"
#include "game/session/DedicatedServer.h"

namespace qm {
namespace {

struct BootCase {
    const char* name;
    std::vector<std::string> arguments;
    int physicsRate;
    float fixedStep;
    int targetFrameRate;  // -1: left as the engine had it (unpaced)
    int vSyncCount;
};

class AppBootstrapTest : public ::testing::TestWithParam<BootCase> {
protected:
    void TearDown() override { eng::ResetProcessState(); }
};

TEST_P(AppBootstrapTest, AppliesTheSharedSettings) {
    const BootCase& c = GetParam();
    eng::ResetProcessState();
    eng::SetProcessArguments(c.arguments);
    GameConfig cfg = GameConfig::CreateDefault();
    cfg.physicsRate = c.physicsRate;
    GameConfig::SetInstance(cfg);
    eng::Application::SetVSyncCount(1);

    AppBootstrap::Init();

    EXPECT_FLOAT_EQ(eng::Time::FixedStep(), c.fixedStep);
    EXPECT_FLOAT_EQ(eng::Time::MaxFrameStep(), 0.1f);
    EXPECT_TRUE(eng::Application::RunInBackground());
    EXPECT_EQ(eng::Application::TargetFrameRate(), c.targetFrameRate);
    EXPECT_EQ(eng::Application::VSyncCount(), c.vSyncCount);
}

INSTANTIATE_TEST_SUITE_P(Roles, AppBootstrapTest,
                         ::testing::Values(BootCase{"Client", {"quillmarch"}, 90, 1.0f / 90.0f, -1, 1},
                                           BootCase{"SlowClientStepsAtThirty", {"quillmarch"}, 20, 1.0f / 30.0f, -1, 1},
                                           // The server's frame rate is the configured rate, not the raised one.
                                           BootCase{"SlowServer", {"quillmarch", "-SERVER"}, 20, 1.0f / 30.0f, 20, 0},
                                           BootCase{"BatchMode", {"quillmarch", "-headless"}, 90, 1.0f / 90.0f, 90, 0}),
                         [](const ::testing::TestParamInfo<BootCase>& param) { return std::string(param.param.name); });

TEST(DedicatedServerTest, IsDecidedOnceFromTheArguments) {
    eng::ResetProcessState();
    eng::SetProcessArguments({"quillmarch", "-connect", "127.0.0.1"});
    EXPECT_FALSE(DedicatedServer::Active());
    eng::SetProcessArguments({"quillmarch", "-server"});
    EXPECT_FALSE(DedicatedServer::Active());  // kept for the life of the process
    eng::ResetProcessState();
    eng::SetProcessArguments({"quillmarch", "-server"});
    EXPECT_TRUE(DedicatedServer::Active());
    eng::ResetProcessState();
}

}  // namespace
}  // namespace qm
