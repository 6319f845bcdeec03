#pragma once
// Settings kept between runs: one small file per user, readable by its owner only, since it holds
// the device credential of the player's account. Changes stay in memory until Save, which merges
// them into the file under a lock, so two processes that save (two profiles on one machine) keep
// each other's keys. A file that cannot be read is moved aside and kept, never written over.
// Values are never logged. Not thread-safe: the game uses it from its main thread.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

class SettingsStore {
public:
    // Reads the file if there is one; a missing file or folder is an empty store.
    explicit SettingsStore(std::filesystem::path file);

    // $XDG_CONFIG_HOME/quillmarch, or $HOME/.config/quillmarch when the former is unset or empty.
    // Empty when neither variable gives a folder.
    static std::filesystem::path DefaultFolder();
    static std::filesystem::path DefaultFile();

    const std::filesystem::path& File() const { return m_File; }

    // A value of another type than asked for reads as the fallback.
    std::string GetString(std::string_view key, std::string_view fallback = {}) const;
    int GetInt(std::string_view key, int fallback = 0) const;
    // An integer value reads as a float too.
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    bool Has(std::string_view key) const;

    void SetString(std::string_view key, std::string_view value);
    void SetInt(std::string_view key, int value);
    // False, changing nothing, for a NaN or an infinity: the file could not hold it.
    bool SetFloat(std::string_view key, float value);
    void Delete(std::string_view key);

    // Writes this store's changes since its last save into the file, keeping every key that
    // another process wrote meanwhile; afterwards this store sees their keys as well. Nothing is
    // written when nothing changed. On failure the changes are kept for another try.
    bool Save();
    bool HasUnsavedChanges() const { return !m_Changes.empty(); }

    using Value = std::variant<std::string, int64_t, double>;
    using Values = std::map<std::string, Value, std::less<>>;

private:
    void Put(std::string_view key, Value value);

    std::filesystem::path m_File;
    Values m_Values;  // as read, with this store's changes applied
    // Set or, when empty, deleted since the last save.
    std::map<std::string, std::optional<Value>, std::less<>> m_Changes;
};

// The process's own store at the default place, opened on first use.
SettingsStore& StoredSettings();

}  // namespace eng
