/*
 * Runs the settings board by wiring its controls once and then polling. Button and slider handlers
 * write straight to the stores that own each setting and leave the labels alone; Refresh reads
 * those stores back at intervals, so a change made elsewhere shows up too. The level meter moves
 * every frame instead. Its recording starts when the board is enabled and ends when the board is
 * disabled or the microphone is switched off. Whether m_Clip is set decides if the meter measures
 * its own samples or takes the voice chat's level.
 */
#include "game/ui/SettingsPanel.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioClip.h"
#include "engine/audio/Microphone.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/SettingsStore.h"
#include "engine/system/Time.h"
#include "game/core/CaptureHook.h"
#include "game/player/LobbyRoom.h"
#include "game/player/LocalPlayerRig.h"
#include "game/session/DedicatedServer.h"
#include "game/ui/LobbyPanel.h"
#include "game/ui/TouchButton.h"
#include "game/ui/UiColors.h"
#include "game/ui/UiPanel.h"
#include "game/ui/UiSlider.h"
#include "game/ui/WorldText.h"
#include "game/voice/PlayerVoice.h"
#include "game/voice/VoiceSettings.h"

namespace qm {
namespace {

// Without a rig the angle is dropped here; a stored one is applied again the next time the board
// is enabled.
void ApplyTurn(float degrees) {
    if (LocalPlayerRig* rig = LocalPlayerRig::Instance()) rig->SetTurnAngle(degrees);
}

}  // namespace

const std::array<float, 4> SettingsPanel::s_Turns{30.0f, 45.0f, 60.0f, 90.0f};

float SettingsPanel::TurnAngle() { return eng::StoredSettings().GetFloat(KTurn, k_DefaultTurn); }

// The exact float comparison works because the button stores values taken from this table. 45 is
// at index 1 and leads to 60; 90 is at index 3, and 4 % 4 wraps to 30. An unknown 50 gives -1, so
// the sum is 0 and the result is 30.
float SettingsPanel::NextTurn(float angle) {
    const auto found = std::find(s_Turns.begin(), s_Turns.end(), angle);
    const int index = found == s_Turns.end() ? -1 : static_cast<int>(found - s_Turns.begin());
    return s_Turns[static_cast<size_t>(index + 1) % s_Turns.size()];
}

// Each bound belongs to the band above it: exactly 0.008 reads "Normal". A higher threshold needs
// a louder voice, hence the order of the texts.
std::string SettingsPanel::SensitivityText(float value) {
    if (value < 0.008f) return "Very sensitive";
    if (value < 0.016f) return "Normal";
    if (value < 0.03f) return "Loud voice only";
    return "Shouting only";
}

// A logarithmic scale, so quiet levels get as much room as loud ones. The floor keeps log10 away
// from zero: 0.0001 gives (-4 + 3) / 2 = -0.5, which clamps to 0. The slider's ends, 0.002 and
// 0.06, land at about 0.15 and 0.89, so the threshold mark stays clear of both ends.
float SettingsPanel::MeterPosition(float level) {
    return std::clamp((std::log10(std::max(level, k_QuietestLevel)) + 3.0f) / 2.0f, 0.0f, 1.0f);
}

void SettingsPanel::OnCreate() {
    if (TouchButton* b = turnButton.Get()) {
        m_Wiring.push_back(b->Pressed.Subscribe([] {
            // Steps from the stored angle, not the rig's, so the button works without a rig.
            const float next = NextTurn(TurnAngle());
            eng::SettingsStore& stored = eng::StoredSettings();
            stored.SetFloat(KTurn, next);
            stored.Save();
            ApplyTurn(next);
        }));
    }
    if (TouchButton* b = micButton.Get()) {
        m_Wiring.push_back(b->Pressed.Subscribe([this] {
            VoiceSettings::SetMicEnabled(!VoiceSettings::MicEnabled());
            // Switched off, the board stops listening too.
            if (!VoiceSettings::MicEnabled()) EndRecording();
        }));
    }
    if (TouchButton* b = cameraButton.Get()) m_Wiring.push_back(b->Pressed.Subscribe([] { CaptureHook::Toggle(); }));
    if (UiSlider* slider = sensitivity.Get()) {
        slider->min = k_MinSensitivity;
        slider->max = k_MaxSensitivity;
        slider->format = &SensitivityText;
        slider->SetValue(VoiceSettings::Sensitivity(), false);
        m_Wiring.push_back(slider->Changed.Subscribe([](float v) { VoiceSettings::SetSensitivity(v); }));
    }
    if (UiSlider* slider = voiceVolume.Get()) {
        slider->min = VoiceSettings::k_MinVolume;
        slider->max = VoiceSettings::k_MaxVolume;
        slider->format = &LobbyPanel::VolumeText;
        slider->SetValue(VoiceSettings::Volume(), false);
        m_Wiring.push_back(slider->Changed.Subscribe([](float v) { VoiceSettings::SetVolume(v); }));
    }
}

void SettingsPanel::OnEnable() {
    // Only a stored angle is applied: with none stored, the angle picked at the first run stands.
    if (eng::StoredSettings().Has(KTurn)) ApplyTurn(TurnAngle());
    // On these exits no clip is opened, and UpdateMeter falls back to the voice chat's level.
    if (!LobbyRoom::InLobby() || !VoiceSettings::MicEnabled() || DedicatedServer::Active()) return;
    const std::vector<std::string> devices = eng::Microphone::Devices();
    if (devices.empty()) return;
    m_Clip = eng::Microphone::Start(devices.front(), k_MeterLoopSeconds, k_MeterRate);
    // The name is kept only for a recording that started, since Position and End need it later.
    if (m_Clip) m_Device = devices.front();
}

// Reached from both the microphone button and OnDisable. A second call finds no clip and ends
// nothing.
void SettingsPanel::EndRecording() {
    if (m_Clip && !m_Device.empty()) eng::Microphone::End(m_Device);
    m_Clip.reset();
    m_Device.clear();
}

void SettingsPanel::OnFrame() {
    UpdateMeter(eng::Time::UnscaledDelta());
    const double now = eng::Time::UnscaledNow();
    if (now < m_Next) return;
    m_Next = now + k_RefreshInterval;
    Refresh();
}

// Starts from the voice chat's level and replaces it with the RMS of the newest 960 samples when
// the board has its own recording.
void SettingsPanel::UpdateMeter(float dt) {
    float level = PlayerVoice::LocalLevel();
    if (m_Clip) {
        const int position = eng::Microphone::Position(m_Device);
        // The clip loops every second, so just after the start or a wrap there is no whole window
        // behind the write position. Those frames use the voice chat's level. At position 5000 the
        // window is read from 4040.
        if (position > k_MeterWindow && m_Clip->GetData(m_Buf, position - k_MeterWindow)) {
            double sum = 0.0;
            for (float s : m_Buf) sum += static_cast<double>(s) * s;
            level = static_cast<float>(std::sqrt(sum / k_MeterWindow));
        }
    }
    // Rises at once and falls slowly, so short syllables stay visible: from 0.05 down to silence
    // takes about 0.6 s.
    m_Level = std::max(level, m_Level - k_MeterFall * dt);
    const float sens = VoiceSettings::Sensitivity();
    if (UiPanel* bar = micLevel.Get()) {
        const float at = MeterPosition(m_Level);
        bar->SetSize({std::max(at * meterWidth, k_MinBarWidth), bar->size.y});
        eng::Transform& t = bar->GetTransform();
        const eng::Vec3 local = t.LocalPosition();
        // The bar is placed by its middle, so it shifts as it grows to hold its left end at
        // -meterWidth / 2. Half full at 0.42 m wide, it is 0.21 m long with its middle at -0.105,
        // reaching from -0.21 to 0.
        t.SetLocalPosition({at * meterWidth * 0.5f - meterWidth * 0.5f, local.y, local.z});
        const eng::Color tone = m_Level >= sens ? UiColors::Good : UiColors::InkSoft;
        bar->SetColors(tone, tone, tone);
    }
    if (eng::GameObject* mark = micThreshold.Get()) {
        eng::Transform& t = mark->GetTransform();
        const eng::Vec3 local = t.LocalPosition();
        // Uses the same scale as the bar, so the bar's end reaches the mark at the level where it
        // turns green.
        t.SetLocalPosition({MeterPosition(sens) * meterWidth - meterWidth * 0.5f, local.y, local.z});
    }
}

void SettingsPanel::Refresh() {
    if (TouchButton* b = turnButton.Get()) b->SetLabel("Change");
    if (WorldText* line = turnText.Get()) {
        line->SetText(fmt::format("Snap turn, {:.0f}° at a time, on the right stick", TurnAngle()), UiColors::Ink);
    }
    const bool mic = VoiceSettings::MicEnabled();
    if (TouchButton* b = micButton.Get()) {
        b->SetSelected(mic);
        b->SetLabel(mic ? "On" : "Off");
    }
    if (TouchButton* b = cameraButton.Get()) {
        const bool shown = CaptureHook::Shown();
        b->SetInteractable(CaptureHook::Available());
        b->SetSelected(shown);
        b->SetLabel(shown ? "Put away" : "Take out");
    }
    if (WorldText* line = cameraText.Get()) line->SetText(CaptureHook::Status(), UiColors::Ink);
    if (WorldText* line = hint.Get()) {
        line->SetText(
            mic ? "Say something. The bar turns green when it is loud enough for others to hear,\nand the red "
                  "mark is where that starts."
                : "Your microphone is off. Nobody can hear you.",
            UiColors::InkSoft);
    }
}

}  // namespace qm
