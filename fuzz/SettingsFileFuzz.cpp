// The settings file as a player's machine may hold it after a crash, a full disk or a hand edit:
// each input is the whole file. A store opened over it and saved with one change of its own loses
// nothing: a file it could read keeps every member it had, one it could not is kept aside byte
// for byte, and the change is there when the file is read again.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/system/SettingsStore.h"
#include "support/AccountServiceProcess.h"
#include "support/FuzzCheck.h"

namespace {

constexpr const char* k_Key = "fuzz.mark";
constexpr const char* k_Value = "kept";

std::string ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Whether a file beside the settings holds exactly `text`: the bad file, set aside.
bool KeptAside(const std::filesystem::path& folder, const std::filesystem::path& file, const std::string& text) {
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path() != file && entry.path().filename().string().rfind(file.filename().string() + ".", 0) == 0 &&
            entry.path().extension() != ".lock" && ReadWhole(entry.path()) == text) {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Json = nlohmann::json;
    const eng::test::TemporaryFolder folder;
    QM_FUZZ_CHECK(!folder.Path().empty());
    const std::filesystem::path file = folder.Path() / "settings.json";
    const std::string text(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(file, std::ios::binary);
        out << text;
    }
    std::filesystem::permissions(file, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    eng::SettingsStore store(file);
    store.SetString(k_Key, k_Value);
    QM_FUZZ_CHECK(store.Save());
    QM_FUZZ_CHECK(eng::SettingsStore(file).GetString(k_Key) == k_Value);

    const Json before = Json::parse(text, nullptr, false);
    if (before.is_discarded() || !before.is_object()) {
        QM_FUZZ_CHECK(KeptAside(folder.Path(), file, text));
        return 0;
    }
    const Json after = Json::parse(ReadWhole(file), nullptr, false);
    QM_FUZZ_CHECK(after.is_object());
    for (auto it = before.begin(); it != before.end(); ++it) {
        if (it.key() == k_Key) continue;
        QM_FUZZ_CHECK(after.contains(it.key()) && after.at(it.key()) == it.value());
    }
    return 0;
}
