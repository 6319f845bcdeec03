// The device's credential: an id and a secret made once per settings profile and kept in the
// owner-only settings file. Neither is ever logged.

#include <optional>
#include <vector>

#include "engine/net/Crypto.h"
#include "engine/system/SettingsStore.h"
#include "game/accounts/AccountService.h"
#include "game/core/CommandLine.h"

namespace qm {
namespace {

constexpr size_t k_DeviceIdBytes = 16;  // a 128-bit identifier
constexpr size_t k_SecretBytes = 32;

std::optional<DeviceCredential> MakeCredential() {
    const std::optional<std::vector<uint8_t>> id = eng::RandomBytes(k_DeviceIdBytes);
    const std::optional<std::vector<uint8_t>> secret = eng::RandomBytes(k_SecretBytes);
    if (!id || !secret) return std::nullopt;
    return DeviceCredential{eng::Hex(*id), eng::Hex(*secret)};
}

}  // namespace

std::string AccountService::Key() { return std::string(k_PrefsPrefix) + CommandLine::Get("-profile", "default"); }

std::optional<DeviceCredential> AccountService::LoadOrCreateCredential() {
    eng::SettingsStore& settings = eng::StoredSettings();
    const std::string key = Key();
    const std::string stored = settings.GetString(key);
    const size_t bar = stored.find('|');
    if (bar != std::string::npos && bar > 0 && stored.size() > bar + k_MinSecretLength) {
        return DeviceCredential{stored.substr(0, bar), stored.substr(bar + 1)};
    }
    // A credential from a run that was cut short, or an old short one, gives way to a new one.
    std::optional<DeviceCredential> made = MakeCredential();
    if (!made) return std::nullopt;
    settings.SetString(key, made->deviceId + "|" + made->secret);
    // On a failed save the change stays in memory and goes out with the next save.
    settings.Save();
    return made;
}

std::string AccountService::PlatformName() {
#if defined(__ANDROID__)
    return "android";
#elif defined(__linux__)
    return "linux";
#elif defined(_WIN32)
    return "windows";
#elif defined(__APPLE__)
    return "macos";
#else
    return "other";
#endif
}

}  // namespace qm
