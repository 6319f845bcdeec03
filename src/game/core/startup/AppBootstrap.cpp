#include "game/core/startup/AppBootstrap.h"

#include <algorithm>

#include "engine/physics/Physics.h"
#include "engine/scene/Application.h"
#include "engine/system/Time.h"
#include "game/config/GameConfig.h"
#include "game/core/Layers.h"
#include "game/session/DedicatedServer.h"

namespace qm {
namespace {

constexpr int k_LowestPhysicsRate = 30;     // steps per s; slower physics lets blades tunnel
constexpr float k_MaxFrameStep = 0.1f;      // s of game time one frame may hand the game logic
constexpr int k_LeastSolverIterations = 8;  // fewer let stacked props and held blades sink into each other

}  // namespace

void AppBootstrap::Init() {
    // The first use of the configuration: it loads here, or warns and keeps the code defaults.
    const GameConfig& cfg = GameConfig::Instance();

    eng::Time::SetFixedStep(1.0f / static_cast<float>(std::max(k_LowestPhysicsRate, cfg.physicsRate)));
    eng::Time::SetMaxFrameStep(k_MaxFrameStep);
    Layers::ApplyCollisionMatrix();
    eng::Physics::SetDefaultSolverIterations(
        std::max(k_LeastSolverIterations, eng::Physics::DefaultSolverIterations()));

    // A headset game must keep its network session alive while the system menu has focus.
    eng::Application::SetRunInBackground(true);

    // Without a display nothing paces the loop, so a server ticks at its physics rate as configured.
    if (eng::Application::IsBatchMode() || DedicatedServer::Active()) {
        eng::Application::SetTargetFrameRate(cfg.physicsRate);
        eng::Application::SetVSyncCount(0);
    }
}

}  // namespace qm
