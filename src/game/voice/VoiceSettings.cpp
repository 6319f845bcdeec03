#include "game/voice/VoiceSettings.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <set>

#include "engine/system/ProcessState.h"
#include "engine/system/SettingsStore.h"

namespace qm {
namespace {

// The muted names, read from the store on first use and kept in step with it after that.
std::optional<std::set<std::string, std::less<>>> s_Muted;

const bool k_ResetRegistered = [] {
    eng::RegisterProcessReset([] { s_Muted.reset(); });
    return true;
}();

std::set<std::string, std::less<>>& Muted() {
    if (!s_Muted) {
        s_Muted.emplace();
        const std::string stored = eng::StoredSettings().GetString(VoiceSettings::k_MutedKey);
        size_t start = 0;
        while (start <= stored.size()) {
            size_t end = stored.find('\n', start);
            if (end == std::string::npos) end = stored.size();
            if (end > start) s_Muted->insert(stored.substr(start, end - start));
            start = end + 1;
        }
    }
    return *s_Muted;
}

void StoreFloat(const char* key, float value) {
    if (std::isnan(value)) return;
    if (eng::StoredSettings().SetFloat(key, value)) eng::StoredSettings().Save();
}

}  // namespace

bool VoiceSettings::MicEnabled() { return eng::StoredSettings().GetInt(k_MicKey, 1) == 1; }

void VoiceSettings::SetMicEnabled(bool enabled) {
    eng::StoredSettings().SetInt(k_MicKey, enabled ? 1 : 0);
    eng::StoredSettings().Save();
}

// A settings file edited by hand may hold any number: what is read keeps to what the setters allow,
// so a stray 1e30 never reaches the mixer as a gain.
float VoiceSettings::Volume() {
    return std::clamp(eng::StoredSettings().GetFloat(k_VolumeKey, k_DefaultVolume), k_MinVolume, k_MaxVolume);
}

void VoiceSettings::SetVolume(float volume) {
    StoreFloat(k_VolumeKey, std::isnan(volume) ? volume : std::clamp(volume, k_MinVolume, k_MaxVolume));
}

float VoiceSettings::Sensitivity() {
    return std::clamp(eng::StoredSettings().GetFloat(k_SensitivityKey, k_DefaultSensitivity), k_MinSensitivity,
                      k_MaxSensitivity);
}

void VoiceSettings::SetSensitivity(float sensitivity) {
    StoreFloat(k_SensitivityKey,
               std::isnan(sensitivity) ? sensitivity : std::clamp(sensitivity, k_MinSensitivity, k_MaxSensitivity));
}

bool VoiceSettings::IsMuted(std::string_view name) {
    if (name.empty()) return false;
    return Muted().count(name) > 0;
}

void VoiceSettings::SetMuted(const std::string& name, bool muted) {
    if (name.empty()) return;
    auto& names = Muted();
    if (muted) {
        names.insert(name);
    } else {
        names.erase(name);
    }
    std::string joined;
    for (const std::string& each : names) {
        if (!joined.empty()) joined += '\n';
        joined += each;
    }
    eng::StoredSettings().SetString(k_MutedKey, joined);
    eng::StoredSettings().Save();
}

}  // namespace qm
