#pragma once
// Files that only their owner may read or write, as the stored settings need them: folders made
// for the owner alone, an exclusive lock shared by every process of the user, a whole-file
// replacement that a reader or a crash never sees half done, and moving a bad file aside.
// Failures are logged with the path and the reason, never with the contents.

#include <filesystem>
#include <string>
#include <string_view>

namespace eng {

// Holds an exclusive lock on `path` (made if missing) while it lives; waits for other holders.
class PrivateFileLock {
public:
    explicit PrivateFileLock(const std::filesystem::path& path);
    ~PrivateFileLock();
    PrivateFileLock(const PrivateFileLock&) = delete;
    PrivateFileLock& operator=(const PrivateFileLock&) = delete;

    bool Held() const { return m_Fd >= 0; }
    // Why the lock is not held.
    const std::string& Error() const { return m_Error; }

private:
    int m_Fd = -1;
    std::string m_Error;
};

enum class PrivateRead { Missing, Read, Unreadable };

struct PrivateText {
    PrivateRead status = PrivateRead::Missing;
    std::string text;
    std::string reason;  // why it was unreadable
};

PrivateText ReadPrivateFile(const std::filesystem::path& file);

// Makes each missing folder of the path with access for the owner alone.
bool MakePrivateFolders(const std::filesystem::path& folder);

// Writes a temporary file beside `file` (owner only), flushes it to the disk and renames it over
// `file`. On failure `file` is as it was.
bool ReplacePrivateFile(const std::filesystem::path& file, std::string_view text);

// Renames `file` to itself + suffix + the time (and a number when that is taken), keeping it
// whole for the player to recover. Logs a warning with `reason`, or an error when the file
// cannot be moved; answers whether it was moved.
bool SetPrivateFileAside(const std::filesystem::path& file, std::string_view suffix, std::string_view reason);

}  // namespace eng
