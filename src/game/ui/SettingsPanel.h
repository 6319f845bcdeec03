#pragma once
// The lobby's settings board: the snap-turn angle (stored on this device as "qm.turn"), the
// microphone switch with a live level meter and the voice gate's threshold, the voice volume and
// the capture camera. In the lobby the board records from the microphone itself to drive the
// meter; in a room the voice chat owns the microphone and the meter follows its level.

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"

namespace eng {
class AudioClip;
class GameObject;
}  // namespace eng

namespace qm {

class TouchButton;
class UiPanel;
class UiSlider;
class WorldText;

class SettingsPanel final : public eng::Component {
public:
    static constexpr std::string_view KTurn = "qm.turn";
    static constexpr float k_DefaultTurn = 45.0f;      // degrees, when nothing is stored
    static constexpr float k_RefreshInterval = 0.2f;   // s, unscaled
    static constexpr int k_MeterRate = 48000;          // Hz of the meter's own recording
    static constexpr int k_MeterLoopSeconds = 1;       // s of its looping clip
    static constexpr int k_MeterWindow = 960;          // samples: 20 ms at 48 kHz
    static constexpr float k_MeterFall = 0.08f;        // level per second the meter falls by
    static constexpr float k_QuietestLevel = 0.0001f;  // RMS the meter's scale starts from
    static constexpr float k_MinBarWidth = 0.004f;     // m: an empty meter keeps a sliver
    static constexpr float k_MinSensitivity = 0.002f;  // RMS, the slider's ends
    static constexpr float k_MaxSensitivity = 0.06f;

    static const std::array<float, 4> s_Turns;  // degrees, in the order the button steps through

    eng::Ref<TouchButton> turnButton;
    eng::Ref<WorldText> turnText;
    eng::Ref<TouchButton> micButton;
    eng::Ref<UiSlider> sensitivity;
    eng::Ref<UiPanel> micLevel;              // the meter's bar
    eng::Ref<eng::GameObject> micThreshold;  // the red mark on the meter
    float meterWidth = 0.42f;                // m
    eng::Ref<UiSlider> voiceVolume;
    eng::Ref<TouchButton> cameraButton;
    eng::Ref<WorldText> cameraText;
    eng::Ref<WorldText> hint;

    // The stored snap-turn angle, or 45 degrees.
    static float TurnAngle();
    // The angle after `angle` in the steps, wrapping; one not in the steps leads to the first.
    static float NextTurn(float angle);
    static std::string SensitivityText(float value);
    // Where an RMS level sits on the meter, 0 (0.001) to 1 (0.1), half at 0.01.
    static float MeterPosition(float level);

    float Level() const { return m_Level; }
    bool Recording() const { return m_Clip != nullptr; }
    void Refresh();

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override { EndRecording(); }
    void OnFrame() override;

private:
    void EndRecording();
    void UpdateMeter(float dt);

    std::string m_Device;
    std::shared_ptr<eng::AudioClip> m_Clip;
    std::vector<float> m_Buf = std::vector<float>(k_MeterWindow);
    float m_Level = 0.0f;
    double m_Next = 0.0;  // s, unscaled
    std::vector<eng::Subscription> m_Wiring;
};

}  // namespace qm
