// The rig's life, its pose interface and its commands.

#include "game/player/LocalPlayerRig.h"

#include <cmath>

#include "engine/math/Scalar.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Time.h"
#include "engine/tracking/TrackingSystem.h"
#include "game/player/DeathBlackout.h"
#include "game/player/VitalsFx.h"

namespace qm {

void LocalPlayerRig::OnCreate() {
    // The rig created last becomes the one Instance() returns.
    s_Instance = this;
    // Only references left empty in the scene are filled in here, so an authored one wins. Without
    // a head camera, blackout and vitals stay as they were authored, and their users must cope
    // with none.
    if (origin.IsEmpty()) origin = GetComponent<eng::PlaySpace>();
    if (const eng::Camera* head = headCamera.Get()) {
        if (blackout.IsEmpty()) blackout = head->GetComponent<DeathBlackout>();
        if (vitals.IsEmpty()) vitals = head->GetComponent<VitalsFx>();
    }
    // Takes the starting pose as the baseline. Without it the first DetectJump would compare with
    // the zero pose and raise RigJumped for a rig that merely stands away from the world origin.
    RememberPose();
    AddGoreGrabber();
    SetGhost(Hand::Left, false);
    SetGhost(Hand::Right, false);
}

void LocalPlayerRig::OnEnable() {
    // Actions() hands out pointers to the rig's own members, so Enable reaches the actions that
    // the polling reads later and not copies of them.
    for (ActionRef* action : Actions()) {
        if (action->has_value()) (*action)->Enable();
    }
}

void LocalPlayerRig::OnDestroy() {
    // Cleared only while it still names this rig, so a newer rig that has taken the place keeps
    // it.
    if (s_Instance.Get() == this) s_Instance = nullptr;
    // The subscribed callback captures this rig, so it must end before the rig does.
    m_OriginSubscription.Unsubscribe();
    m_InputSubsystem = nullptr;
}

void LocalPlayerRig::OnFrame() {
    // Jumps are handled first, so RigJumped for a moved play space goes out before the
    // TrackingRealigned and button events of the same frame.
    DetectJump();
    WatchTracking();
    // Unscaled time keeps the one-second debug hold at one real second when game time is slowed or
    // paused.
    PollInput(eng::Time::UnscaledDelta());
}

std::vector<ActionRef*> LocalPlayerRig::Actions() {
    return {&headTracked,   &headTrackingState, &leftTracked,    &leftTrackingState, &rightTracked, &rightTrackingState,
            &leftPrimary,   &rightPrimary,      &leftSecondary,  &rightSecondary,    &menu,         &leftStickClick,
            &leftGripValue, &leftTriggerValue,  &rightGripValue, &rightTriggerValue};
}

void LocalPlayerRig::RememberPose() {
    const eng::Transform& transform = GetTransform();
    m_LastOriginPos = transform.Position();
    m_LastOriginRot = transform.Rotation();
}

eng::GrabInteractor* LocalPlayerRig::InteractorOf(Hand hand) const {
    return hand == Hand::Left ? leftInteractor.Get() : rightInteractor.Get();
}

const eng::GameObject* LocalPlayerRig::ControllerOf(Hand hand) const {
    return hand == Hand::Left ? leftController.Get() : rightController.Get();
}

// A lost head does not make the source invalid: the pose is still given, and its tracked flag
// carries the loss.
bool LocalPlayerRig::IsValid() const { return IsActiveAndEnabled() && headCamera.Get() != nullptr; }

float LocalPlayerRig::FloorY() const {
    const eng::PlaySpace* space = origin.Get();
    // The play space's origin lies on the floor, so its height is the floor's. Without a play
    // space the floor is taken as 0.
    return space ? space->GetTransform().Position().y : 0.0f;
}

TrackedPoint LocalPlayerRig::GetHead() const {
    TrackedPoint point;
    if (const eng::Camera* camera = headCamera.Get()) {
        point.position = camera->GetTransform().Position();
        point.rotation = camera->GetTransform().Rotation();
    }
    // The flag comes from the input actions and not from the camera, so a rig without a camera can
    // report a default pose as tracked. IsValid is what rules that case out.
    point.tracked = HeadTracked();
    return point;
}

TrackedPoint LocalPlayerRig::GetHand(Hand hand) const {
    TrackedPoint point;
    if (const eng::GameObject* controller = ControllerOf(hand)) {
        point.position = controller->GetTransform().Position();
        point.rotation = controller->GetTransform().Rotation();
    }
    point.tracked =
        hand == Hand::Left ? IsTracked(leftTracked, leftTrackingState) : IsTracked(rightTracked, rightTrackingState);
    return point;
}

eng::Transform* LocalPlayerRig::GetHandAttach(Hand hand) {
    // The interactor's attach point is preferred because it is where held things sit; the
    // controller itself is the fallback, and the result is null when neither exists.
    if (const eng::GrabInteractor* interactor = InteractorOf(hand); interactor && interactor->HasAttachTransform()) {
        return &interactor->AttachTransform();
    }
    eng::GameObject* controller = hand == Hand::Left ? leftController.Get() : rightController.Get();
    return controller ? &controller->GetTransform() : nullptr;
}

void LocalPlayerRig::SendHaptic(Hand hand, float amplitude, float duration) {
    // A pulse that is not a number would reach the motor as garbage; it is dropped like an empty one.
    if (!std::isfinite(amplitude) || !std::isfinite(duration) || duration <= 0.0f) return;
    // An amplitude of 1.5 plays as 1, while -0.2 becomes 0 and is dropped by the next check.
    amplitude = eng::Clamp01(amplitude);
    if (amplitude <= 0.0f) return;
    eng::HapticPlayer* player = hand == Hand::Left ? leftHaptics.Get() : rightHaptics.Get();
    // The haptic player goes first, and only when it is missing or refuses does the pulse go
    // straight to the device, so one call never plays twice.
    if (player && player->SendHapticImpulse(amplitude, duration)) return;
    eng::TrackingDevice* device = eng::TrackingSystem::CurrentDevice();
    const eng::Handedness side = hand == Hand::Left ? eng::Handedness::Left : eng::Handedness::Right;
    if (device && device->Running() && device->SupportsHaptics(side)) device->SendHaptic(side, amplitude, duration);
}

FingerInput LocalPlayerRig::GetFingerInput(Hand hand) const {
    if (hand == Hand::Left) return {Read(leftGripValue), Read(leftTriggerValue)};
    return {Read(rightGripValue), Read(rightTriggerValue)};
}

bool LocalPlayerRig::HeadTracked() const { return IsTracked(headTracked, headTrackingState); }

bool LocalPlayerRig::HandUsable(Hand hand) const { return hand == Hand::Left ? m_LeftUsable : m_RightUsable; }

bool LocalPlayerRig::HandBusy(Hand hand) const {
    const eng::GrabInteractor* interactor = InteractorOf(hand);
    // Hovering counts as busy here, unlike in HandHolding, so a hand about to grab something is
    // busy too.
    return interactor && (interactor->HasSelection() || interactor->HasHover());
}

bool LocalPlayerRig::HandHolding(Hand hand) const {
    const eng::GrabInteractor* interactor = InteractorOf(hand);
    return interactor && interactor->HasSelection();
}

Hand LocalPlayerRig::HandOf(const eng::GrabInteractor* interactor) const {
    if (!interactor) return Hand::None;
    if (interactor == leftInteractor.Get()) return Hand::Left;
    if (interactor == rightInteractor.Get()) return Hand::Right;
    // An interactor that is not one of the rig's two is judged by its own handedness, and whatever
    // is not left counts as right.
    return interactor->Hand() == eng::Handedness::Left ? Hand::Left : Hand::Right;
}

void LocalPlayerRig::SetControlsEnabled(bool on) {
    // The switch is stored and combined with each hand's own flag, so neither call undoes the
    // other. A hand made unusable while the controls are off stays off when they come back, until
    // SetHandUsable allows it.
    m_ControlsEnabled = on;
    for (const eng::Ref<eng::LocomotionBehaviour>& ref : locomotion) {
        if (eng::LocomotionBehaviour* behaviour = ref.Get()) behaviour->SetEnabled(on);
    }
    SetInteractor(leftInteractor.Get(), on && m_LeftUsable);
    SetInteractor(rightInteractor.Get(), on && m_RightUsable);
}

void LocalPlayerRig::SetHandUsable(Hand hand, bool usable) {
    if (hand == Hand::Left) {
        m_LeftUsable = usable;
    } else {
        m_RightUsable = usable;
    }
    SetInteractor(InteractorOf(hand), usable && m_ControlsEnabled);
}

void LocalPlayerRig::SetInteractor(eng::GrabInteractor* interactor, bool on) {
    if (!interactor) return;
    // The held item is released before selecting is forbidden, so a hand that is switched off does
    // not keep its hold.
    if (!on && interactor->HasSelection()) interactor->CancelSelection();
    interactor->SetAllowSelect(on);
    interactor->SetAllowHover(on);
}

void LocalPlayerRig::SetTurnAngle(float degrees) {
    // The turn is kept within 15 to 180 degrees: a request for 5 gives 15.
    const float turn = eng::Clamp(degrees, k_MinTurnAngle, k_MaxTurnAngle);
    for (const eng::Ref<eng::LocomotionBehaviour>& ref : locomotion) {
        if (auto* snap = dynamic_cast<eng::SnapTurn*>(ref.Get())) snap->SetTurnAmount(turn);
    }
}

void LocalPlayerRig::SetMoveSpeedScale(float scale) {
    const float clamped = eng::Clamp(scale, k_MinSpeedScale, k_MaxSpeedScale);
    for (const eng::Ref<eng::LocomotionBehaviour>& ref : locomotion) {
        auto* move = dynamic_cast<eng::ContinuousMove*>(ref.Get());
        if (!move) continue;
        // The base speed is read once, before the first scaling changes it, and every later scale
        // multiplies that base. With a base of 2 m/s, calling with 0.5 twice gives 1 m/s both
        // times and not 0.5.
        if (m_BaseMoveSpeed < 0.0f) m_BaseMoveSpeed = move->MoveSpeed();
        move->SetMoveSpeed(clamped * m_BaseMoveSpeed);
    }
}

void LocalPlayerRig::SetGhost(Hand hand, bool visible) {
    eng::Renderer* ghost = hand == Hand::Left ? leftGhost.Get() : rightGhost.Get();
    if (ghost && ghost->Enabled() != visible) ghost->SetEnabled(visible);
}

}  // namespace qm
