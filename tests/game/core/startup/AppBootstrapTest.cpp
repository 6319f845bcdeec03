/*
 * Runs the start-up step and reads back what it leaves in the engine's process-wide settings. The
 * arguments and the configuration are put in place before Init, since its results depend on both.
 * That state outlives a single test, so it is reset before and after use. The server role, which
 * decides the frame pacing, also has a test of its own because its answer is kept once given.
 */
#include "game/core/startup/AppBootstrap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "engine/scene/Application.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/config/GameConfig.h"
#include "game/core/Layers.h"
#include "game/session/DedicatedServer.h"

namespace qm {
namespace {

struct BootCase {
    const char* name;
    std::vector<std::string> arguments;
    int physicsRate;
    // Seconds per physics step. A rate of 90 gives 1 / 90, but a configured 20 is raised to 30 and
    // gives 1 / 30.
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
    // Starts with vertical sync on, so a 0 afterwards can only come from Init.
    eng::Application::SetVSyncCount(1);

    AppBootstrap::Init();

    EXPECT_FLOAT_EQ(eng::Time::FixedStep(), c.fixedStep);
    EXPECT_FLOAT_EQ(eng::Time::MaxFrameStep(), 0.1f);
    EXPECT_TRUE(eng::Application::RunInBackground());
    EXPECT_EQ(eng::Application::TargetFrameRate(), c.targetFrameRate);
    EXPECT_EQ(eng::Application::VSyncCount(), c.vSyncCount);
}

// The server argument is matched without regard to case, as -SERVER shows, and -headless gets the
// same pacing: the configured rate as the frame rate, and no vertical sync.
INSTANTIATE_TEST_SUITE_P(Roles, AppBootstrapTest,
                         ::testing::Values(BootCase{"Client", {"quillmarch"}, 90, 1.0f / 90.0f, -1, 1},
                                           BootCase{"SlowClientStepsAtThirty", {"quillmarch"}, 20, 1.0f / 30.0f, -1, 1},
                                           // The server's frame rate is the configured rate, not the raised one.
                                           BootCase{"SlowServer", {"quillmarch", "-SERVER"}, 20, 1.0f / 30.0f, 20, 0},
                                           BootCase{"BatchMode", {"quillmarch", "-headless"}, 90, 1.0f / 90.0f, 90, 0}),
                         [](const ::testing::TestParamInfo<BootCase>& param) { return std::string(param.param.name); });

TEST(AppBootstrapPhysicsTest, WritesTheLayerRuleAndRaisesTheSolverIterations) {
    eng::ResetProcessState();
    GameConfig::SetInstance(GameConfig::CreateDefault());
    // An engine pair set apart beforehand stays as the engine has it.
    eng::Physics::IgnoreLayerCollision(1, 2);
    AppBootstrap::Init();

    int differ = 0;
    for (int a = 0; a < eng::Physics::k_LayerCount; ++a) {
        for (int b = 0; b < eng::Physics::k_LayerCount; ++b) {
            const bool ignored = eng::Physics::GetIgnoreLayerCollision(a, b);
            // One custom layer is enough to bring a pair under the game's rule.
            if (Layers::IsCustom(a) || Layers::IsCustom(b)) {
                EXPECT_EQ(ignored, !Layers::ShouldCollide(a, b)) << a << " and " << b;
                // Counts the pairs kept apart, so that a rule under which everything collides
                // cannot pass unnoticed.
                differ += ignored ? 1 : 0;
            } else {
                EXPECT_EQ(ignored, (a == 1 && b == 2) || (a == 2 && b == 1)) << a << " and " << b;
            }
        }
    }
    EXPECT_GT(differ, 0) << "the game's rule keeps some of its layers apart";
    EXPECT_EQ(eng::Physics::DefaultSolverIterations(), 8);

    // More iterations asked for before start-up are kept.
    eng::ResetProcessState();
    GameConfig::SetInstance(GameConfig::CreateDefault());
    // Init treats 8 as a minimum, so 12 must survive it.
    eng::Physics::SetDefaultSolverIterations(12);
    AppBootstrap::Init();
    EXPECT_EQ(eng::Physics::DefaultSolverIterations(), 12);
    eng::ResetProcessState();
}

TEST(DedicatedServerTest, IsDecidedOnceFromTheArguments) {
    eng::ResetProcessState();
    eng::SetProcessArguments({"quillmarch", "-connect", "127.0.0.1"});
    // This first call settles the answer as false, so the new arguments below change nothing until
    // the process state is reset.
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
