/*
 * Turns touches on the tablet's buttons into recorder calls and shows the chosen lens on its
 * screen. A button that accepts a touch raises the shared in-use flag and calls Perform on the
 * controller above it, which starts or stops a video, takes a photo or moves to the next lens.
 * Late in each frame the controller moves the first-person lens to the head, updates the recorder
 * and then refreshes the record light and the status text. Settings and recorder are held at file
 * level, and code that only looks at them must expect null.
 */
#include "game/capture/CaptureKit.h"

#include <cmath>
#include <optional>
#include <utility>

#include <fmt/format.h>

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Time.h"
#include "game/capture/CaptureRecorder.h"
#include "game/ui/WorldText.h"

namespace qm {
namespace {

std::optional<CaptureSettings> s_Settings;
std::unique_ptr<CaptureRecorder> s_Recorder;

const eng::Color k_FaceIdle{0.16f, 0.17f, 0.19f, 1.0f};
const eng::Color k_FacePressed{0.95f, 0.68f, 0.28f, 1.0f};
const eng::Color k_FaceRecording{0.86f, 0.12f, 0.1f, 1.0f};
const eng::Color k_StatusColor{0.92f, 0.92f, 0.9f, 1.0f};
const eng::Color k_RecordingColor{1.0f, 0.35f, 0.3f, 1.0f};

}  // namespace

// Tries each start at which the part still fits. "KIT" in "CaptureKit" is compared at 0 to 7 and
// found at 7; an empty part matches at once.
bool ContainsIgnoringCase(std::string_view text, std::string_view part) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (part.size() > text.size()) return false;
    for (size_t at = 0; at + part.size() <= text.size(); ++at) {
        size_t i = 0;
        while (i < part.size() && lower(text[at + i]) == lower(part[i])) ++i;
        if (i == part.size()) return true;
    }
    return false;
}

// The pointer leads into the stored settings: a later Install changes what it shows, and after
// Reset it must not be used.
const CaptureSettings* CaptureSettings::Find() { return s_Settings ? &*s_Settings : nullptr; }
void CaptureSettings::Install(CaptureSettings settings) { s_Settings = std::move(settings); }
void CaptureSettings::Reset() { s_Settings.reset(); }

CaptureRecorder* CaptureServices::Recorder() { return s_Recorder.get(); }

// The reference holds until Shutdown; a call after that builds a new recorder.
CaptureRecorder& CaptureServices::Require() {
    if (!s_Recorder) s_Recorder = std::make_unique<CaptureRecorder>();
    return *s_Recorder;
}

void CaptureServices::Shutdown() { s_Recorder.reset(); }

void CaptureButton::OnEnable() {
    if (eng::Collider* collider = GetComponent<eng::Collider>()) {
        // Both handlers capture this, so OnDisable has to end the subscriptions. Without a
        // collider the button still answers direct calls to TriggerEnter.
        m_Entered = collider->Contacts().triggerEntered.Subscribe(
            [this](eng::Collider&, eng::Collider& other) { TriggerEnter(other); });
        m_Exited = collider->Contacts().triggerExited.Subscribe(
            [this](eng::Collider&, eng::Collider& other) { TriggerExit(other); });
    }
    ShowFace();
}

void CaptureButton::OnDisable() {
    m_Entered.Unsubscribe();
    m_Exited.Unsubscribe();
    // A button that goes away mid-press never hears the finger leave: it lets go of the flag itself.
    if (m_Presser) CaptureController::SetInUse(false);
    m_Presser = {};
}

void CaptureButton::TriggerEnter(eng::Collider& other) {
    // A touch is dropped, not queued, when the tag is wrong, this button is already held or
    // another one is in use.
    if (!other.Object().CompareTag(k_AcceptedTag) || m_Presser || CaptureController::InUse()) return;
    CaptureController::SetInUse(true);
    // The presser is stored before ShowFace runs, since the pressed colour depends on it. The
    // action follows at once, on entry and not on release.
    m_Presser = eng::Ref<eng::Collider>(&other);
    ShowFace();
    if (CaptureController* controller = Object().GetComponentInParent<CaptureController>()) controller->Perform(action);
}

void CaptureButton::TriggerExit(eng::Collider& other) {
    // Only the collider that began the press can end it; a second finger leaving the box changes
    // nothing.
    if (m_Presser.Get() != &other) return;
    m_Presser = {};
    CaptureController::SetInUse(false);
    ShowFace();
}

void CaptureButton::SetOn(bool on) {
    // The controller calls this every frame, so an unchanged state returns before the face is
    // written again.
    if (m_On == on) return;
    m_On = on;
    ShowFace();
}

void CaptureButton::ShowFace() {
    eng::Renderer* drawn = face.Get();
    if (!drawn) return;
    eng::MaterialPropertyBlock block;
    // Pressed outranks on, and on outranks idle: a record button shows the pressed colour while
    // touched, even during a recording.
    block.SetColor("_BaseColor", m_Presser ? k_FacePressed : (m_On ? k_FaceRecording : k_FaceIdle));
    drawn->SetPropertyBlock(block);
}

// The list is rebuilt on each call, and m_Active counts along it. A lens with no camera of either
// kind is left out, so it takes up no number.
std::vector<eng::Camera*> CaptureController::Cameras() const {
    std::vector<eng::Camera*> cameras;
    for (CaptureLens* lens : Object().GetComponentsInChildren<CaptureLens>(true)) {
        eng::Camera* camera = lens->camera.Get();
        if (!camera) camera = lens->GetComponent<eng::Camera>();
        if (camera) cameras.push_back(camera);
    }
    return cameras;
}

eng::Camera* CaptureController::ActiveCamera() const {
    const std::vector<eng::Camera*> cameras = Cameras();
    if (cameras.empty()) return nullptr;
    // The remainder keeps the index in range when there are fewer cameras than before: with
    // m_Active at 2 and two cameras left, the first is used.
    return cameras[static_cast<size_t>(m_Active) % cameras.size()];
}

void CaptureController::OnEnable() {
    // A shown tablet starts with no button held, whatever happened while it was away.
    s_InUse = false;
    ShowLens();
}

void CaptureController::OnDisable() {
    // Only the chosen lens draws, and none while the tablet is put away.
    for (eng::Camera* camera : Cameras()) camera->SetEnabled(false);
}

void CaptureController::Perform(CaptureAction action) {
    CaptureRecorder& recorder = CaptureServices::Require();
    eng::Camera* camera = ActiveCamera();
    switch (action) {
        case CaptureAction::Record:
            // Stopping needs no camera, so a recording can be ended even when the tablet has no
            // lens left.
            if (recorder.IsRecording())
                recorder.StopVideo();
            else if (camera)
                recorder.StartVideo(*camera);
            break;
        case CaptureAction::Photo:
            if (camera) recorder.TakePhoto(*camera);
            break;
        case CaptureAction::SwitchLens: {
            const size_t count = Cameras().size();
            // Three lenses go 0, 1, 2 and back to 0. The count test also keeps the remainder from
            // dividing by zero.
            if (count > 1) m_Active = static_cast<int>((static_cast<size_t>(m_Active) + 1) % count);
            ShowLens();
            break;
        }
    }
    ShowStatus();
}

void CaptureController::ShowLens() {
    const std::vector<eng::Camera*> cameras = Cameras();
    eng::Camera* active = ActiveCamera();
    for (eng::Camera* camera : cameras) camera->SetEnabled(camera == active);
    eng::Renderer* drawn = screen.Get();
    // The cameras are switched by now, so a tablet without a screen still changes lens.
    if (!drawn || !active) return;
    eng::MaterialPropertyBlock block;
    block.SetTexture("_BaseMap", active->Target());
    drawn->SetPropertyBlock(block);
}

void CaptureController::ShowStatus() {
    WorldText* text = status.Get();
    if (!text) return;
    const CaptureRecorder* recorder = CaptureServices::Recorder();
    if (recorder && recorder->IsRecording()) {
        // Fractions are cut off and minutes run on past the hour: 75.9 s reads 01:15 and 3725 s
        // reads 62:05.
        const int seconds = static_cast<int>(recorder->RecordedSeconds());
        text->SetText(fmt::format("REC {:02d}:{:02d}", seconds / 60, seconds % 60), k_RecordingColor);
        return;
    }
    // With no recorder yet the empty text clears the line.
    text->SetText(recorder ? std::string_view(recorder->Notice()) : std::string_view(), k_StatusColor);
}

void CaptureController::OnLateFrame() {
    // The lens is placed before the recorder is updated, so a first-person camera handed over
    // below already stands at this frame's head.
    if (eng::GameObject* eye = head.Get(); eye && firstPerson) {
        const eng::Transform& from = eye->GetTransform();
        firstPerson->GetTransform().SetPositionAndRotation(from.Position(), from.Rotation());
    }
    CaptureRecorder* recorder = CaptureServices::Recorder();
    // ActiveCamera can be null here, and Update is called all the same.
    if (recorder) recorder->Update(ActiveCamera());
    // The light is read from the recorder and not set by the press, so it also follows a recording
    // that starts or ends by another way.
    for (CaptureButton* button : Object().GetComponentsInChildren<CaptureButton>(true))
        if (button->toggle && button->action == CaptureAction::Record)
            button->SetOn(recorder && recorder->IsRecording());
    ShowStatus();
}

}  // namespace qm
