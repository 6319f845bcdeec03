#pragma once
// The player's voice preferences, kept in the stored settings: whether the microphone sends, how
// loud other voices play, how loud a frame must be to open the voice gate, and whose voices this
// player has muted. Every write is saved at once. Main thread only.

#include <string>
#include <string_view>

namespace qm {

class VoiceSettings {
public:
    static constexpr const char* k_MicKey = "qm.voice.mic";
    static constexpr const char* k_VolumeKey = "qm.voice.volume";
    static constexpr const char* k_SensitivityKey = "qm.voice.sensitivity";
    static constexpr const char* k_MutedKey = "qm.voice.muted";

    static constexpr float k_DefaultVolume = 1.0f;  // playback gain
    static constexpr float k_MinVolume = 0.0f;
    static constexpr float k_MaxVolume = 2.0f;
    static constexpr float k_DefaultSensitivity = 0.012f;  // RMS of a frame at full scale 1
    static constexpr float k_MinSensitivity = 0.002f;
    static constexpr float k_MaxSensitivity = 0.08f;

    // On exactly when the stored value is 1; on when nothing is stored.
    static bool MicEnabled();
    static void SetMicEnabled(bool enabled);
    static float Volume();
    // Clamped to 0..2; a value that is not a number changes nothing.
    static void SetVolume(float volume);
    static float Sensitivity();
    // Clamped to 0.002..0.08; a value that is not a number changes nothing.
    static void SetSensitivity(float sensitivity);

    // False for an empty name.
    static bool IsMuted(std::string_view name);
    // An empty name is ignored; otherwise the whole set is stored, one name a line.
    static void SetMuted(const std::string& name, bool muted);
};

}  // namespace qm
