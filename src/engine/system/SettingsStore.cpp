/*
 * Keeps settings in memory as strings, integers and doubles, backed by one JSON object on disk.
 * Setters and Delete alter the values in memory and note the change; nothing reaches the disk
 * until Save, which merges the noted changes into the file as it stands then. Both the constructor
 * and Save read through ReadOrSetAside, so a damaged file is moved away and the settings start
 * empty.
 */
#include "engine/system/SettingsStore.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/system/Log.h"
#include "engine/system/PrivateFile.h"
#include "engine/system/ProcessState.h"

namespace eng {

namespace {

using Json = nlohmann::json;

constexpr const char* k_FileName = "settings.json";
constexpr const char* k_LockSuffix = ".lock";
constexpr const char* k_CorruptSuffix = ".corrupt-";
constexpr const char* k_UnreadableSuffix = ".unreadable-";
constexpr int k_JsonIndent = 2;

std::filesystem::path LockOf(const std::filesystem::path& file) { return file.string() + k_LockSuffix; }

// Reads the document, moving a bad file aside. Empty when a bad file is still in the way.
std::optional<Json> ReadOrSetAside(const std::filesystem::path& file) {
    // An empty object means it is fine to start afresh; nullopt means the bad file could not be
    // moved, and Save then stops rather than write over it.
    const PrivateText read = ReadPrivateFile(file);
    if (read.status == PrivateRead::Missing) return Json::object();
    if (read.status == PrivateRead::Unreadable) {
        if (!SetPrivateFileAside(file, k_UnreadableSuffix, read.reason)) return std::nullopt;
        return Json::object();
    }
    // With exceptions turned off, a syntax error comes back as a discarded value.
    Json document = Json::parse(read.text, nullptr, false);
    if (document.is_discarded() || !document.is_object()) {
        const char* reason = document.is_discarded() ? "not valid JSON" : "not a JSON object";
        if (!SetPrivateFileAside(file, k_CorruptSuffix, reason)) return std::nullopt;
        return Json::object();
    }
    return document;
}

// The order of the tests matters. The library counts unsigned numbers as integers too, so the
// first integer branch takes only signed ones, and a non-negative number such as 5 goes through
// the range check below. A whole number above INT64_MAX falls through to the last branch and is
// kept as a double, with less precision.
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

}  // namespace

SettingsStore::SettingsStore(std::filesystem::path file) : m_File(std::move(file)) {
    if (m_File.empty()) return;
    std::error_code error;
    // Without the folder there is no file to read, and the lock file could not be made there
    // either. The folder is created only by Save.
    if (!std::filesystem::is_directory(m_File.parent_path(), error)) return;
    // Under the lock, so that a bad file is moved aside only while no other process replaces it.
    const PrivateFileLock lock(LockOf(m_File));
    if (std::optional<Json> document = ReadOrSetAside(m_File)) m_Values = Extract(*document);
}

// A variable that is set but empty counts as not set. With neither usable the path is empty, and a
// store on it works in memory only.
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

// A value stored as a double gives the fallback even when it is whole, such as 3.0. An integer
// outside the range of int also gives the fallback instead of being cut down.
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
    // Integers are accepted here because a float edited by hand may be written as 2 instead of
    // 2.0.
    if (const auto* integer = std::get_if<int64_t>(&it->second)) return static_cast<float>(*integer);
    if (const auto* real = std::get_if<double>(&it->second)) {
        // A number beyond the float range has no float to give.
        if (std::isfinite(*real) && std::abs(*real) <= FLT_MAX) return static_cast<float>(*real);
    }
    return fallback;
}

bool SettingsStore::Has(std::string_view key) const { return m_Values.find(key) != m_Values.end(); }

void SettingsStore::Put(std::string_view key, Value value) {
    // Copied into the values first and moved into the changes second; the other way round would
    // store an emptied string. A later Put of the same key replaces the earlier change.
    m_Values.insert_or_assign(std::string(key), value);
    m_Changes.insert_or_assign(std::string(key), std::move(value));
}

void SettingsStore::SetString(std::string_view key, std::string_view value) { Put(key, std::string(value)); }

void SettingsStore::SetInt(std::string_view key, int value) { Put(key, static_cast<int64_t>(value)); }

bool SettingsStore::SetFloat(std::string_view key, float value) {
    // JSON cannot hold NaN or infinity: the library would write null, which Extract skips on the
    // next load.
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
    // Noted even when the key is unknown here, since another process may have added it to the file
    // in the meantime. The nullopt tells Save to erase it.
    m_Changes.insert_or_assign(std::string(key), std::nullopt);
}

// On every failure the changes stay noted, so a later call tries them again.
bool SettingsStore::Save() {
    if (m_Changes.empty()) return true;
    if (m_File.empty()) {
        LogWarning("Stored settings could not be saved: neither XDG_CONFIG_HOME nor HOME names a folder");
        return false;
    }
    // Comes before the lock, whose file lives in the same folder.
    if (!MakePrivateFolders(m_File.parent_path())) return false;
    const PrivateFileLock lock(LockOf(m_File));
    if (!lock.Held()) {
        LogWarning("Stored settings {} could not be saved: no lock ({})", m_File.string(), lock.Error());
        return false;
    }
    // Another process may have saved since this one read: start from what is there now.
    std::optional<Json> document = ReadOrSetAside(m_File);
    if (!document) return false;
    // Only keys changed here are touched. If this store read a=1, b=2 and set a=5 while another
    // process saved b=3, the result is a=5, b=3.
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
    if (!ReplacePrivateFile(m_File, text)) return false;
    // Takes up what other processes saved as well, so the getters now match the merged document.
    m_Values = Extract(*document);
    m_Changes.clear();
    return true;
}

// Made on first use and again on the first call after a process reset. A reference kept across a
// reset is no longer valid, so ask again. The separate flag keeps the reset registered once,
// however many times the store is made.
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
