#pragma once
// Where the tablet's videos and photos go: the user's own videos and pictures folders as the desktop
// names them, each file under a fresh name so that no capture ever replaces another.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qm {

enum class UserFolder { Videos, Pictures };

struct CaptureFiles {
    // The folder named for `folder` in the desktop's user-dirs file, else ~/Videos or ~/Pictures,
    // else the working folder when not even a home is known.
    static std::filesystem::path FolderFor(UserFolder folder);
    // The folder a user-dirs text gives for its key ("XDG_VIDEOS_DIR"...), with $HOME put in; none
    // when the key is absent, unquoted or names the home itself (the desktop's way of "unset").
    static std::optional<std::filesystem::path> ReadUserDirs(std::string_view text, std::string_view key,
                                                             const std::filesystem::path& home);
    // Makes the folder when missing and creates a new empty file "<stem><extension>" in it, or
    // "<stem> (2)<extension>" and onwards when that is taken; creation is exclusive, so two captures
    // in the same second still get two files. Empty (with `error` set) when nothing can be made.
    static std::filesystem::path Reserve(const std::filesystem::path& folder, std::string_view stem,
                                         std::string_view extension, std::string& error);
    // "Quillmarch 2026-03-14 18-05-09", the local time of a capture.
    static std::string Stem();
};

}  // namespace qm
