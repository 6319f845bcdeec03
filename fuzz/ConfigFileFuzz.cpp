// The configuration asset as the game reads it at start: each input is the whole file. It loads,
// or fails with an error that names the file, leaving the plain defaults in force.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "game/config/ConfigLoader.h"
#include "support/FuzzCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    constexpr std::string_view k_File = "fuzzed.json";
    const qm::ConfigLoadResult result =
        qm::LoadGameConfig(std::string_view(reinterpret_cast<const char*>(data), size), k_File);
    if (!result.Ok()) QM_FUZZ_CHECK(result.error.rfind(k_File, 0) == 0);
    return 0;
}
