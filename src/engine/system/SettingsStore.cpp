#include "engine/system/SettingsStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>

#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"

namespace eng {

namespace {

using Json = nlohmann::json;

constexpr mode_t k_FileMode = 0600;  // the owner alone: the file holds a credential
constexpr mode_t k_FolderMode = 0700;
constexpr const char* k_FileName = "settings.json";
constexpr const char* k_LockSuffix = ".lock";
constexpr const char* k_CorruptSuffix = ".corrupt-";
constexpr const char* k_UnreadableSuffix = ".unreadable-";
constexpr int k_JsonIndent = 2;

std::string Reason(int error) { return std::error_code(error, std::generic_category()).message(); }

// Closes its descriptor however the scope is left.
class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_Fd(fd) {}
    ~FileDescriptor() {
        if (m_Fd >= 0) ::close(m_Fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;

    int Get() const { return m_Fd; }
    bool Valid() const { return m_Fd >= 0; }
    // Closes now, reporting whether the close succeeded (a failed close can lose written data).
    bool Close() {
        const int fd = m_Fd;
        m_Fd = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_Fd;
};

// An exclusive lock on the lock file beside the settings, shared with every process of this user.
class FileLock {
public:
    explicit FileLock(const std::filesystem::path& file)
        : m_Fd(::open((file.string() + k_LockSuffix).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, k_FileMode)) {
        if (!m_Fd.Valid()) {
            m_Error = errno;
            return;
        }
        while (::flock(m_Fd.Get(), LOCK_EX) != 0) {
            if (errno != EINTR) {
                m_Error = errno;
                m_Fd.Close();
                return;
            }
        }
    }
    ~FileLock() {
        if (m_Fd.Valid()) ::flock(m_Fd.Get(), LOCK_UN);
    }
    FileLock(const FileLock&) = delete;
    FileLock& operator=(const FileLock&) = delete;

    bool Held() const { return m_Fd.Valid(); }
    int Error() const { return m_Error; }

private:
    FileDescriptor m_Fd;
    int m_Error = 0;
};

enum class ReadStatus { Missing, Read, Unreadable, Corrupt };

struct ReadResult {
    ReadStatus status = ReadStatus::Missing;
    Json document = Json::object();
    std::string reason;
};

ReadResult ReadDocument(const std::filesystem::path& file) {
    ReadResult result;
    FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) {
        if (errno == ENOENT) return result;
        result.status = ReadStatus::Unreadable;
        result.reason = Reason(errno);
        return result;
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got > 0) {
            text.append(buffer, static_cast<size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            result.status = ReadStatus::Unreadable;
            result.reason = Reason(errno);
            return result;
        }
    }
    Json document = Json::parse(text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        result.status = ReadStatus::Corrupt;
        result.reason = document.is_discarded() ? "not valid JSON" : "not a JSON object";
        return result;
    }
    result.status = ReadStatus::Read;
    result.document = std::move(document);
    return result;
}

std::string TimeStamp() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &utc);
    return text;
}

// Moves a file that cannot be used out of the way, keeping it whole for the player to recover.
bool SetAside(const std::filesystem::path& file, const ReadResult& read) {
    const std::string base =
        file.string() + (read.status == ReadStatus::Corrupt ? k_CorruptSuffix : k_UnreadableSuffix) + TimeStamp();
    std::filesystem::path target = base;
    std::error_code error;
    for (int n = 2; std::filesystem::exists(target, error); ++n) target = base + "-" + std::to_string(n);
    if (::rename(file.c_str(), target.c_str()) != 0) {
        LogError(
            "Stored settings {} could not be read ({}) nor moved aside ({}); they are left as they are and "
            "no settings will be saved over them",
            file.string(), read.reason, Reason(errno));
        return false;
    }
    LogWarning("Stored settings {} could not be read ({}); kept as {} and started afresh", file.string(), read.reason,
               target.string());
    return true;
}

// Reads the document, moving a bad file aside. Empty when a bad file is still in the way.
std::optional<Json> ReadOrSetAside(const std::filesystem::path& file) {
    ReadResult read = ReadDocument(file);
    switch (read.status) {
        case ReadStatus::Read:
            return std::move(read.document);
        case ReadStatus::Missing:
            return Json::object();
        case ReadStatus::Unreadable:
        case ReadStatus::Corrupt:
            break;
    }
    if (!SetAside(file, read)) return std::nullopt;
    return Json::object();
}

SettingsStore::Values Extract(const Json& document) {
    SettingsStore::Values values;
    for (auto it = document.begin(); it != document.end(); ++it) {
        const Json& value = it.value();
        if (value.is_string()) {
            values.emplace(it.key(), value.get<std::string>());
        } else if (value.is_number_integer() && !value.is_number_unsigned()) {
            values.emplace(it.key(), value.get<int64_t>());
        } else if (value.is_number_unsigned() && value.get<uint64_t>() <= uint64_t(INT64_MAX)) {
            values.emplace(it.key(), static_cast<int64_t>(value.get<uint64_t>()));
        } else if (value.is_number()) {
            values.emplace(it.key(), value.get<double>());
        }
        // Other kinds of value are not ours; they stay in the file untouched.
    }
    return values;
}

Json ToJson(const SettingsStore::Value& value) {
    if (const auto* text = std::get_if<std::string>(&value)) return *text;
    if (const auto* integer = std::get_if<int64_t>(&value)) return *integer;
    return std::get<double>(value);
}

// Each missing folder from the root down, made for the owner alone.
bool MakeFolders(const std::filesystem::path& folder) {
    std::filesystem::path path;
    for (const auto& part : folder) {
        path /= part;
        if (::mkdir(path.c_str(), k_FolderMode) != 0 && errno != EEXIST) {
            LogWarning("Stored settings folder {} could not be made ({})", path.string(), Reason(errno));
            return false;
        }
    }
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        LogWarning("Stored settings folder {} is not a folder", folder.string());
        return false;
    }
    return true;
}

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

// Writes beside the file and renames over it, so that a reader or a crash sees the old file or
// the new one, never a part of either.
bool ReplaceFile(const std::filesystem::path& file, std::string_view text) {
    std::string temporary = file.string() + ".tmp-XXXXXX";
    FileDescriptor fd(::mkstemp(temporary.data()));
    if (!fd.Valid()) {
        LogWarning("Stored settings {} could not be saved: no temporary file ({})", file.string(), Reason(errno));
        return false;
    }
    const bool written = ::fchmod(fd.Get(), k_FileMode) == 0 && WriteAll(fd.Get(), text) && ::fsync(fd.Get()) == 0;
    const int writeError = errno;
    if (!fd.Close() || !written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        LogWarning("Stored settings {} could not be saved ({})", file.string(), Reason(written ? errno : writeError));
        ::unlink(temporary.c_str());
        return false;
    }
    // The rename itself lives in the folder: make it durable too.
    FileDescriptor folder(::open(file.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.Valid()) ::fsync(folder.Get());
    return true;
}

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : m_File(std::move(file)) {
    if (m_File.empty()) return;
    std::error_code error;
    if (!std::filesystem::is_directory(m_File.parent_path(), error)) return;
    // Under the lock, so that a bad file is moved aside only while no other process replaces it.
    const FileLock lock(m_File);
    if (std::optional<Json> document = ReadOrSetAside(m_File)) m_Values = Extract(*document);
}

std::filesystem::path SettingsStore::DefaultFolder() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    if (config && *config) return std::filesystem::path(config) / "quillmarch";
    const char* home = std::getenv("HOME");
    if (home && *home) return std::filesystem::path(home) / ".config" / "quillmarch";
    return {};
}

std::filesystem::path SettingsStore::DefaultFile() {
    std::filesystem::path folder = DefaultFolder();
    return folder.empty() ? folder : folder / k_FileName;
}

std::string SettingsStore::GetString(std::string_view key, std::string_view fallback) const {
    const auto it = m_Values.find(key);
    if (it == m_Values.end()) return std::string(fallback);
    const auto* text = std::get_if<std::string>(&it->second);
    return text ? *text : std::string(fallback);
}

int SettingsStore::GetInt(std::string_view key, int fallback) const {
    const auto it = m_Values.find(key);
    if (it == m_Values.end()) return fallback;
    const auto* integer = std::get_if<int64_t>(&it->second);
    if (!integer || *integer < std::numeric_limits<int>::min() || *integer > std::numeric_limits<int>::max()) {
        return fallback;
    }
    return static_cast<int>(*integer);
}

float SettingsStore::GetFloat(std::string_view key, float fallback) const {
    const auto it = m_Values.find(key);
    if (it == m_Values.end()) return fallback;
    if (const auto* integer = std::get_if<int64_t>(&it->second)) return static_cast<float>(*integer);
    if (const auto* real = std::get_if<double>(&it->second)) {
        // A number beyond the float range has no float to give.
        if (std::isfinite(*real) && std::abs(*real) <= FLT_MAX) return static_cast<float>(*real);
    }
    return fallback;
}

bool SettingsStore::Has(std::string_view key) const { return m_Values.find(key) != m_Values.end(); }

void SettingsStore::Put(std::string_view key, Value value) {
    m_Values.insert_or_assign(std::string(key), value);
    m_Changes.insert_or_assign(std::string(key), std::move(value));
}

void SettingsStore::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

void SettingsStore::SetInt(std::string_view key, int value) { Put(key, static_cast<int64_t>(value)); }

bool SettingsStore::SetFloat(std::string_view key, float value) {
    if (!std::isfinite(value)) {
        LogWarning("Stored setting {} refused: not a finite number", key);
        return false;
    }
    Put(key, static_cast<double>(value));
    return true;
}

void SettingsStore::Delete(std::string_view key) {
    const auto it = m_Values.find(key);
    if (it != m_Values.end()) m_Values.erase(it);
    m_Changes.insert_or_assign(std::string(key), std::nullopt);
}

bool SettingsStore::Save() {
    if (m_Changes.empty()) return true;
    if (m_File.empty()) {
        LogWarning("Stored settings could not be saved: neither XDG_CONFIG_HOME nor HOME names a folder");
        return false;
    }
    if (!MakeFolders(m_File.parent_path())) return false;
    const FileLock lock(m_File);
    if (!lock.Held()) {
        LogWarning("Stored settings {} could not be saved: no lock ({})", m_File.string(), Reason(lock.Error()));
        return false;
    }
    // Another process may have saved since this one read: start from what is there now.
    std::optional<Json> document = ReadOrSetAside(m_File);
    if (!document) return false;
    for (const auto& [key, change] : m_Changes) {
        if (change) {
            (*document)[key] = ToJson(*change);
        } else {
            document->erase(key);
        }
    }
    // A value may carry bytes that are not UTF-8; they are written as replacement characters
    // rather than failing the whole save.
    const std::string text = document->dump(k_JsonIndent, ' ', false, Json::error_handler_t::replace) + "\n";
    if (!ReplaceFile(m_File, text)) return false;
    m_Values = Extract(*document);
    m_Changes.clear();
    return true;
}

SettingsStore& StoredSettings() {
    static std::optional<SettingsStore> s_Store;
    if (!s_Store) {
        static bool s_ResetRegistered = false;
        if (!s_ResetRegistered) {
            s_ResetRegistered = true;
            // Tests point the store at a folder of their own between cases.
            RegisterProcessReset([] { s_Store.reset(); });
        }
        s_Store.emplace(SettingsStore::DefaultFile());
    }
    return *s_Store;
}

}  // namespace eng
