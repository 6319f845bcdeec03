/*
 * Runs the settings store against real files, each case in a temporary configuration home named by
 * the environment. Most cases save through one store and read back through another, so the answer
 * comes from the disk and not from memory. Between them they cover typed values, damaged or
 * unreadable files, saves that fail and can be tried again, and several stores or processes
 * writing one file. Two rules run through them: content that cannot be read is never written over,
 * and stored secrets do not show up in the log. The process-wide store takes its path from the
 * environment, so the state is reset after the variables change.
 */
#include "engine/system/SettingsStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"

namespace eng {
namespace {

namespace fs = std::filesystem;

// Reads the bytes as they are. A file that cannot be opened gives an empty text, not an error.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces the content directly, without the store or its lock, as another program might. The
// stream closes on return, so the next reader sees the whole text.
void WriteText(const fs::path& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Keeps the permission bits and drops the file type. A path that cannot be examined gives 0, which
// matches none of the modes expected here.
mode_t Mode(const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? (info.st_mode & 07777) : 0;
}

// Sorted because a directory is listed in no particular order.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Each case gets its own configuration home, and the variables are put back afterwards.
class SettingsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "settings-test-XXXXXX").string();
        // mkdtemp writes the final name over the X's, so it needs a buffer it may change, and the
        // pattern holds the real path only after the call.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Root = pattern;
        // The old values must be taken before the first setenv, or TearDown would put back the
        // test's own.
        Remember("XDG_CONFIG_HOME");
        Remember("HOME");
        ::setenv("XDG_CONFIG_HOME", (m_Root / "config").c_str(), 1);
        ResetProcessState();
    }
    void TearDown() override {
        for (const auto& [name, value] : m_Saved) {
            // A variable that was not set is removed again, since setting it to an empty text
            // would not be the same state.
            if (value) {
                ::setenv(name.c_str(), value->c_str(), 1);
            } else {
                ::unsetenv(name.c_str());
            }
        }
        ResetProcessState();
        // With an error code, a clean-up that fails does not throw out of TearDown.
        std::error_code error;
        fs::remove_all(m_Root, error);
    }
    void Remember(const char* name) {
        const char* value = std::getenv(name);
        // Copied at once, because a later setenv may invalidate the pointer that getenv gave. An
        // empty optional stands for a variable that was not set.
        m_Saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
    fs::path Folder() const { return m_Root / "config" / "quillmarch"; }
    fs::path File() const { return Folder() / "settings.json"; }
    // The files beside the settings whose names begin with the settings' name and the suffix.
    std::vector<fs::path> SetAside(const std::string& suffix) const {
        // The iterator throws if the folder does not exist, so call this only once it has been
        // made.
        std::vector<fs::path> found;
        for (const auto& entry : fs::directory_iterator(Folder())) {
            // A search from the end that may start no later than 0 can match only at the
            // beginning, which makes this a prefix test.
            if (entry.path().filename().string().rfind("settings.json" + suffix, 0) == 0) found.push_back(entry.path());
        }
        return found;
    }

    fs::path m_Root;
    std::vector<std::pair<std::string, std::optional<std::string>>> m_Saved;
};

TEST_F(SettingsStoreTest, ValuesKeepTheirTypeAcrossASave) {
    SettingsStore store(SettingsStore::DefaultFile());
    EXPECT_FALSE(store.Has("qm.turn"));
    EXPECT_EQ(store.GetInt("qm.turn", 3), 3);
    store.SetInt("qm.turn", 45);
    store.SetFloat("qm.voice.volume", 0.8f);
    store.SetString("quillmarch.device.main", "credential");
    // Set and deleted before any save, so the key must not reach the file at all.
    store.SetInt("qm.gone", 1);
    store.Delete("qm.gone");
    EXPECT_TRUE(store.HasUnsavedChanges());
    ASSERT_TRUE(store.Save());
    EXPECT_FALSE(store.HasUnsavedChanges());

    const SettingsStore reread(SettingsStore::DefaultFile());
    EXPECT_EQ(reread.GetInt("qm.turn", 0), 45);
    // Numbers widen in one direction only: the integer 45 reads as 45.0, while 0.8 asked for as an
    // integer gives the fallback below.
    EXPECT_EQ(reread.GetFloat("qm.turn", 0.0f), 45.0f);
    // Compared exactly: the way through text and back must not cost a float any precision.
    EXPECT_EQ(reread.GetFloat("qm.voice.volume", 0.0f), 0.8f);
    EXPECT_EQ(reread.GetString("quillmarch.device.main", ""), "credential");
    EXPECT_FALSE(reread.Has("qm.gone"));
    // Asked for as another type, a value gives the fallback.
    EXPECT_EQ(reread.GetInt("qm.voice.volume", -1), -1);
    EXPECT_EQ(reread.GetString("qm.turn", "none"), "none");
    EXPECT_EQ(reread.GetFloat("quillmarch.device.main", 2.5f), 2.5f);

    // The file may hold credentials, so nobody but its owner gets access to it or to its folder.
    EXPECT_EQ(Mode(File()), 0600u);
    EXPECT_EQ(Mode(Folder()), 0700u);
    // Nothing but the settings and their lock is left behind.
    EXPECT_EQ(Names(Folder()), (std::vector<std::string>{"settings.json", "settings.json.lock"}));
}

TEST_F(SettingsStoreTest, BadValuesAndOddFilesDoNotBreakTheStore) {
    LogCapture log;
    SettingsStore store(File());
    // JSON has no way to write these values. Each refusal logs the key once, which makes the count
    // of 2 below.
    EXPECT_FALSE(store.SetFloat("qm.voice.volume", std::numeric_limits<float>::quiet_NaN()));
    EXPECT_FALSE(store.SetFloat("qm.voice.volume", std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(store.Has("qm.voice.volume"));
    EXPECT_EQ(log.Count("qm.voice.volume"), 2);
    // Bytes that are not UTF-8 are written as replacement characters rather than failing.
    store.SetString("qm.name", "ab\xff");
    ASSERT_TRUE(store.Save());

    // Keys of other kinds and numbers out of range are kept in the file but read as fallbacks.
    std::string text = ReadText(File());
    // The new members go right after the opening brace and end in a comma, which is valid only
    // because qm.name already follows.
    text.insert(text.find('{') + 1,
                R"("other": [1, 2], "big": 1e300, "huge": 99999999999, "unsigned": 18446744073709551615,)");
    WriteText(File(), text);
    SettingsStore reread(File());
    // EF BF BD is the UTF-8 form of U+FFFD, the replacement character, standing here for the
    // single byte FF.
    EXPECT_EQ(reread.GetString("qm.name", ""), "ab\xEF\xBF\xBD");
    EXPECT_FALSE(reread.Has("other"));
    // 1e300 is beyond the largest float, about 3.4e38, so the fallback comes back. 99999999999 is
    // too large for a 32-bit int but fits a float, and the unsigned value, 2^64 - 1, lies beyond
    // the signed 64-bit range and must still read as a float.
    EXPECT_EQ(reread.GetFloat("big", 1.0f), 1.0f);
    EXPECT_EQ(reread.GetInt("huge", 7), 7);
    EXPECT_EQ(reread.GetFloat("huge", 7.0f), 99999999999.0f);
    EXPECT_EQ(reread.GetFloat("unsigned", 0.0f), 18446744073709551615.0f);
    // Saving an unrelated key must carry along the members the store has no type for.
    reread.SetInt("qm.turn", 30);
    ASSERT_TRUE(reread.Save());
    EXPECT_NE(ReadText(File()).find(R"("other": [)"), std::string::npos);
}

TEST_F(SettingsStoreTest, ACorruptFileIsSetAsideAndNeverOverwritten) {
    fs::create_directories(Folder());
    // The closing quote and brace are missing, so the text does not parse. It contains a
    // recognisable secret so that a log line quoting the content would be noticed.
    const std::string corrupt = R"({"quillmarch.device.main": "secret-credential)";
    WriteText(File(), corrupt);

    LogCapture log;
    SettingsStore store(File());
    EXPECT_FALSE(store.Has("quillmarch.device.main"));
    ASSERT_EQ(log.Count(".corrupt-"), 1);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Warning);
    EXPECT_EQ(log.Count("secret-credential"), 0);
    const auto kept = SetAside(".corrupt-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadText(kept[0]), corrupt);
    // The move happens on opening, not at the first save, so the name is already free.
    EXPECT_FALSE(fs::exists(File()));

    store.SetString("quillmarch.device.main", "token-5d1c");
    ASSERT_TRUE(store.Save());
    EXPECT_EQ(ReadText(kept[0]), corrupt);
    EXPECT_EQ(SettingsStore(File()).GetString("quillmarch.device.main", ""), "token-5d1c");

    // A file that turns bad while a store is open is set aside at the save, beside the first.
    WriteText(File(), "[1, 2]");
    // The text just written is valid JSON but not an object, and that is enough to count as
    // corrupt.
    store.SetInt("qm.turn", 15);
    ASSERT_TRUE(store.Save());
    // Two files means that the second was given a name of its own and did not replace the first.
    EXPECT_EQ(SetAside(".corrupt-").size(), 2u);
    EXPECT_EQ(SettingsStore(File()).GetInt("qm.turn", 0), 15);
    EXPECT_EQ(log.Count("secret-credential"), 0);
    EXPECT_EQ(log.Count("token-5d1c"), 0);
}

TEST_F(SettingsStoreTest, ABadFileThatCannotBeMovedIsNeverWrittenOver) {
    // A name so long that no longer name can stand beside it: the file cannot be set aside.
    fs::create_directories(Folder());
    // File names are commonly limited to 255 bytes. This one fits with 240, but .corrupt- brings
    // it to 249 and leaves only six for whatever follows.
    const fs::path file = Folder() / std::string(240, 's');
    const std::string corrupt = "{\"quillmarch.device.main\": ";
    WriteText(file, corrupt);
    LogCapture log;
    SettingsStore store(file);
    EXPECT_EQ(log.Count("nor moved aside"), 1);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    store.SetString("quillmarch.device.main", "token-3a7f");
    // With the bad content still in place the save must fail, and the change stays pending in
    // memory.
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.HasUnsavedChanges());
    EXPECT_EQ(ReadText(file), corrupt);
    EXPECT_EQ(log.Count("token-3a7f"), 0);
}

TEST_F(SettingsStoreTest, AnUnreadableFileIsSetAsideToo) {
    // A folder where the file belongs cannot be read as a file, even by the superuser.
    fs::create_directories(File());
    // The file inside shows that the folder was moved with its content and not emptied or
    // recreated.
    WriteText(File() / "inside", "kept");
    LogCapture log;
    SettingsStore store(File());
    EXPECT_EQ(log.Count(".unreadable-"), 1);
    const auto kept = SetAside(".unreadable-");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(ReadText(kept[0] / "inside"), "kept");
    store.SetInt("qm.turn", 15);
    EXPECT_TRUE(store.Save());
}

TEST_F(SettingsStoreTest, AFailedSaveKeepsItsChanges) {
    // The configuration home is a file, so no folder can be made in it.
    WriteText(m_Root / "config", "not a folder");
    LogCapture log;
    SettingsStore store(SettingsStore::DefaultFile());
    store.SetString("quillmarch.device.main", "token-9e2b");
    EXPECT_FALSE(store.Save());
    EXPECT_TRUE(store.HasUnsavedChanges());
    EXPECT_EQ(store.GetString("quillmarch.device.main", ""), "token-9e2b");
    EXPECT_GE(log.Count("could not be made"), 1);
    EXPECT_EQ(log.Count("token-9e2b"), 0);

    fs::remove(m_Root / "config");
    // The failed save kept the change pending, so the same store can simply save again once the
    // obstacle is gone, without setting the value anew.
    EXPECT_TRUE(store.Save());
    EXPECT_EQ(SettingsStore(SettingsStore::DefaultFile()).GetString("quillmarch.device.main", ""), "token-9e2b");
}

TEST_F(SettingsStoreTest, TheFolderFallsBackToHome) {
    ::setenv("HOME", (m_Root / "home").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", "", 1);
    // An empty XDG_CONFIG_HOME counts as not set.
    EXPECT_EQ(SettingsStore::DefaultFile(), m_Root / "home" / ".config" / "quillmarch" / "settings.json");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(SettingsStore::DefaultFolder(), m_Root / "home" / ".config" / "quillmarch");
    ::unsetenv("HOME");
    // With neither variable there is no place for the file and the path is empty. A store can
    // still be made on it and take values, but its save fails and says so.
    EXPECT_TRUE(SettingsStore::DefaultFile().empty());
    LogCapture log;
    SettingsStore nowhere(SettingsStore::DefaultFile());
    nowhere.SetInt("qm.turn", 1);
    EXPECT_FALSE(nowhere.Save());
    EXPECT_EQ(log.Count("could not be saved"), 1);

    // The process's own store follows the variables once its state is reset.
    ::setenv("XDG_CONFIG_HOME", (m_Root / "other").c_str(), 1);
    ResetProcessState();
    EXPECT_EQ(StoredSettings().File(), m_Root / "other" / "quillmarch" / "settings.json");
    StoredSettings().SetInt("qm.turn", 90);
    ASSERT_TRUE(StoredSettings().Save());
    EXPECT_EQ(SettingsStore(m_Root / "other" / "quillmarch" / "settings.json").GetInt("qm.turn", 0), 90);
}

TEST_F(SettingsStoreTest, AStoreSavesOnlyItsOwnChanges) {
    {
        SettingsStore first(File());
        first.SetString("old", "x");
        first.SetString("shared", "first");
        ASSERT_TRUE(first.Save());
    }
    // Both stores are open before either saves, so a has already read old, and shared as first,
    // when b changes the file.
    SettingsStore a(File());
    SettingsStore b(File());
    b.SetInt("b", 2);
    b.Delete("old");
    ASSERT_TRUE(b.Save());
    a.SetInt("a", 1);
    a.SetString("shared", "a");
    // The save must lay a's own changes over what the file holds now. Writing out all that a had
    // read would bring old back and lose b's key. Afterwards a itself sees the merged result.
    ASSERT_TRUE(a.Save());
    // a read "old" before b deleted it, but never touched it: b's deletion holds.
    EXPECT_FALSE(a.Has("old"));
    EXPECT_EQ(a.GetInt("b", 0), 2);
    const SettingsStore after(File());
    EXPECT_EQ(after.GetInt("a", 0), 1);
    EXPECT_EQ(after.GetInt("b", 0), 2);
    EXPECT_EQ(after.GetString("shared", ""), "a");
    EXPECT_FALSE(after.Has("old"));
}

TEST_F(SettingsStoreTest, ProcessesSavingAtOnceLoseNoKeys) {
    constexpr int k_Writers = 4;
    constexpr int k_KeysEach = 40;
    {
        SettingsStore seed(File());
        seed.SetString("seed", "kept");
        // One key for each writer to delete. A writer that wrote back everything it had once read
        // would revive the keys others have deleted.
        for (int w = 0; w < k_Writers; ++w) seed.SetInt("doomed." + std::to_string(w), w);
        ASSERT_TRUE(seed.Save());
    }
    // The writers wait on a pipe so that they start together.
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int w = 0; w < k_Writers; ++w) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::close(gate[1]);
            char go = 0;
            // Nothing is ever written to the pipe. read returns 0 at end of file, which comes only
            // when every copy of the write end is closed, including the one each child inherits.
            const bool opened = ::read(gate[0], &go, 1) == 0;
            SettingsStore store(File());
            bool ok = opened;
            for (int k = 0; k < k_KeysEach; ++k) {
                store.SetInt("writer." + std::to_string(w) + "." + std::to_string(k), k);
                // Deleted halfway, at k = 20, so that the deletion falls between saves of this
                // writer and not at either end.
                if (k == k_KeysEach / 2) store.Delete("doomed." + std::to_string(w));
                // Save stands first so that it still runs after an earlier failure. The other way
                // round, one failure would skip all later saves.
                ok = store.Save() && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        children.push_back(pid);
    }
    ::close(gate[0]);
    ::close(gate[1]);  // end of file: every writer starts
    // All writers must have ended before the file is read, or keys could be missing merely because
    // they were not saved yet.
    for (const pid_t pid : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    const SettingsStore after(File());
    EXPECT_EQ(after.GetString("seed", ""), "kept");
    for (int w = 0; w < k_Writers; ++w) {
        EXPECT_FALSE(after.Has("doomed." + std::to_string(w)));
        for (int k = 0; k < k_KeysEach; ++k) {
            // The values run from 0 to 39, so a fallback of -1 cannot be mistaken for a saved one.
            EXPECT_EQ(after.GetInt("writer." + std::to_string(w) + "." + std::to_string(k), -1), k) << w << " " << k;
        }
    }
    // A writer that had met a half-written file would have set it aside as corrupt.
    EXPECT_TRUE(SetAside(".corrupt-").empty());
}

}  // namespace
}  // namespace eng
