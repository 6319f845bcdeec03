/*
 * Reads, replaces, locks and moves aside files with plain POSIX calls, so that modes, flushing and
 * error codes are under direct control. Failures come back as a status or false with the reason
 * taken from errno. The functions take no lock themselves: a caller that reads and then replaces a
 * file holds a PrivateFileLock around both.
 */
#include "engine/system/PrivateFile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <system_error>

#include "engine/system/Log.h"

namespace eng {

namespace {

constexpr mode_t k_FileMode = 0600;  // the owner alone: the stored settings hold a credential
constexpr mode_t k_FolderMode = 0700;
constexpr size_t k_ReadChunk = 4096;  // bytes

std::string Reason(int error) { return std::error_code(error, std::generic_category()).message(); }

// Closes its descriptor however the scope is left.
class Descriptor {
public:
    explicit Descriptor(int fd) : m_Fd(fd) {}
    ~Descriptor() { Close(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int Get() const { return m_Fd; }
    bool Valid() const { return m_Fd >= 0; }
    // Closes now, answering whether the close succeeded: a failed close can lose written data.
    bool Close() {
        // The member is cleared before closing, so the destructor does not close the same number
        // again after an explicit Close. Closing an empty descriptor counts as success.
        const int fd = m_Fd;
        m_Fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_Fd;
};

// A write may take only part of the text: if 4096 of 10000 bytes go out, the loop carries on with
// the other 5904. An interrupted write is tried again.
bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        const ssize_t wrote = ::write(fd, text.data(), text.size());
        if (wrote < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        text.remove_prefix(static_cast<size_t>(wrote));
    }
    return true;
}

// UTC, so the name does not depend on the time zone; for example 20240102-030405.
std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

}  // namespace

// Blocks until the lock is free, starting again when a signal interrupts the wait. Check Held
// afterwards, as a failure shows only there and in Error.
PrivateFileLock::PrivateFileLock(const std::filesystem::path& path)
    : m_Fd(::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, k_FileMode)) {
    if (m_Fd < 0) {
        m_Error = Reason(errno);
        return;
    }
    while (::flock(m_Fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        m_Error = Reason(errno);
        ::close(m_Fd);
        m_Fd = -1;
        return;
    }
}

// The lock file itself stays on disk. Removing it could let one process lock the old file while
// another locks a new one of the same name.
PrivateFileLock::~PrivateFileLock() {
    if (m_Fd < 0) return;
    ::flock(m_Fd, LOCK_UN);
    ::close(m_Fd);
}

PrivateText ReadPrivateFile(const std::filesystem::path& file) {
    PrivateText result;
    Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
        // A file that does not exist is not an error: the status stays Missing, its default.
        if (errno == ENOENT) return result;
        result.status = PrivateRead::Unreadable;
        result.reason = Reason(errno);
        return result;
    }
    char buffer[k_ReadChunk];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got > 0) {
            result.text.append(buffer, static_cast<size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            result.status = PrivateRead::Unreadable;
            result.reason = Reason(errno);
            // A read that fails halfway gives no text at all, so nobody takes the first part for
            // the whole.
            result.text.clear();
            return result;
        }
    }
    result.status = PrivateRead::Read;
    return result;
}

bool MakePrivateFolders(const std::filesystem::path& folder) {
    std::filesystem::path path;
    for (const auto& part : folder) {
        path /= part;
        // EEXIST is expected for the upper folders, which keep the mode they have. It is also the
        // answer when a plain file has the name, hence the directory check after the loop.
        if (::mkdir(path.c_str(), k_FolderMode) != 0 && errno != EEXIST) {
            LogWarning("Folder {} could not be made ({})", path.string(), Reason(errno));
            return false;
        }
    }
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        LogWarning("Folder {} could not be made: something else has its name", folder.string());
        return false;
    }
    return true;
}

bool ReplacePrivateFile(const std::filesystem::path& file, std::string_view text) {
    // mkstemp fills in the X's in place, so this string then holds the real name. Being beside the
    // target keeps the rename within one file system, where it replaces the file in one step.
    std::string temporary = file.string() + ".tmp-XXXXXX";
    Descriptor fd(::mkstemp(temporary.data()));
    if (!fd.Valid()) {
        LogWarning("{} could not be saved: no temporary file ({})", file.string(), Reason(errno));
        return false;
    }
    int error = 0;
    // The data must be on disk before the rename; otherwise a crash could leave the final name on
    // an incomplete file. The first error is the one kept and reported.
    if (::fchmod(fd.Get(), k_FileMode) != 0 || !WriteAll(fd.Get(), text) || ::fsync(fd.Get()) != 0) error = errno;
    if (!fd.Close() && error == 0) error = errno;
    if (error == 0 && ::rename(temporary.c_str(), file.c_str()) != 0) error = errno;
    if (error != 0) {
        LogWarning("{} could not be saved ({})", file.string(), Reason(error));
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself is an entry of the folder: make that durable too.
    Descriptor folder(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Valid()) ::fsync(folder.Get());
    return true;
}

bool SetPrivateFileAside(const std::filesystem::path& file, std::string_view suffix, std::string_view reason) {
    const std::string base = file.string() + std::string(suffix) + TimeStamp();
    std::filesystem::path target = base;
    std::error_code error;
    // If the name is taken, the next tries end in -2, -3 and so on.
    for (int n = 2; std::filesystem::exists(target, error); ++n) target = base + "-" + std::to_string(n);
    if (::rename(file.c_str(), target.c_str()) != 0) {
        LogError(
            "{} could not be read ({}) nor moved aside ({}); it is left as it is and nothing will be saved "
            "over it",
            file.string(), reason, Reason(errno));
        return false;
    }
    LogWarning("{} could not be read ({}); kept as {}, and started afresh", file.string(), reason, target.string());
    return true;
}

}  // namespace eng
