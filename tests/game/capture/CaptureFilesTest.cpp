// Where captures are written: the desktop's user-dirs entries as it writes them, and file names
// that never land on an existing capture.

#include "game/capture/CaptureFiles.h"

#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>

#include "support/AccountServiceProcess.h"
#include "support/ScopedEnv.h"

namespace qm {
namespace {

// Runs the capture folder lookup and file naming against plain strings and temporary folders. The
// lookup is tested first as a pure parser, with the home passed in, and then through the
// environment and a file on disk. The last test takes names from Reserve one after another,
// writing to each file before asking for the next, because what already exists decides the next
// name.
TEST(CaptureFilesTest, ReadsTheUserDirsEntries) {
    const std::filesystem::path home = "/home/ada";
    struct Case {
        const char* text;
        std::optional<std::filesystem::path> folder;
    };
    // An entry counts only if the key matches exactly and the quoted value is absolute or starts
    // with $HOME. Blanks around the line and a carriage return are tolerated.
    const Case cases[] = {
        {"XDG_VIDEOS_DIR=\"$HOME/Videos\"\n", home / "Videos"},
        {"# written by the desktop\nXDG_MUSIC_DIR=\"$HOME/Music\"\nXDG_VIDEOS_DIR=\"$HOME/Filme\"\n", home / "Filme"},
        {"  XDG_VIDEOS_DIR=\"/data/clips\"  \r\n", std::filesystem::path("/data/clips")},
        {"XDG_VIDEOS_DIR=\"$HOME/\"\n", std::nullopt},  // the home itself: the folder is unset
        {"XDG_VIDEOS_DIR=$HOME/Videos\n", std::nullopt},
        {"XDG_VIDEOS_DIR=\"relative/clips\"\n", std::nullopt},
        {"XDG_VIDEOS_DIRS=\"$HOME/Other\"\n", std::nullopt},
        {"#XDG_VIDEOS_DIR=\"$HOME/Videos\"\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CaptureFiles::ReadUserDirs(c.text, "XDG_VIDEOS_DIR", home), c.folder) << c.text;
}

TEST(CaptureFilesTest, FallsBackToTheHomesFolders) {
    eng::test::TemporaryFolder home;
    const std::string config = (home.Path() / "config").string();
    const eng::test::ScopedEnv homeEnv("HOME", home.Path().string());
    // The config folder does not exist yet, so the first lookup runs without any user-dirs file.
    const eng::test::ScopedEnv configEnv("XDG_CONFIG_HOME", config);
    EXPECT_EQ(CaptureFiles::FolderFor(UserFolder::Pictures), home.Path() / "Pictures");
    std::filesystem::create_directories(config);
    // The unnamed stream closes at the end of this statement, so the text is on disk before the
    // next lookup reads it.
    std::ofstream(home.Path() / "config" / "user-dirs.dirs") << "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
    EXPECT_EQ(CaptureFiles::FolderFor(UserFolder::Pictures), home.Path() / "Bilder");
    // The file has no videos entry, so this folder falls back on its own while pictures follows
    // the file.
    EXPECT_EQ(CaptureFiles::FolderFor(UserFolder::Videos), home.Path() / "Videos");
}

TEST(CaptureFilesTest, NeverReusesANameThatIsTaken) {
    eng::test::TemporaryFolder root;
    // Neither folder exists yet, so Reserve has to create both for the writes below to land.
    const std::filesystem::path folder = root.Path() / "new" / "Videos";
    std::string error;
    std::set<std::filesystem::path> made;
    for (int i = 0; i < 3; ++i) {
        const std::filesystem::path file = CaptureFiles::Reserve(folder, "Quillmarch 2026", ".mp4", error);
        ASSERT_FALSE(file.empty()) << error;
        std::ofstream(file) << "capture " << i;
        // A name handed out twice would collapse in the set and leave fewer than three entries.
        made.insert(file);
    }
    EXPECT_EQ(made, (std::set<std::filesystem::path>{folder / "Quillmarch 2026.mp4", folder / "Quillmarch 2026 (2).mp4",
                                                     folder / "Quillmarch 2026 (3).mp4"}));
    std::stringstream first;
    first << std::ifstream(folder / "Quillmarch 2026.mp4").rdbuf();
    EXPECT_EQ(first.str(), "capture 0");

    // A regular file cannot hold a subfolder, so Reserve must fail with an empty path and a
    // message.
    const std::filesystem::path blocked = root.Path() / "a file";
    std::ofstream(blocked) << "x";
    EXPECT_TRUE(CaptureFiles::Reserve(blocked / "Videos", "clip", ".mp4", error).empty());
    EXPECT_FALSE(error.empty());
}

}  // namespace
}  // namespace qm
