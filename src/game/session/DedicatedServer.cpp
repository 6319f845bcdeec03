/*
 * Answers the server question from a cached reading of the process arguments, which a process
 * reset clears, so the next call reads them again.
 */
#include "game/session/DedicatedServer.h"

#include <optional>

#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"
#include "engine/xr/XrSystem.h"
#include "game/core/CommandLine.h"

namespace qm {
namespace {

std::optional<bool> s_Active;

const bool k_ResetRegistered = [] {
    eng::RegisterProcessReset([] { s_Active.reset(); });
    return true;
}();

}  // namespace

bool DedicatedServer::Active() {
    if (!s_Active) s_Active = CommandLine::Has("-server");
    return *s_Active;
}

// On a client this returns before touching the headset runtime.
void DedicatedServer::ShutdownXR() {
    if (!Active()) return;
    eng::XrSystem::ShutdownRuntime();
    eng::LogInfo("[Quillmarch] Dedicated server mode");
}

}  // namespace qm
