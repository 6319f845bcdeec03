/*
 * Finds the desktop's videos or pictures folder and claims unused file names for new captures.
 * FolderFor locates the user-dirs text, hands it to ReadUserDirs, which only parses, and falls
 * back step by step when no usable entry comes out. Reserve makes the folder and creates the file
 * itself, so the path it returns names an empty file that already exists. Nothing is remembered
 * between calls: the environment and the disk are read afresh each time.
 */
#include "game/capture/CaptureFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>
#include <system_error>

#include <fmt/format.h>

namespace qm {
namespace {

constexpr int k_MostTries = 1000;  // names "(2)" to "(1000)"; beyond that something else is wrong

// An unset HOME and an empty one give the same empty path, so callers need only test empty().
std::filesystem::path Home() {
    const char* home = std::getenv("HOME");
    return home && *home ? std::filesystem::path(home) : std::filesystem::path();
}

// A non-empty XDG_CONFIG_HOME wins and HOME is then not consulted. The empty path means there is
// nowhere to look.
std::filesystem::path UserDirsFile() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config) return std::filesystem::path(config) / "user-dirs.dirs";
    const std::filesystem::path home = Home();
    return home.empty() ? std::filesystem::path() : home / ".config" / "user-dirs.dirs";
}

}  // namespace

// The first line that carries the key decides: a bad value there ends the search and later lines
// are not tried. With home /home/me, the line XDG_VIDEOS_DIR="$HOME/Clips" gives /home/me/Clips.
std::optional<std::filesystem::path> CaptureFiles::ReadUserDirs(std::string_view text, std::string_view key,
                                                                const std::filesystem::path& home) {
    std::istringstream lines{std::string(text)};
    std::string line;
    while (std::getline(lines, line)) {
        const size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        // The '=' must follow the key directly, so a key that is only the beginning of a longer
        // one does not match. The size test comes first because it guards the index after it.
        if (line.compare(start, key.size(), key) != 0 || line.size() <= start + key.size() ||
            line[start + key.size()] != '=')
            continue;
        std::string value = line.substr(start + key.size() + 1);
        // getline takes off only the newline; a carriage return or blank left at the end would
        // hide the closing quote.
        while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r'))
            value.pop_back();
        // The length test keeps a single quote mark from passing as both the opening and the
        // closing one.
        if (value.size() < 2 || value.front() != '"' || value.back() != '"') return std::nullopt;
        value = value.substr(1, value.size() - 2);
        std::filesystem::path folder;
        if (value.rfind("$HOME", 0) == 0) {
            if (home.empty()) return std::nullopt;
            std::string rest = value.substr(5);
            // "$HOMEWORK/x" leaves "WORK/x" here and is refused. Leading slashes are then dropped,
            // because joining an absolute path would replace home instead of extending it.
            if (!rest.empty() && rest.front() != '/') return std::nullopt;
            while (!rest.empty() && rest.front() == '/') rest.erase(rest.begin());
            folder = rest.empty() ? home : home / rest;
        } else if (!value.empty() && value.front() == '/') {
            folder = value;
        } else {
            return std::nullopt;
        }
        // A user-dirs entry pointing at the home itself is how the desktop says the folder is unset.
        if (folder.lexically_normal() == home.lexically_normal()) return std::nullopt;
        return folder;
    }
    return std::nullopt;
}

std::filesystem::path CaptureFiles::FolderFor(UserFolder folder) {
    const std::filesystem::path home = Home();
    const std::string_view key = folder == UserFolder::Videos ? "XDG_VIDEOS_DIR" : "XDG_PICTURES_DIR";
    const std::filesystem::path dirs = UserDirsFile();
    if (!dirs.empty()) {
        std::ifstream in(dirs);
        if (in) {
            std::stringstream text;
            text << in.rdbuf();
            if (auto found = ReadUserDirs(text.str(), key, home)) return *found;
        }
    }
    const char* name = folder == UserFolder::Videos ? "Videos" : "Pictures";
    // A missing file, an absent key and a refused value all end up here.
    return home.empty() ? std::filesystem::current_path() / name : home / name;
}

std::filesystem::path CaptureFiles::Reserve(const std::filesystem::path& folder, std::string_view stem,
                                            std::string_view extension, std::string& error) {
    std::error_code made;
    std::filesystem::create_directories(folder, made);
    if (made) {
        error = fmt::format("cannot make the folder {}: {}", folder.string(), made.message());
        return {};
    }
    // The first try uses the bare stem and the second adds " (2)", so there is never a " (1)".
    for (int attempt = 1; attempt <= k_MostTries; ++attempt) {
        const std::string name =
            attempt == 1 ? fmt::format("{}{}", stem, extension) : fmt::format("{} ({}){}", stem, attempt, extension);
        const std::filesystem::path path = folder / name;
        // O_EXCL makes the test for an existing file and its creation one step, so another process
        // cannot take the name in between.
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
            return path;
        }
        // Only a taken name is worth another try; a missing permission, say, would fail the same
        // way for the next number.
        if (errno != EEXIST) {
            error = fmt::format("cannot create {}: {}", path.string(), std::strerror(errno));
            return {};
        }
    }
    error = fmt::format("every name for {} in {} is taken", stem, folder.string());
    return {};
}

std::string CaptureFiles::Stem() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    // The time is written with hyphens since the text becomes part of a file name. The result is
    // 30 characters for a four-digit year, well within the buffer.
    std::strftime(text, sizeof(text), "Quillmarch %Y-%m-%d %H-%M-%S", &local);
    return text;
}

}  // namespace qm
