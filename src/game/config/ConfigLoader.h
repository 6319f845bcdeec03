#pragma once
// Reading the configuration asset. The asset is a JSON object shaped like GameConfig: each key
// names a field, and a key left out keeps the field's code default. Vectors are arrays [x, y, z],
// colours [r, g, b, a] (linear), ranges [min, max]; enumerations are their integer values; a
// list in the asset replaces the whole default list, each row starting from zeros. A broken text
// or a value of the wrong type is an error naming the file and the key; an unknown key is only a
// warning.

#include <string>
#include <string_view>

#include "game/config/GameConfig.h"

namespace qm {

struct ConfigLoadResult {
    GameConfig config;  // the defaults overlaid with the asset; the plain defaults after an error
    std::string error;  // "<file>: <key>: <problem>", empty when the asset loaded

    bool Ok() const { return error.empty(); }
};

// Reads an asset's text over the in-memory defaults. Unknown keys are logged as warnings; the
// error, if any, is left to the caller to report.
ConfigLoadResult LoadGameConfig(std::string_view text, std::string_view fileName = GameConfig::ResourceFile);

}  // namespace qm
