/*
 * Runs the in-game camera tablet from boot to shutdown. Boot makes one persistent component and
 * registers callbacks with CaptureHook that look the instance up at each call. Toggle leads to
 * Show, which spawns the tablet if there is none, places it before the head and only then
 * activates it, or to Hide, which ends recording, grabs and pointer contact before deactivating
 * it. Once a tablet is spawned, rig jumps arrive through a subscription and may carry it along;
 * OnDestroy ends that subscription.
 */
#include "game/capture/CaptureCamera.h"

#include <algorithm>

#include "engine/interaction/GrabInteractable.h"
#include "engine/interaction/GrabInteractor.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/system/Log.h"
#include "game/capture/CaptureKit.h"
#include "game/capture/CapturePointer.h"
#include "game/capture/CaptureRecorder.h"
#include "game/core/CaptureHook.h"
#include "game/core/Layers.h"
#include "game/core/startup/PostFxPolicy.h"
#include "game/player/LocalPlayerRig.h"
#include "game/session/DedicatedServer.h"

namespace qm {
namespace {

constexpr std::string_view k_FirstPerson = "First Person";

// Whether a transform between the lens and the tablet's root (the root left out) names it first-person.
bool FirstPersonLens(const eng::Transform& lens, const eng::Transform& root) {
    // The lens's own name counts as well; the walk ends at the root or, for a lens outside it, at
    // the top of the hierarchy.
    for (const eng::Transform* at = &lens; at && at != &root; at = at->Parent())
        if (ContainsIgnoringCase(at->Object().Name(), k_FirstPerson)) return true;
    return false;
}

}  // namespace

// Clears the instance and the hook together; with s_Instance empty, Boot can set the camera up
// again.
void CaptureCamera::ResetStatics() {
    s_Instance = {};
    CaptureHook::Clear();
}

void CaptureCamera::Boot() {
    // A dedicated server and batch mode get no camera, and a second call while one exists does
    // nothing.
    if (DedicatedServer::Active() || eng::Application::IsBatchMode() || s_Instance) return;
    eng::GameObject* tabletTemplate = eng::Templates::Peek(TabletResource);
    // Leaving here also leaves the hook unregistered.
    if (!tabletTemplate) {
        eng::LogWarning("[Quillmarch] The camera tablet is missing from Resources: no video camera in this build");
        return;
    }
    eng::GameObject& object = eng::GameObject::Create("Capture Camera");
    CaptureCamera& camera = object.AddComponent<CaptureCamera>();
    s_Instance = eng::Ref<CaptureCamera>(&camera);
    camera.m_Template = tabletTemplate;
    // The callbacks capture nothing and ask s_Instance each time, so after the camera is gone they
    // do nothing or report it as not shown.
    CaptureHook::Register(
        [] {
            if (CaptureCamera* instance = s_Instance.Get()) instance->Toggle();
        },
        [] { return s_Instance ? s_Instance->Shown() : false; }, &CaptureCamera::Status);
    CaptureHook::RegisterDebug([](std::string_view command) -> std::string {
        CaptureCamera* instance = s_Instance.Get();
        CapturePointer* pointer = instance ? instance->m_Pointer.Get() : nullptr;
        return pointer ? pointer->DebugCommand(command) : std::string("the tablet is not out");
    });
    eng::LogInfo("[Quillmarch] Video camera ready ({} {})", k_CaptureKitName, k_CaptureKitVersion);
}

std::string CaptureCamera::Status() {
    // The missing tracking id is reported first, whatever the platform, because nothing can be
    // recorded without it.
    const CaptureSettings* settings = CaptureSettings::Find();
    if (!settings || settings->trackingId.empty())
        return "The camera is waiting for this game's tracking id from the capture kit and cannot record yet";
    if (PostFxPolicy::MobilePlatform()) return "Records video and photos to this headset";
    return "Records video and photos to this PC";
}

CapturePointer* CaptureCamera::Pointer() const { return m_Pointer.Get(); }

bool CaptureCamera::Shown() const {
    const eng::GameObject* tablet = m_Tablet.Get();
    return tablet && tablet->ActiveSelf();
}

void CaptureCamera::Toggle() {
    if (Shown())
        Hide();
    else
        Show();
}

void CaptureCamera::Show() {
    LocalPlayerRig* rig = LocalPlayerRig::Instance();
    if (!rig || !rig->headCamera) return;
    // The reference goes empty if the tablet was destroyed, so the next Show spawns a new one.
    if (!m_Tablet && !Spawn(*rig)) return;
    // Placed while still inactive, so it does not appear for a moment where it was last put away.
    Place(*rig);
    m_Tablet->SetActive(true);
}

// Returns true only with a tablet that is fully wired and still inactive. On failure m_Tablet
// stays empty, so a later Show tries again.
bool CaptureCamera::Spawn(LocalPlayerRig& rig) {
    m_Rig = eng::Ref<LocalPlayerRig>(&rig);
    if (!m_Template) m_Template = eng::Templates::Peek(TabletResource);
    if (!m_Template) return false;
    const bool storedActive = m_Template->ActiveSelf();
    eng::GameObject* tablet =
        eng::Templates::Instantiate(TabletResource, GetTransform().Position(), eng::Quat::Identity(), nullptr);
    if (!tablet) return false;
    tablet->SetName(std::string(k_TabletName));
    if (storedActive)
        eng::LogWarning(
            "[Quillmarch] The camera tablet's template is saved active; run the project's settings "
            "step so that it is stored inactive");
    // The instance waits, inactive, until it is placed.
    tablet->SetActive(false);
    CaptureController* controller = tablet->GetComponent<CaptureController>();
    if (!controller) {
        eng::LogError("[Quillmarch] The camera tablet has no camera controller: '{}' is the wrong template",
                      TabletResource);
        eng::Scene::Destroy(*tablet);
        m_Tablet = {};
        return false;
    }
    m_Tablet = eng::Ref<eng::GameObject>(tablet);
    controller->head = eng::Ref<eng::GameObject>(&rig.headCamera->Object());

    // Solid colliders move to the tablet's own layer; triggers keep theirs.
    for (eng::Collider* collider : tablet->GetComponentsInChildren<eng::Collider>(true))
        if (!collider->IsTrigger()) collider->Object().SetLayer(Layers::Tablet);
    // The layer is added to each hand's mask with OR, so whatever the hand could already take
    // stays available.
    for (eng::GrabInteractor* interactor : {rig.leftInteractor.Get(), rig.rightInteractor.Get()})
        if (interactor) interactor->SetInteractionMask(interactor->InteractionMask() | Layers::Mask(Layers::Tablet));

    m_Body = eng::Ref<eng::Rigidbody>(tablet->GetComponent<eng::Rigidbody>());
    eng::GrabInteractable* grab = tablet->GetComponent<eng::GrabInteractable>();
    m_Grab = eng::Ref<eng::GrabInteractable>(grab);
    // Held where the hand took it and let go where it is: carried, never thrown or snapped.
    if (grab) grab->SetCarryMode(eng::CarryMode::FollowHand);

    const eng::Transform& root = tablet->GetTransform();
    for (CaptureLens* lens : tablet->GetComponentsInChildren<CaptureLens>(true)) {
        eng::Camera* camera = lens->camera.Get();
        // A lens without an assigned camera falls back to one on its own object; with neither it
        // is skipped.
        if (!camera) camera = lens->GetComponent<eng::Camera>();
        if (!camera) continue;
        // Overlay and debug layers are kept out of the picture for each lens; a first-person lens
        // also drops LocalHidden.
        uint32_t hidden = static_cast<uint32_t>(Layers::Mask(Layers::Overlay) | Layers::Mask(Layers::DebugViz));
        if (FirstPersonLens(lens->GetTransform(), root))
            hidden |= static_cast<uint32_t>(Layers::Mask(Layers::LocalHidden));
        camera->SetCullingMask(camera->CullingMask() & ~hidden);
        // Only ever brings the near plane closer: 0.3 becomes 0.05, while 0.01 stays.
        camera->SetClipPlanes(std::min(camera->NearClip(), k_LensNear), camera->FarClip());
        // A headset's graphics chip cannot spare post-processing for a second picture.
        camera->SetPostProcessing(!PostFxPolicy::MobilePlatform());
    }
    if (!m_Pointer)
        m_Pointer = eng::Ref<CapturePointer>(&CapturePointer::Create(GetTransform(), *tablet, rig, FingertipTag));
    // The callback holds a bare this, which is why OnDestroy has to unsubscribe.
    m_Jumped = rig.RigJumped.Subscribe([this](eng::Quat r, eng::Vec3 t) { OnRigJumped(r, t); });
    return true;
}

void CaptureCamera::Place(LocalPlayerRig& rig) {
    const eng::Transform& head = rig.headCamera->GetTransform();
    eng::Vec3 level = head.Forward();
    level.y = 0.0f;
    // The limit is a level length of 0.01, a gaze within about 0.6 degrees of vertical. The
    // forward axis then gives no usable heading, so the head's up axis stands in.
    if (eng::LengthSquared(level) < k_LeastLevelSq) {
        level = head.Up();
        level.y = 0.0f;
    }
    const float length = eng::Length(level);
    level = length > k_ShortestLevel ? level / length : eng::Vec3(0.0f);
    const eng::Vec3 position = head.Position() + k_Ahead * level - k_Below * eng::k_Up;
    // Looking along -level turns the tablet back towards the player. A head at height 1.7 facing
    // +z puts it at height 1.5, 0.45 ahead.
    MoveTo(position, eng::LookRotation(-level, eng::k_Up));
}

void CaptureCamera::MoveTo(eng::Vec3 position, const eng::Quat& rotation) {
    eng::GameObject* tablet = m_Tablet.Get();
    if (!tablet) return;
    tablet->GetTransform().SetPositionAndRotation(position, rotation);
    // The body gets the same pose as the transform, so that physics does not go on from the old
    // one.
    if (eng::Rigidbody* body = m_Body.Get()) body->SetPose(position, rotation);
}

// The order matters: the recording is stopped and hands and pointer let go while the tablet is
// still active; deactivation comes last. Without a tablet there is nothing to do, not even a
// recording to stop.
void CaptureCamera::Hide() {
    eng::GameObject* tablet = m_Tablet.Get();
    if (!tablet) return;
    if (CaptureRecorder* recorder = CaptureServices::Recorder(); recorder && recorder->IsRecording())
        recorder->StopVideo();
    if (eng::GrabInteractable* grab = m_Grab.Get(); grab && grab->IsSelected()) grab->CancelSelections();
    if (CapturePointer* pointer = m_Pointer.Get()) pointer->ReleaseAll();
    tablet->SetActive(false);
}

// The jump maps a point x to r * x + t, and the rig has already moved when this runs.
void CaptureCamera::OnRigJumped(const eng::Quat& r, eng::Vec3 t) {
    eng::GameObject* tablet = m_Tablet.Get();
    LocalPlayerRig* rig = m_Rig.Get();
    if (!Shown() || !tablet || !rig || !rig->headCamera) return;
    // A held tablet follows the hand, so moving it here as well would apply the jump twice.
    if (eng::GrabInteractable* grab = m_Grab.Get(); grab && grab->IsSelected()) return;
    const eng::Vec3 after = rig->headCamera->GetTransform().Position();
    // Undoes the jump to find where the head was. A turn about the head itself gives before equal
    // to after, and the tablet stays; a shift of 0.4 m (0.16 squared) also leaves it, while one of
    // 2 m carries it along.
    const eng::Vec3 before = eng::Inverse(r) * (after - t);
    if (eng::LengthSquared(after - before) < k_CarriedJumpSq) return;
    const eng::Transform& at = tablet->GetTransform();
    // The same map is applied to the tablet, so it keeps its place relative to the rig.
    MoveTo(r * at.Position() + t, r * at.Rotation());
}

void CaptureCamera::OnDestroy() {
    m_Jumped.Unsubscribe();
    // Quitting finishes the video being recorded; the file is whole before the program ends.
    CaptureServices::Shutdown();
    // Only the registered instance clears the hook; destroying another one must not cut off the
    // camera in use.
    if (s_Instance.Get() == this) {
        s_Instance = {};
        CaptureHook::Clear();
    }
}

}  // namespace qm
