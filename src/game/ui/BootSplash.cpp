/*
 * Drives the start splash from creation to its end. OnStart takes over the camera and starts the
 * clock; then OnFrame settles the event times m_Morph, m_Offline and m_Exit, and OnLateFrame
 * places and animates the logo from them. Finish gives camera and controls back once the world has
 * faded in, and OnDisable does so if the splash is switched off earlier. The flags m_MaskApplied
 * and m_ControlsTaken record what is held, so these paths may overlap.
 */
#include "game/ui/BootSplash.h"

#include <algorithm>
#include <numbers>

#include "engine/audio/AudioSource.h"
#include "engine/render/Camera.h"
#include "engine/render/Keyboard.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Log.h"
#include "engine/system/ProcessState.h"
#include "engine/system/Time.h"
#include "game/accounts/AccountService.h"
#include "game/core/CommandLine.h"
#include "game/core/Layers.h"
#include "game/player/LobbyRoom.h"
#include "game/player/LocalPlayerRig.h"
#include "game/session/DedicatedServer.h"
#include "game/ui/WorldText.h"

namespace qm {
namespace {

// 0.5 + 0.7 = 1.2 s.
constexpr float k_WorldBackAt = BootSplash::ExitFade + BootSplash::WorldFade;  // s after the exit: done

// The constant exists for its initializer, which registers the reset handler during static
// initialization.
const bool k_ResetRegistered = [] {
    eng::RegisterProcessReset([] {
        eng::Shader::SetGlobalFloat("_SplashT", -1.0f);
        BootSplash::ForgetShowing();
    });
    return true;
}();

}  // namespace

bool BootSplash::Disabled() {
    return DedicatedServer::Active() || eng::Application::IsBatchMode() || CommandLine::Has("-nosplash");
}

float BootSplash::SplashTime() const { return static_cast<float>(eng::Time::UnscaledNow() - m_Start); }

void BootSplash::OnCreate() {
    TakeRestPoses();
    if (Disabled()) {
        Object().SetActive(false);
        return;
    }
    s_Showing = true;
}

void BootSplash::OnStart() {
    if (!headCamera) headCamera = WorldText::MainCamera();
    ApplyMask();
    BuildAudio();
    PlaceLogo(0.0f, 0.0f, true);
    m_Start = eng::Time::UnscaledNow();
    m_Started = true;
    Evaluate(0.0f);
    eng::LogInfo("[Quillmarch] splash: Tarnwick");
}

void BootSplash::ApplyMask() {
    eng::Camera* camera = headCamera.Get();
    // A second pass would save the splash's own black settings as the ones to restore.
    if (!camera || m_MaskApplied) return;
    m_SavedMask = camera->CullingMask();
    m_SavedClear = static_cast<int>(camera->Clear());
    m_SavedColor = camera->BackgroundColor();
    m_SavedPost = camera->PostProcessing();
    camera->SetCullingMask(static_cast<uint32_t>(Layers::Mask(Layers::Overlay)));
    camera->SetClear(eng::ClearMode::SolidColor);
    camera->SetBackgroundColor(eng::Color::Black());
    camera->SetPostProcessing(false);
    m_MaskApplied = true;
}

void BootSplash::RestoreCamera() {
    if (!m_MaskApplied) return;
    // Cleared before the camera is looked up, so the takeover also ends when the camera is gone.
    m_MaskApplied = false;
    eng::Camera* camera = headCamera.Get();
    if (!camera) return;
    camera->SetCullingMask(m_SavedMask);
    camera->SetClear(static_cast<eng::ClearMode>(m_SavedClear));
    camera->SetBackgroundColor(m_SavedColor);
    camera->SetPostProcessing(m_SavedPost);
}

// Tried every frame, since the rig may appear after the splash has started. Controls that are
// already off are not taken, so ReleaseControls does not switch on what something else had
// switched off.
void BootSplash::TakeControls() {
    if (m_ControlsTaken) return;
    LocalPlayerRig* rig = LocalPlayerRig::Instance();
    if (!rig || !rig->ControlsEnabled()) return;
    rig->SetControlsEnabled(false);
    m_ControlsTaken = true;
}

void BootSplash::ReleaseControls() {
    if (!m_ControlsTaken) return;
    m_ControlsTaken = false;
    if (LocalPlayerRig* rig = LocalPlayerRig::Instance()) rig->SetControlsEnabled(true);
}

void BootSplash::OnFrame() {
    if (m_Done || !m_Started) return;
    const float t = SplashTime();
    TakeControls();
    FollowSignIn(t);
    // A skip counts only after 1.64 s (0.45 + 7 * 0.11 + 0.42) and while no exit is set.
    // FollowSignIn runs first, so an exit it sets in this frame stands.
    if (m_Exit < 0.0f && t > SpellEnd && SkipPressed()) m_Exit = t;
    // Passes the whole span since the last frame, so a moment that falls between two frames is
    // still covered.
    PlaySounds(m_LastT, t);
    m_LastT = t;
}

bool BootSplash::SkipPressed() const {
    if (const LocalPlayerRig* rig = LocalPlayerRig::Instance()) {
        if (LocalPlayerRig::Pressed(rig->leftPrimary) || LocalPlayerRig::Pressed(rig->rightPrimary) ||
            LocalPlayerRig::Pressed(rig->menu)) {
            return true;
        }
    }
    return eng::Keyboard::WasPressedThisFrame(eng::Key::Space) ||
           eng::Keyboard::WasPressedThisFrame(eng::Key::Escape) || eng::Keyboard::WasPressedThisFrame(eng::Key::Enter);
}

void BootSplash::FollowSignIn(float t) {
    // The first outcome is final: once a morph or an exit is set, later changes of the account
    // state are ignored.
    if (m_Morph >= 0.0f || m_Exit >= 0.0f) return;
    const AccountService* accounts = AccountService::Instance();
    // Without an account service the splash takes the offline path.
    const AccountService::State state = accounts ? accounts->Current() : AccountService::State::Offline;
    if (state == AccountService::State::NeedsOnboarding || state == AccountService::State::Ready) {
        // An answer at 0.5 s waits for the spelled word: the morph comes at 1.64 + 0.25 = 1.89 s
        // and the exit at 4.89 s.
        m_Morph = std::max(t, EarliestMorph);
        m_Exit = m_Morph + SwimHold;
        eng::LogInfo("[Quillmarch] splash: connected at {:.2f}s, the fish forms at {:.2f}s", t, m_Morph);
    } else if (state != AccountService::State::Offline) {
        if (t > MaxWait) {
            // m_Morph stays negative, so this exit comes without a morph.
            m_Exit = t;
            eng::LogInfo("[Quillmarch] splash: still signing in, opening the lobby anyway");
        }
    } else {
        if (m_Offline < 0.0f) {
            // Found offline at 0.3 s, the event is dated 1.64 s, when the word is spelled, and the
            // exit follows at 2.74 s.
            m_Offline = std::max(t, SpellEnd);
            eng::LogInfo("[Quillmarch] splash: account server unreachable at {:.2f}s", t);
        }
        m_Exit = std::max(m_Offline + OfflineHold, EarliestMorph);
    }
}

void BootSplash::OnLateFrame() {
    if (m_Done || !m_Started) return;
    const float t = SplashTime();
    const float dt = eng::Time::UnscaledDelta();
    PlaceLogo(t, dt, t < Lead);
    const float rate = m_Exit >= 0.0f && t >= m_Exit ? 3.6f : 1.7f;  // Hz, the tail beats faster as it leaves
    // The phase is summed frame by frame. Computing it as t * rate would make the tail jump when
    // the rate changes at the exit.
    m_SwimPhase += dt * rate * 2.0f * std::numbers::pi_v<float>;
    Evaluate(t);
    if (m_Exit < 0.0f) return;
    const float x = t - m_Exit;
    // RestoreCamera clears m_MaskApplied, so this block runs once. Realigning comes before it
    // because the restored mask may show the world again.
    if (x >= ExitFade && m_MaskApplied) {
        // The view is black: the world can be put in place and switched on unseen.
        if (LobbyRoom* lobby = LobbyRoom::Instance(); lobby && LobbyRoom::InLobby()) lobby->Realign("splash finished");
        RestoreCamera();
    }
    // After a long frame both thresholds can be passed at once; the block above has then already
    // run in this same frame.
    if (x >= k_WorldBackAt) Finish(t);
}

void BootSplash::Finish(float t) {
    // Set first so that OnFrame and OnLateFrame do nothing from here on. Switching the object off
    // comes last; should that run OnDisable, its cleanup finds nothing left to restore.
    m_Done = true;
    eng::LogInfo("[Quillmarch] splash: done at {:.2f}s", t);
    RestoreCamera();
    EvaluateFade(-1.0f);
    ReleaseControls();
    s_Showing = false;
    eng::Shader::SetGlobalFloat("_SplashT", -1.0f);
    Object().SetActive(false);
}

void BootSplash::OnDisable() {
    // Switched off at any moment: nothing of the splash may outlive it.
    RestoreCamera();
    ReleaseControls();
    s_Showing = false;
}

void BootSplash::OnDestroy() { OnDisable(); }

void BootSplash::TakeRestPoses() {
    // Only the first call reads the poses, as a later one could take an animated pose for the rest
    // pose. OnCreate and PreviewAt both come through here.
    if (m_HasRest) return;
    m_HasRest = true;
    // One entry per letter, even for an unset reference, keeps the indices of both lists equal.
    m_LetterRest.assign(letters.size(), Rest{});
    for (size_t i = 0; i < letters.size(); ++i) {
        if (const eng::Renderer* letter = letters[i].Get()) {
            const eng::Transform& t = letter->GetTransform();
            m_LetterRest[i] = {t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
        }
    }
    if (const eng::Renderer* body = fish.Get()) {
        const eng::Transform& t = body->GetTransform();
        m_FishRest = {t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
    }
}

// Sets the event times directly and leaves camera, controls and the start time alone. A connectAt
// of 0.5 gives a morph at 1.89 s and an exit at 4.89 s.
void BootSplash::PreviewAt(float t, float connectAt) {
    TakeRestPoses();
    if (eng::GameObject* root = logo.Get()) root->SetActive(true);
    m_Morph = connectAt >= 0.0f ? std::max(connectAt, EarliestMorph) : -1.0f;
    m_Offline = -1.0f;
    m_Exit = m_Morph >= 0.0f ? m_Morph + SwimHold : -1.0f;
    // Derived from t alone at the slower rate, so the same t gives the same tail position whatever
    // was previewed before.
    m_SwimPhase = t * 1.7f * 2.0f * std::numbers::pi_v<float>;
    Evaluate(t);
}

}  // namespace qm
