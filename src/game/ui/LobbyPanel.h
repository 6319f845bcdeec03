#pragma once
// The in-room menu: a status line (the room, or how the connection stands, with the player's name
// and coins) and switches for leaving the room, the combat debug view, gore, the microphone, the
// capture camera and the voice volume. It polls its sources four times a second.

#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"

namespace qm {

class TouchButton;
class UiSlider;
class WorldText;

class LobbyPanel final : public eng::Component {
public:
    static constexpr float k_RefreshInterval = 0.25f;  // s, unscaled
    static constexpr float k_SilentVolume = 0.01f;     // below this the voice volume reads "Off"

    eng::Ref<WorldText> status;
    eng::Ref<TouchButton> leaveButton;
    eng::Ref<TouchButton> debugButton;
    eng::Ref<TouchButton> goreButton;
    eng::Ref<TouchButton> micButton;
    eng::Ref<TouchButton> cameraButton;
    eng::Ref<UiSlider> voiceVolume;

    // The voice volume as the slider shows it: "Off", or a whole percentage.
    static std::string VolumeText(float volume);
    void Refresh();

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    double m_NextRefresh = 0.0;  // s, unscaled: the first frame refreshes
    eng::Subscription m_Leave, m_Debug, m_Gore, m_Mic, m_Camera, m_Volume;
};

}  // namespace qm
