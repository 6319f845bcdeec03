/*
 * Plays a screenshot script frame by frame. Run sets up once and then calls Advance each frame,
 * which either fires due cues or raises m_ShotDue; OnEndOfFrame answers that flag by taking the
 * picture, then calls Advance again or quits the program with an exit code. While a picture is due
 * Run leaves Advance alone, so cues wait until it has been taken. m_NextShot and m_NextCommand
 * walk lists that ReadScript has sorted by time, so neither has to step back.
 */
#include "game/debugging/DebugShotRunner.h"

#include "engine/math/Rotation.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/Log.h"
#include "engine/system/Time.h"
#include "game/core/CaptureHook.h"
#include "game/core/Layers.h"
#include "game/gore/GoreFX.h"
#include "game/player/LobbyRoom.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/TrainingDummy.h"

namespace qm {

namespace {

const char* BoolText(bool value) { return value ? "True" : "False"; }

// The blood cue: where in front of the camera it starts (m along its axes) and how much.
constexpr float k_BloodAhead = 1.4f;
constexpr float k_BloodLeft = 0.35f;
constexpr float k_BloodDown = 0.1f;
constexpr float k_GoutRise = 0.5f;  // of world up added to the camera's right
constexpr float k_GoutAmount = 1.5f;
constexpr float k_SpurtRise = 0.3f;
constexpr float k_SpurtDamage = 40.0f;
constexpr float k_SpurtSpeed = 2.5f;  // m/s

uint32_t LayerBit(int layer) { return static_cast<uint32_t>(Layers::Mask(layer)); }

// A blow far past any knock-down threshold, to no part in particular.
constexpr float k_KnockImpulse = 500.0f;

TrainingDummy* FindDummy() {
    const std::vector<TrainingDummy*> dummies = eng::Scene::FindAll<TrainingDummy>();
    return dummies.empty() ? nullptr : dummies.front();
}

}  // namespace

void DebugShot::Runner::OnStart() { StartRoutine(Run()); }

eng::Routine DebugShot::Runner::Run() {
    SetUp();
    while (!m_Finished) {
        if (!m_ShotDue) Advance();
        co_await eng::NextFrame();
    }
}

void DebugShot::Runner::SetUp() {
    // Pictures are placed relative to the lobby, or to the origin in a scene without one.
    const LobbyRoom* lobby = LobbyRoom::Instance();
    const eng::Vec3 base = lobby ? lobby->GetTransform().Position() : eng::Vec3(0.0f);
    m_Script = ReadScript();

    eng::GameObject& object = eng::GameObject::Create("DebugShotCamera");
    eng::Camera& camera = object.AddComponent<eng::Camera>();
    camera.SetEnabled(false);  // it draws only when a picture is taken
    camera.SetFieldOfView(k_FieldOfView);
    camera.SetClipPlanes(k_NearClip, k_FarClip);
    uint32_t mask = eng::k_AllLayers & ~LayerBit(Layers::DebugViz) & ~LayerBit(Layers::Overlay);
    // The pointer's beam and dot live on the overlay layer: a script that drives the pointer
    // wants to see where it points.
    if (!m_Script.commands.empty()) mask |= LayerBit(Layers::Overlay);
    camera.SetCullingMask(mask);
    camera.SetPostProcessing(true);
    const eng::Vec3 position = base + m_Script.from;
    // The base cancels out of the direction, leaving look minus from: the default options look
    // along (-2.6, -1.1, 1.0).
    object.GetTransform().SetPositionAndRotation(position,
                                                 eng::LookRotation(base + m_Script.look - position, eng::k_Up));
    m_Camera = camera;
    m_Target = eng::RenderTarget::Create(k_Width, k_Height, k_DepthBits);

    // Script times count from here, so a time of 6 means six seconds after setup, not after the
    // game began.
    m_Start = eng::Time::Now();
    m_KnockDone = false;
    m_TabletDone = false;
    m_BloodDone = false;
    m_NextShot = 0;
    m_NextCommand = 0;
    // Happens when "-shotAt" holds no readable time. Setting m_Finished keeps Run out of its loop,
    // where Advance would index the empty list.
    if (m_Script.times.empty()) {
        m_Finished = true;
        eng::Application::Quit(0);
    }
}

void DebugShot::Runner::Advance() {
    if (m_Finished) return;
    const double elapsed = eng::Time::Now() - m_Start;
    // A call that finds the picture's time reached fires no cues. With pictures at 2 and 4, a
    // knock at 2 comes after the first picture; with a single picture at 6, a cue at 6 or later
    // never fires.
    if (elapsed < m_Script.times[static_cast<size_t>(m_NextShot)]) {
        HandleCues(elapsed);
    } else {
        m_ShotDue = true;
    }
}

void DebugShot::Runner::ThrowBlood() {
    const eng::Camera* camera = m_Camera.Get();
    if (camera) {
        const eng::Transform& t = camera->GetTransform();
        // Starts 1.4 m ahead, 0.35 m left and 0.1 m down; both effects are then thrown right and a
        // little up, across the picture.
        const eng::Vec3 at = t.Position() + k_BloodAhead * t.Forward() - k_BloodLeft * t.Right() - k_BloodDown * t.Up();
        GoreFX::Gout(at, t.Right() + k_GoutRise * eng::k_Up, k_GoutAmount);
        GoreFX::Spurt(at, t.Right() + k_SpurtRise * eng::k_Up, k_SpurtDamage, k_SpurtSpeed);
    }
    eng::LogInfo("[Quillmarch] shot: blood thrown, gore on: {}", BoolText(GoreFX::On()));
}

void DebugShot::Runner::HandleCues(double elapsed) {
    if (m_Script.knockAt >= 0 && !m_KnockDone && elapsed >= m_Script.knockAt) {
        m_KnockDone = true;
        TrainingDummy* dummy = FindDummy();
        if (dummy != nullptr) dummy->Impact(nullptr, k_KnockImpulse);
        eng::LogInfo("[Quillmarch] shot: dummy knocked down{}", dummy != nullptr ? "" : " (no dummy found)");
    }
    if (m_Script.bloodAt >= 0 && !m_BloodDone && elapsed >= m_Script.bloodAt) {
        m_BloodDone = true;
        ThrowBlood();
    }
    if (m_Script.tabletAt >= 0 && !m_TabletDone && elapsed >= m_Script.tabletAt) {
        m_TabletDone = true;
        eng::LogInfo("[Quillmarch] shot: camera available {}, status: {}", BoolText(CaptureHook::Available()),
                     CaptureHook::Status());
        CaptureHook::Toggle();
        eng::LogInfo("[Quillmarch] shot: tablet shown {}", BoolText(CaptureHook::Shown()));
    }
    // Sends every command that is due, not one a frame: with times 1, 1 and 3 at 1.2 s, two go out
    // and the index stops at 2. The tablet cue comes first, so commands due in the same call
    // follow its toggle.
    while (m_NextCommand < m_Script.commands.size() && elapsed >= m_Script.commands[m_NextCommand].time) {
        const std::string& command = m_Script.commands[m_NextCommand].command;
        ++m_NextCommand;
        eng::LogInfo("[Quillmarch] shot: camera '{}' -> {}", command, CaptureHook::DebugCommand(command));
    }
}

void DebugShot::Runner::OnEndOfFrame() {
    if (!m_ShotDue || m_Finished) return;
    // Lowered first so that the Advance below can raise it again for the following picture.
    m_ShotDue = false;
    TakeShot();
    const int count = static_cast<int>(m_Script.times.size());
    if (m_NextShot >= count) {
        m_Finished = true;
        // A picture that was not written is a failed run, whatever came before it.
        eng::Application::Quit(m_WriteFailed ? 1 : 0);
        return;
    }
    // Still within this frame: a picture that is already due waits for the end of the next one.
    Advance();
}

void DebugShot::Runner::TakeShot() {
    // Counted before anything can fail, so a picture that cannot be written is not tried again and
    // the run still reaches its end.
    const int index = m_NextShot++;
    const double at = m_Script.times[static_cast<size_t>(index)];
    const std::string path = ShotFile(file, index, static_cast<int>(m_Script.times.size()));
    if (m_Script.overShoulder) PlaceOverShoulder();
    eng::Image picture;
    if (eng::Camera* camera = m_Camera.Get()) {
        camera->SetTarget(m_Target);
        if (camera->Render()) picture = camera->ReadPixels(3);
        camera->SetTarget(nullptr);
    }
    // The picture is still empty when the camera is gone or Render failed; that counts as a failed
    // write.
    if (picture.Empty() || !picture.WritePng(path)) {
        m_WriteFailed = true;
        eng::LogError("[Quillmarch] shot {} at {:.1f} s could not be written to {}", index, at, path);
        return;
    }
    const TrainingDummy* dummy = FindDummy();
    eng::LogInfo("[Quillmarch] shot {} at {:.1f} s -> {}{}", index, at, path,
                 dummy != nullptr ? " (dummy " + dummy->Report() + ")" : std::string());
}

void DebugShot::Runner::PlaceOverShoulder() {
    constexpr float k_ShortestForward = 0.00001f;  // m; a head looking straight up or down has no level forward
    const LocalPlayerRig* rig = LocalPlayerRig::Instance();
    const eng::Camera* head = rig ? rig->headCamera.Get() : nullptr;
    eng::Camera* camera = m_Camera.Get();
    // Without a head to follow, the camera stays where it last stood.
    if (!head || !camera) return;
    const eng::Vec3 at = head->GetTransform().Position();
    eng::Vec3 forward = head->GetTransform().Forward();
    forward.y = 0.0f;
    const float length = eng::Length(forward);
    // Avoids dividing by almost zero. Forward and right then both become zero, leaving the camera
    // 0.05 m above the head and the target 0.2 m below it.
    forward = length < k_ShortestForward ? eng::Vec3(0.0f) : forward / length;
    const eng::Vec3 right = eng::Cross(eng::k_Up, forward);
    // With the head at (0, 1.7, 0) facing +z, right is +x, the camera goes to (0.22, 1.75, -0.12)
    // and looks at (0, 1.5, 0.45).
    const eng::Vec3 position = at - k_ShoulderBack * forward + k_ShoulderRight * right + k_ShoulderUp * eng::k_Up;
    const eng::Vec3 target = at + k_TabletAhead * forward - k_TabletDown * eng::k_Up;
    camera->GetTransform().SetPositionAndRotation(position, eng::LookRotation(target - position, eng::k_Up));
}

}  // namespace qm
