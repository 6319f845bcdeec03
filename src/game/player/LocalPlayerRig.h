#pragma once
// The person wearing the headset: the tracked head camera, the two controllers with their grab
// interactors, haptics and ghost hands, the locomotion behaviours and the sixteen input actions.
// Each frame it notices jumps of the whole play space, watches head tracking and turns the buttons
// into events. It places the play space on request (spawn, respawn, back to the lobby), switches
// the player's controls and each hand on and off, and sets the snap turn and the walking speed.
// It is the pose source of the local human player.

#include <optional>
#include <vector>

#include "engine/interaction/CharacterCapsule.h"
#include "engine/interaction/GrabInteractor.h"
#include "engine/interaction/Locomotion.h"
#include "engine/interaction/PlaySpace.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "engine/tracking/HapticPlayer.h"
#include "engine/tracking/InputAction.h"
#include "engine/tracking/TrackingDevice.h"
#include "game/player/IPoseSource.h"

namespace eng {
class Camera;
class Renderer;
}  // namespace eng

namespace qm {

class DeathBlackout;
class GoreGrabber;
class VitalsFx;

using ActionRef = std::optional<eng::InputAction>;

class LocalPlayerRig final : public eng::Component, public IPoseSource {
public:
    // After the physical hands (90), before the gore grabber (110) and the lobby body (210).
    static constexpr int k_ExecutionOrder = 100;
    static constexpr float k_JumpTurn = 10.0f;      // degrees; a turn past this is a jump
    static constexpr float k_JumpShift = 0.25f;     // m in one frame; walking never moves this far
    static constexpr float k_DebugHoldTime = 1.0f;  // s a secondary button is held to toggle debug
    static constexpr float k_MinTurnAngle = 15.0f;  // degrees
    static constexpr float k_MaxTurnAngle = 180.0f;
    static constexpr float k_MinSpeedScale = 0.05f;
    static constexpr float k_MaxSpeedScale = 1.0f;

    // Authored references, set in the scene.
    eng::Ref<eng::PlaySpace> origin;
    eng::Ref<eng::Camera> headCamera;
    eng::Ref<eng::CharacterCapsule> characterController;
    eng::Ref<eng::GameObject> leftController;
    eng::Ref<eng::GameObject> rightController;
    eng::Ref<eng::GrabInteractor> leftInteractor;
    eng::Ref<eng::GrabInteractor> rightInteractor;
    std::vector<eng::Ref<eng::LocomotionBehaviour>> locomotion;
    eng::Ref<eng::HapticPlayer> leftHaptics;
    eng::Ref<eng::HapticPlayer> rightHaptics;
    // When left unset, the ones on the head camera's object.
    eng::Ref<DeathBlackout> blackout;
    eng::Ref<VitalsFx> vitals;
    eng::Ref<eng::Renderer> leftGhost;
    eng::Ref<eng::Renderer> rightGhost;
    ActionRef headTracked, headTrackingState, leftTracked, leftTrackingState, rightTracked, rightTrackingState;
    ActionRef leftPrimary, rightPrimary, leftSecondary, rightSecondary, menu, leftStickClick;
    ActionRef leftGripValue, leftTriggerValue, rightGripValue, rightTriggerValue;

    // Events; raising one without subscribers does nothing.
    eng::Event<Hand> RecallPressed;
    eng::Event<> MenuPressed;
    eng::Event<> DebugToggled;
    eng::Event<> SuicideRequested;
    // A point fixed to the old play space now lies at R·p + t.
    eng::Event<eng::Quat, eng::Vec3> RigJumped;
    eng::Event<> TrackingRealigned;

    static LocalPlayerRig* Instance() { return s_Instance.Get(); }
    bool ControlsEnabled() const { return m_ControlsEnabled; }

    int ExecutionOrder() const override { return k_ExecutionOrder; }

    // The pose source.
    bool IsValid() const override;
    float FloorY() const override;
    TrackedPoint GetHead() const override;
    TrackedPoint GetHand(Hand hand) const override;
    eng::Transform* GetHandAttach(Hand hand) override;
    void SendHaptic(Hand hand, float amplitude, float duration) override;
    FingerInput GetFingerInput(Hand hand) const override;

    // Queries.
    bool HeadTracked() const;
    bool HandUsable(Hand hand) const;
    bool HandBusy(Hand hand) const;
    bool HandHolding(Hand hand) const;
    Hand HandOf(const eng::GrabInteractor* interactor) const;
    // The gore piece that hand holds, or none; letting it fall without a throw. The rig adds its
    // gore grabber at creation (LocalPlayerRigGore.cpp).
    eng::Transform* GoreHeld(Hand hand) const;
    void DropGore(Hand hand);
    GoreGrabber* Grabber() const;

    // Commands.
    void SetControlsEnabled(bool on);
    void SetHandUsable(Hand hand, bool usable);
    static void SetInteractor(eng::GrabInteractor* interactor, bool on);
    void SetTurnAngle(float degrees);
    void SetMoveSpeedScale(float scale);
    void SetGhost(Hand hand, bool visible);
    // Places the player: head above feetPos, facing yaw (degrees), floor at feetPos.y.
    void TeleportTo(eng::Vec3 feetPos, float yaw);

    // Input readings: false or 0 for a missing action.
    static bool Pressed(const ActionRef& action);
    static bool IsHeld(const ActionRef& action);
    static float Read(const ActionRef& action);
    static bool IsTracked(const ActionRef& trackedRef, const ActionRef& stateRef);
    static void Hold(bool down, float& timer, bool& fired, float needed, float dt, eng::Event<>& evt);

    // One frame's work, as the frame runs it.
    void DetectJump();
    void WatchTracking();
    void PollInput(float dt);

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDestroy() override;
    void OnFrame() override;

private:
    void AddGoreGrabber();         // at creation (LocalPlayerRigGore.cpp)
    eng::Ref<GoreGrabber> m_Gore;  // added at creation (LocalPlayerRigGore.cpp)
    std::vector<ActionRef*> Actions();
    eng::GrabInteractor* InteractorOf(Hand hand) const;
    const eng::GameObject* ControllerOf(Hand hand) const;
    void RememberPose();

    static inline eng::Ref<LocalPlayerRig> s_Instance{};

    bool m_ControlsEnabled = true;
    bool m_HeadWasTracked = false;
    bool m_OriginMoved = false;
    eng::TrackingDevice* m_InputSubsystem = nullptr;  // compared only, never followed once replaced
    eng::Subscription m_OriginSubscription;
    bool m_LeftUsable = true;
    bool m_RightUsable = true;
    float m_BaseMoveSpeed = -1.0f;  // m/s; negative until the first scaling remembers it
    eng::Vec3 m_LastOriginPos{0.0f};
    eng::Quat m_LastOriginRot = eng::Quat::Identity();
    float m_DebugHold = 0.0f;  // s
    bool m_DebugFired = false;
};

}  // namespace qm
