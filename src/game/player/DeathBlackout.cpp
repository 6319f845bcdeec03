/*
 * Moves a camera through clear, fading out, black and fading in, with a timed notice running
 * independently beside it. Show and Hide choose the phase and its start time, and OnLateFrame
 * works out the fade and text strength from the time since then. While black, the camera draws
 * only the overlay layer; ApplyMask saves its former settings and RestoreMask puts them back.
 * Prepare sets the starting state once, from whichever of OnCreate, Show or Hide comes first.
 */
#include "game/player/DeathBlackout.h"

#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "engine/math/Scalar.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/replication/NetSession.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "engine/system/Time.h"
#include "game/core/Layers.h"
#include "game/ui/WorldText.h"

namespace qm {
namespace {

int BaseColorId() {
    static const int s_BaseColor = eng::PropertyToId("_BaseColor");
    return s_BaseColor;
}

uint32_t OverlayOnly() { return static_cast<uint32_t>(Layers::Mask(Layers::Overlay)); }

eng::Color WithAlpha(eng::Color color, float alpha) {
    color.a = alpha;
    return color;
}

// Whole seconds to go, kept inside what an int holds however far off (or late) the respawn is.
int WholeSecondsLeft(double seconds) {
    // The limits are applied before the cast, because converting a double outside int's range is
    // undefined. Rounding up makes 2.1 s read 3, so 0 appears only once the time is reached.
    constexpr double k_Most = std::numeric_limits<int>::max();
    constexpr double k_Least = std::numeric_limits<int>::min();
    return static_cast<int>(std::clamp(std::ceil(seconds), k_Least, k_Most));
}

}  // namespace

void DeathBlackout::OnCreate() { Prepare(); }

void DeathBlackout::Prepare() {
    // Without this guard, an OnCreate that came after an early Show would wipe the fade already
    // begun.
    if (m_Prepared) return;
    m_Prepared = true;
    m_Camera = GetComponent<eng::Camera>();
    SetFade(0.0f);
    SetText(0.0f);
    m_ToastText.clear();
    if (WorldText* line = toast.Get()) line->SetText("", k_ToastColor);
}

double DeathBlackout::ServerNow() {
    const eng::NetSession* session = eng::NetSession::Current();
    return session && session->IsListening() ? session->ServerTime() : 0.0;
}

void DeathBlackout::Show(std::string_view line, double respawnServerTime) {
    Prepare();
    m_Line = std::string(line);
    // A respawn time that is no number would leave the countdown counting nothing.
    m_RespawnAt = std::isfinite(respawnServerTime) ? respawnServerTime : -1.0;
    // The new line and respawn time are already stored, and the next late frame draws them.
    // Returning here keeps the phase start, so the text does not go through its delay again.
    if (IsBlack()) return;
    const double now = eng::Time::UnscaledNow();
    if (fadeOutTime <= 0.0f) {
        EnterBlack(now);
        return;
    }
    // A fade back under way turns round from where it has got to.
    m_Phase = Phase::FadingOut;
    // Backdates the start so that the fade goes on without a jump. With m_Fade at 0.4 and a
    // fadeOutTime of 0.5 s, the start lies 0.2 s back and 0.2 / 0.5 is again 0.4.
    m_PhaseStart = now - static_cast<double>(m_Fade) * fadeOutTime;
}

void DeathBlackout::Hide() {
    Prepare();
    // A repeated Hide must not restart a fade that is already running.
    if (m_Phase == Phase::Clear || m_Phase == Phase::FadingIn) return;
    // The world has to be drawn again before the quad starts to thin, or the fade would reveal
    // only the black background.
    RestoreMask();
    SetText(0.0f);
    m_Phase = Phase::FadingIn;
    m_PhaseStart = eng::Time::UnscaledNow();
}

void DeathBlackout::SetBlack(bool black) {
    if (black) {
        // A negative respawn time means no countdown.
        Show("", -1.0);
    } else {
        Hide();
    }
}

void DeathBlackout::Toast(std::string_view text, float seconds) {
    WorldText* line = toast.Get();
    if (!line) return;
    // With NaN, the comparisons in UpdateToast would all be false, and with positive infinity the
    // time would never run out, so the notice would stay up.
    if (!std::isfinite(seconds)) {
        eng::LogWarning("[Quillmarch] blackout: a notice of no length was refused");
        return;
    }
    m_ToastText = std::string(text);
    // Kept above zero, which means "no notice": a notice already over at the very start of the
    // clock still has to be taken down.
    m_ToastUntil = std::max(eng::Time::UnscaledNow() + seconds, std::numeric_limits<double>::min());
    line->SetText(m_ToastText, k_ToastColor);
}

void DeathBlackout::SetFade(float alpha) {
    // Clamped here, so the phases may pass values that overshoot. It is stored even without a
    // quad, since Show resumes from it.
    m_Fade = eng::Clamp01(alpha);
    eng::Renderer* quad = fade.Get();
    if (!quad) return;
    const bool drawn = m_Fade > k_VisibleAlpha;
    // Below the visible threshold the quad is not drawn at all, so a clear view does not pay for a
    // transparent layer.
    quad->SetForceRenderingOff(!drawn);
    m_Block.SetColor(BaseColorId(), eng::Color{0.0f, 0.0f, 0.0f, m_Fade});
    quad->SetPropertyBlock(m_Block);
}

void DeathBlackout::SetText(float alpha) {
    m_TextAlpha = eng::Clamp01(alpha);
    const bool shown = m_TextAlpha > k_VisibleAlpha;
    const eng::Color white = WithAlpha(eng::Color::White(), m_TextAlpha);
    if (WorldText* line = message.Get()) {
        line->SetText(m_Line, white);
        if (line->Object().ActiveSelf() != shown) line->Object().SetActive(shown);
    }
    if (WorldText* line = countdown.Get()) {
        const bool counting = m_RespawnAt >= 0.0;
        // Once the respawn is overdue the seconds go negative; the text stays at 0.
        line->SetText(counting ? fmt::format(fmt::runtime(k_CountdownFormat), std::max(m_SecondsLeft, 0)) : "", white);
        const bool active = shown && counting;
        if (line->Object().ActiveSelf() != active) line->Object().SetActive(active);
    }
}

void DeathBlackout::EnterBlack(double now) {
    m_Phase = Phase::Black;
    // Restarts the phase clock, so textDelay counts from full black and not from the start of the
    // fade.
    m_PhaseStart = now;
    SetFade(1.0f);
    ApplyMask();
}

void DeathBlackout::ApplyMask() {
    eng::Camera* camera = m_Camera.Get();
    // A second pass while the mask is applied would save the black settings as the camera's own,
    // and RestoreMask would then bring back black.
    if (!camera || m_MaskApplied) return;
    m_SavedMask = camera->CullingMask();
    m_SavedClear = camera->Clear();
    m_SavedColor = camera->BackgroundColor();
    m_SavedPost = camera->PostProcessing();
    m_MaskApplied = true;
    ApplyBlackSettings(*camera);
}

void DeathBlackout::ApplyBlackSettings(eng::Camera& camera) const {
    camera.SetCullingMask(OverlayOnly());
    camera.SetClear(eng::ClearMode::SolidColor);
    camera.SetBackgroundColor(eng::Color::Black());
    camera.SetPostProcessing(false);
}

bool DeathBlackout::BlackSettingsHold(const eng::Camera& camera) const {
    const eng::Color c = camera.BackgroundColor();
    // Squared distance from opaque black: (0, 0, 0, 1) gives 0 and a red of 0.1 gives 0.01. The
    // tolerance is therefore in squared units as well.
    const double off = double(c.r) * c.r + double(c.g) * c.g + double(c.b) * c.b + (double(c.a) - 1.0) * (c.a - 1.0);
    // A difference that is no number is no black either.
    return camera.CullingMask() == OverlayOnly() && camera.Clear() == eng::ClearMode::SolidColor &&
           off <= k_ColorTolerance;
}

void DeathBlackout::RestoreMask() {
    if (!m_MaskApplied) return;
    // Cleared before the camera is checked, so the flag does not stay set when the camera is gone.
    m_MaskApplied = false;
    eng::Camera* camera = m_Camera.Get();
    if (!camera) return;
    camera->SetCullingMask(m_SavedMask);
    camera->SetClear(m_SavedClear);
    camera->SetBackgroundColor(m_SavedColor);
    camera->SetPostProcessing(m_SavedPost);
}

void DeathBlackout::OnLateFrame() {
    const double now = eng::Time::UnscaledNow();
    const double t = now - m_PhaseStart;
    switch (m_Phase) {
        case Phase::FadingOut: {
            // A fade time of zero or less counts as finished, which also avoids dividing by zero.
            const float alpha = fadeOutTime <= 0.0f ? 1.0f : static_cast<float>(t / fadeOutTime);
            SetFade(alpha);
            if (alpha >= 1.0f) EnterBlack(now);
            break;
        }
        case Phase::Black: {
            m_SecondsLeft = m_RespawnAt >= 0.0 ? WholeSecondsLeft(m_RespawnAt - ServerNow()) : 0;
            // Negative until the delay has passed, which SetText clamps to 0. With a delay of 1 s
            // and a fade of 0.5 s, t = 1.25 gives 0.5. The minimum keeps the divisor above zero.
            SetText(static_cast<float>((t - textDelay) / std::max(textFadeTime, k_MinTextFadeTime)));
            // Something else may have touched the camera meanwhile; black stays black.
            if (eng::Camera* camera = m_Camera.Get(); camera && m_MaskApplied && !BlackSettingsHold(*camera)) {
                ApplyBlackSettings(*camera);
            }
            break;
        }
        case Phase::FadingIn: {
            const float alpha = fadeInTime <= 0.0f ? 0.0f : 1.0f - static_cast<float>(t / fadeInTime);
            SetFade(alpha);
            // SetFade has already switched the quad off at this point, so Clear has nothing left
            // to do per frame.
            if (alpha <= 0.0f) m_Phase = Phase::Clear;
            break;
        }
        case Phase::Clear:
            break;
    }
    UpdateToast(now);
}

void DeathBlackout::UpdateToast(double now) {
    if (m_ToastUntil <= 0.0) return;
    WorldText* line = toast.Get();
    const double left = m_ToastUntil - now;
    if (left <= 0.0) {
        // Zero marks that no notice is up, so the early return above skips the work until the next
        // Toast.
        m_ToastUntil = 0.0;
        m_ToastText.clear();
        if (line) line->SetText("", k_ToastColor);
        return;
    }
    // Toast drew the text at full colour, so it is redrawn only in this last stretch; with half of
    // k_ToastFadeTime left, alpha is 0.5.
    if (left < k_ToastFadeTime && line) {
        line->SetText(m_ToastText, WithAlpha(k_ToastColor, static_cast<float>(left / k_ToastFadeTime)));
    }
}

}  // namespace qm
