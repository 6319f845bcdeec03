#pragma once
// The view of a dying player. On the local player's head camera: it fades the view to black at a
// death, shows the death line and the respawn countdown, and while black lets the camera draw the
// overlay layer only, so nothing of the world shows through however the scene changes. It also
// shows short amber notices on its own line at any time. Late in each frame, on unscaled time.

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/render/Color.h"
#include "engine/render/ShaderProperties.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace eng {
class Camera;
class Renderer;
enum class ClearMode : uint8_t;
}  // namespace eng

namespace qm {

class WorldText;

class DeathBlackout final : public eng::Component {
public:
    enum class Phase : int { Clear = 0, FadingOut = 1, Black = 2, FadingIn = 3 };

    static constexpr float k_MinTextFadeTime = 0.01f;  // s; a zero fade would divide by nothing
    static constexpr float k_ToastFadeTime = 0.6f;     // s a notice takes to fade out at its end
    static constexpr float k_VisibleAlpha = 0.001f;    // below this a fade or text is not drawn
    static constexpr double k_ColorTolerance = 1e-10;  // squared difference of a background that counts as black
    static constexpr eng::Color k_ToastColor{1.0f, 0.85f, 0.3f, 1.0f};  // amber
    static constexpr std::string_view k_CountdownFormat = "Respawning in {}";

    // Authored: the quad in front of the eyes, and the three lines of text on the overlay layer.
    eng::Ref<eng::Renderer> fade;
    eng::Ref<WorldText> message;
    eng::Ref<WorldText> countdown;
    eng::Ref<WorldText> toast;
    float fadeOutTime = 0.35f;  // s to black
    float textDelay = 0.15f;    // s after black before the death line starts to show
    float textFadeTime = 0.8f;  // s the death line takes to appear
    float fadeInTime = 0.6f;    // s back from black

    // The view goes black with this line and a countdown to the respawn (server time, s; negative
    // for none). Again while black it only replaces the line and the respawn time.
    void Show(std::string_view line, double respawnServerTime);
    // Back from black, always from full black.
    void Hide();
    void SetBlack(bool black);
    // An amber notice at full opacity for `seconds`, then faded out.
    void Toast(std::string_view text, float seconds);

    bool IsBlack() const { return m_Phase == Phase::FadingOut || m_Phase == Phase::Black; }
    bool FullyBlack() const { return m_Phase == Phase::Black && m_MaskApplied; }
    Phase CurrentPhase() const { return m_Phase; }
    float TextAlpha() const { return m_TextAlpha; }
    float Fade() const { return m_Fade; }
    const std::string& Line() const { return m_Line; }
    int SecondsLeft() const { return m_SecondsLeft; }

protected:
    void OnCreate() override;
    void OnLateFrame() override;

private:
    void Prepare();
    void SetFade(float alpha);
    void SetText(float alpha);
    void EnterBlack(double now);
    void ApplyMask();
    void ApplyBlackSettings(eng::Camera& camera) const;
    bool BlackSettingsHold(const eng::Camera& camera) const;
    void RestoreMask();
    void UpdateToast(double now);
    // The respawn countdown's clock: the server's time while the network runs, else 0.
    static double ServerNow();

    bool m_Prepared = false;
    eng::Ref<eng::Camera> m_Camera;  // its post-processing switch is the camera's own
    eng::MaterialPropertyBlock m_Block;
    uint32_t m_SavedMask = 0;
    eng::ClearMode m_SavedClear{};
    eng::Color m_SavedColor = eng::Color::Black();
    bool m_SavedPost = true;
    bool m_MaskApplied = false;
    Phase m_Phase = Phase::Clear;
    double m_PhaseStart = 0;  // s, unscaled time at which the phase began
    float m_Fade = 0.0f;
    std::string m_Line;
    double m_RespawnAt = -1;  // s, server time; negative = no countdown
    double m_ToastUntil = 0;  // s, unscaled; 0 = no notice
    std::string m_ToastText;
    float m_TextAlpha = 0.0f;
    int m_SecondsLeft = 0;
};

}  // namespace qm
