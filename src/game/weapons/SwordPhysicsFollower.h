#pragma once
// Drives one rigid body toward the pose a tracked hand carries: a sword, an axe, a shield, a bow, a
// prop or a physical hand. While the item is held its pose is never set; each physics step pushes it
// with a force and a torque from an implicit spring and damper, so it collides, clashes and can be
// stopped by other bodies, then springs back toward the hand. It also parks the item on its holster
// kinematically, lets it fly once thrown or dropped, lets a second hand steer it, snaps it back when
// it has been kept away too long, weakens on request, follows jumps of the whole rig and takes a pull
// from someone else holding the item.
//
// Only the owning peer runs it: its owner calls TrackTarget once a frame and Step once a physics step
// with the fixed step length. A grip pose is the item's pose in the frame of the hand holding it.

#include <cstdint>
#include <optional>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/config/SwordDefinition.h"
#include "game/config/SwordHandlingConfig.h"
#include "game/core/Enums.h"

namespace eng {
class GameObject;
class Rigidbody;
class Transform;
}  // namespace eng

namespace qm {

struct ShieldDefinition;

// A pose in the world.
struct ItemPose {
    eng::Vec3 position{0.0f};
    eng::Quat rotation = eng::Quat::Identity();
};

class SwordPhysicsFollower final : public eng::Component {
public:
    enum class Mode : uint8_t { Holstered = 0, Held = 1, Free = 2 };

    // s; the hand's velocity estimate closes on each new reading with this time constant, so the
    // estimate a swing builds depends on the time it lasts and not on the display's frame rate. At
    // 90 frames a second a frame takes 0.6 of the new reading.
    static constexpr float k_TargetVelocityTime = 0.01213f;
    static constexpr double k_MinTrackInterval = 0.0001;   // s between samples that yield a velocity
    static constexpr float k_MaxLead = 0.02f;              // s the hand is predicted ahead
    static constexpr float k_TwoHandVelocityBlend = 0.5f;  // share of a new two-handed velocity per step
    static constexpr float k_MinSupportBlendTime = 0.01f;  // s
    static constexpr float k_SupportHeightShare = 0.7f;    // of supportMinSeparation between the hands' heights
    static constexpr float k_SupportLeverExtra = 0.1f;     // m added to the lever between the hands
    static constexpr float k_MinArmStrength = 0.1f;
    static constexpr float k_MinDefinitionScale = 0.1f;  // least force and torque scale of a weapon
    static constexpr float k_MinFrequency = 0.1f;        // Hz
    static constexpr float k_MinErrorAngle = 0.001f;     // degrees below which a rotation counts as none
    static constexpr float k_MinAxisLength = 0.00001f;
    static constexpr float k_HoldTime = 0.2f;       // s one call of HoldBy pulls for
    static constexpr float k_HoldStiffness = 2600;  // N/m of an outside hold
    static constexpr float k_HoldDamping = 90;      // N·s/m of an outside hold

    // The driven body; found on this object at Init when unset.
    eng::Ref<eng::Rigidbody> body;

    // Set-up.
    void Init(const SwordHandlingConfig& cfg, float mass, eng::Vec3 com, eng::Vec3 inertia, const GripPose& grip,
              float forceScale, float torqueScale);
    void Init(const SwordHandlingConfig& cfg, const SwordDefinition& def);
    void Init(const SwordHandlingConfig& cfg, const ShieldDefinition& def);

    // Grip.
    void SetGrip(const GripPose& grip);
    // The hand sits localY higher along the item than the grip given at set-up.
    void SetGripShift(float localY);
    void ResetGripShift();
    const GripPose& GripOffset() const { return m_Grip; }
    const GripPose& BaseGrip() const { return m_BaseGrip; }
    // The holding hand's point in item space, and its height along the item.
    eng::Vec3 HandPointLocal() const;
    float GripLocalY() const { return HandPointLocal().y; }
    // The grip that would hold the body where it is now from a hand at this pose.
    GripPose GripFor(eng::Vec3 handPos, const eng::Quat& handRot) const;
    // Where the item belongs for a hand at this pose, with the current grip.
    ItemPose SwordPoseFor(eng::Vec3 handPos, const eng::Quat& handRot) const;
    // Where a hand holding the item at `sword` by `grip` is: to show a hand on an item.
    static ItemPose HandPoseFor(const ItemPose& sword, const GripPose& grip);

    // Modes.
    void Hold(eng::Transform* attach, Hand hand);
    void Release();
    void Holster(const ItemPose& pose);
    // The owner refreshes it each frame while holstered, so the holster goes with the player's body.
    void SetHolsterPose(const ItemPose& pose) { m_Holster = pose; }
    void Teleport(const ItemPose& pose);
    // Whether a teleport happened since the last call; the owner marks its next sample so.
    bool ConsumeTeleport();
    // The whole rig moved: a point fixed to it now lies at r·p + t.
    void ApplyRigJump(const eng::Quat& r, eng::Vec3 t);

    // Two-handed grip.
    void SetSupport(eng::Transform* attach, Hand hand, float localY);
    void ClearSupport();
    bool TwoHanded() const;
    eng::Transform* SupportAttach() const;
    float SupportLocalY() const { return m_SupportY; }
    Hand SupportHand() const { return m_SupportHand; }
    float SupportSeparation() const { return m_SupportSeparation; }

    // State.
    bool IsHeld() const { return m_CurrentMode == Mode::Held; }
    Mode CurrentMode() const { return m_CurrentMode; }
    Hand HeldHand() const { return m_HeldHand; }
    eng::Transform* Target() const;
    bool TeleportPending() const { return m_TeleportPending; }
    float Separation() const { return m_Separation; }
    eng::Vec3 LastForce() const { return m_LastForce; }
    eng::Vec3 LastTorque() const { return m_LastTorque; }
    // The holding player's grip strength, written by the owner each frame; used within 0.1..1.
    float ArmStrength() const { return m_ArmStrength; }
    // The holding hand's smoothed velocities, as last sampled (m/s and rad/s).
    eng::Vec3 TargetVelocity() const { return m_TargetVel; }
    eng::Vec3 TargetAngularVelocity() const { return m_TargetAngVel; }
    void SetArmStrength(float strength) { m_ArmStrength = strength; }
    float StrengthScale() const { return m_StrengthScale; }
    float ForceScale() const { return m_ForceScale; }
    float TorqueScale() const { return m_TorqueScale; }
    const SwordHandlingConfig& Config() const { return m_Cfg; }

    // Weakens the follow to `scale` for `duration` seconds; overlapping calls keep the weaker scale
    // and the later end.
    void Weaken(float scale, float duration);
    // Someone else pulls a point of the item toward anchor for a moment: the hand's grip point
    // without localY, else the item-space point (0, localY, 0). force is the pull's limit in newtons.
    void HoldBy(eng::Vec3 anchor, std::optional<float> localY, float force);
    bool HeldByOther() const;
    void AddImpulse(eng::Vec3 impulse);

    // Once a frame: samples the holding hand and smooths its velocities.
    void TrackTarget();
    // Once a physics step.
    void Step(float dt);

    // An implicit spring and damper per axis: the acceleration that brings `error` to zero at
    // `frequency` Hz with damping ratio `damping`, stable at any step.
    static eng::Vec3 StablePD(eng::Vec3 error, eng::Vec3 velError, float frequency, float damping, float dt);

private:
    struct SupportResult {
        float lever = 0.0f;      // N·m added to the torque limit
        float forceGain = 1.0f;  // on the force limit
    };

    eng::Rigidbody* Body() const;
    SupportResult ApplySupport(ItemPose& tp, eng::Vec3& targetVel, eng::Vec3& targetAngVel, float dt);
    void ApplyFollowForce(const ItemPose& tp, eng::Vec3 targetVel, eng::Vec3 targetAngVel, float limitScale, float dt);
    void ApplyFollowTorque(const ItemPose& tp, eng::Vec3 targetAngVel, float limit, float dt);
    void ApplyOutsideHold();
    void MakeDynamic();
    void ClearTarget();

    SwordHandlingConfig m_Cfg;
    eng::Vec3 m_Com{0.0f};
    GripPose m_Grip;
    float m_ForceScale = 1.0f;
    float m_TorqueScale = 1.0f;
    eng::Ref<eng::GameObject> m_Target;  // the holding hand's attach point
    eng::Vec3 m_PrevTargetPos{0.0f};
    eng::Quat m_PrevTargetRot = eng::Quat::Identity();
    eng::Vec3 m_TargetVel{0.0f};
    eng::Vec3 m_TargetAngVel{0.0f};  // rad/s
    double m_PrevTargetTime = 0.0;   // s of game time
    bool m_HasPrevTarget = false;
    float m_BreakTimer = 0.0f;  // s held too far from the hand
    float m_StrengthScale = 1.0f;
    double m_StrengthUntil = 0.0;  // s of game time
    ItemPose m_Holster;
    Mode m_CurrentMode = Mode::Holstered;
    Hand m_HeldHand = Hand::None;
    bool m_TeleportPending = false;
    float m_Separation = 0.0f;  // m from the body to its target at the last step
    eng::Vec3 m_LastForce{0.0f};
    eng::Vec3 m_LastTorque{0.0f};
    GripPose m_BaseGrip;
    eng::Ref<eng::GameObject> m_Support;  // the supporting hand's attach point
    float m_SupportY = 0.0f;              // item-space height of the supporting hand
    float m_SupportBlend = 0.0f;          // 0..1
    ItemPose m_PrevTgt;
    bool m_HasPrevTgt = false;
    eng::Vec3 m_TgtVel{0.0f};
    eng::Vec3 m_TgtAngVel{0.0f};
    Hand m_SupportHand = Hand::None;
    float m_SupportSeparation = 0.0f;  // m
    float m_ArmStrength = 1.0f;
    eng::Vec3 m_HoldAnchor{0.0f};
    float m_HoldLocalY = 0.0f;
    float m_HoldForce = 0.0f;  // N
    double m_HoldUntil = 0.0;  // s of game time
    bool m_HoldAtGrip = false;
};

}  // namespace qm
