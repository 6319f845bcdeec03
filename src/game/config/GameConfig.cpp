#include "game/config/GameConfig.h"

#include <cstdlib>

#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Resources.h"
#include "game/config/ConfigLoader.h"

namespace qm {

namespace {

std::optional<GameConfig> s_Instance;

// Tests forget the loaded root between cases, so each one can load its own.
void RegisterReset() {
    static bool registered = false;
    if (registered) return;
    registered = true;
    eng::RegisterProcessReset([] { s_Instance.reset(); });
}

}  // namespace

const GameConfig& GameConfig::Instance() {
    RegisterReset();
    if (s_Instance) return *s_Instance;
    const std::optional<std::string> text = eng::ReadResourceText(ResourceFile);
    if (!text) {
        eng::LogWarning(
            "[Quillmarch] Resources/QuillmarchConfig missing; using in-memory defaults. Run Quillmarch > Build "
            "Prototype.");
        s_Instance = CreateDefault();
        return *s_Instance;
    }
    ConfigLoadResult loaded = LoadGameConfig(*text, ResourceFile);
    if (!loaded.Ok()) {
        // Running on with half a configuration would fight with settings nobody chose.
        eng::LogError("[Quillmarch] {}", loaded.error);
        std::exit(1);
    }
    s_Instance = std::move(loaded.config);
    return *s_Instance;
}

GameConfig GameConfig::CreateDefault() {
    GameConfig config;
    config.anatomy.ResetToDefaults(config.avatar);
    config.configVersion = CurrentVersion;
    return config;
}

void GameConfig::SetInstance(GameConfig config) {
    RegisterReset();
    s_Instance = std::move(config);
}

}  // namespace qm
