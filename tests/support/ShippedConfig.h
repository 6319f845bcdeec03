#pragma once
// The configuration the program ships, read from the assets as the program reads it and made the
// game's own: its catalog stocks the shop and names the boards' items. Header-only.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>

#include "engine/system/Resources.h"
#include "game/config/ConfigLoader.h"
#include "game/config/GameConfig.h"

namespace qm::test {

// Fails, saying why, when the asset is missing or does not load; the game's configuration is then
// left as it was.
inline ::testing::AssertionResult InstallShippedConfig() {
    const std::optional<std::string> asset = eng::ReadResourceText(GameConfig::ResourceFile);
    if (!asset.has_value()) return ::testing::AssertionFailure() << "no " << GameConfig::ResourceFile << " in the assets";
    ConfigLoadResult loaded = LoadGameConfig(*asset);
    if (!loaded.Ok()) return ::testing::AssertionFailure() << loaded.error;
    GameConfig::SetInstance(std::move(loaded.config));
    return ::testing::AssertionSuccess();
}

}  // namespace qm::test
