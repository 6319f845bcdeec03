/*
 * Picks the assets folder, turns relative names into paths inside it and reads whole files. The
 * folder is looked up again on each call, so a new override counts at once.
 */
#include "engine/system/Resources.h"

#include <unistd.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "engine/system/ProcessState.h"

namespace eng {

namespace {

std::filesystem::path& Override() {
    static std::filesystem::path root;
    return root;
}

// The link names the running program itself, whatever the working folder. Empty when it cannot be
// read.
std::filesystem::path ProgramFolder() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::filesystem::path() : self.parent_path();
}

bool IsFolder(const std::filesystem::path& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

}  // namespace

void SetAssetRoot(std::filesystem::path root) { Override() = std::move(root); }

std::filesystem::path AssetRoot() {
    if (!Override().empty()) return Override();
    const std::filesystem::path program = ProgramFolder();
    // In order of preference: for /opt/q/bin/game these are /opt/q/bin/assets,
    // /opt/q/share/quillmarch/assets, then the source tree.
    const std::filesystem::path candidates[] = {
        program / "assets",
        program.parent_path() / "share" / "quillmarch" / "assets",
        std::filesystem::path(QM_SOURCE_ASSETS),
    };
    for (const auto& candidate : candidates) {
        if (IsFolder(candidate)) return candidate;
    }
    // Returned even though it is not a folder, so callers get a path in which lookups simply find
    // nothing.
    return candidates[2];
}

std::optional<std::filesystem::path> FindResource(std::string_view relativePath) {
    const std::filesystem::path relative(relativePath);
    // A resource name never leaves the assets folder.
    if (relative.is_absolute()) return std::nullopt;
    // Compares whole parts: "a/../b" is refused, while a file called "a..b" is allowed.
    for (const auto& part : relative) {
        if (part == "..") return std::nullopt;
    }
    std::filesystem::path full = AssetRoot() / relative;
    std::error_code error;
    if (!std::filesystem::is_regular_file(full, error)) return std::nullopt;
    return full;
}

std::optional<std::string> ReadResourceText(std::string_view relativePath) {
    const auto path = FindResource(relativePath);
    if (!path) return std::nullopt;
    std::ifstream in(*path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    // An empty file gives an empty string, which differs from the nothing given for a missing one.
    return text.str();
}

}  // namespace eng
