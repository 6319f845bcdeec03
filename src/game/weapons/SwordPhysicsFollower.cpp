// Set-up, grips, modes, the second hand and the outside pulls of the held-item follower. The
// per-frame and per-step work is in SwordPhysicsFollowerStep.cpp.

#include "game/weapons/SwordPhysicsFollower.h"

#include <algorithm>

#include "engine/math/Scalar.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Time.h"
#include "game/config/ShieldDefinition.h"

namespace qm {

using eng::Quat;
using eng::Vec3;

void SwordPhysicsFollower::Init(const SwordHandlingConfig& cfg, float mass, Vec3 com, Vec3 inertia,
                                const GripPose& grip, float forceScale, float torqueScale) {
    // The settings and grip are stored before the body is looked up, so they hold even when none
    // is found. The body's own values are then left unset.
    m_Cfg = cfg;
    m_Com = com;
    m_ForceScale = forceScale;
    m_TorqueScale = torqueScale;
    m_Grip = grip;
    m_BaseGrip = grip;
    if (!body) body = GetComponent<eng::Rigidbody>();
    eng::Rigidbody* rb = Body();
    if (!rb) return;
    rb->SetMass(mass);
    rb->SetCenterOfMass(com);
    rb->SetInertiaTensor(inertia);
    rb->SetMaxAngularVelocity(cfg.maxAngularVelocity);
    // The engine's solver has one iteration count per body; the velocity iterations of the settings
    // have nothing to set.
    rb->SetSolverIterations(cfg.solverIterations);
    rb->SetLinearDamping(cfg.linearDamping);
    rb->SetAngularDamping(cfg.angularDamping);
    rb->SetInterpolate(true);
    rb->SetSpeculative(true);
    rb->SetMaxDepenetrationVelocity(cfg.maxDepenetrationVelocity);
}

void SwordPhysicsFollower::Init(const SwordHandlingConfig& cfg, const SwordDefinition& def) {
    GripPose grip;
    // A weapon without a grip of its own takes the one from the handling settings. Its force and
    // torque scales are floored at 0.1, so a zero in the definition still leaves some pull toward
    // the hand.
    if (!def.TryGetGrip(grip)) grip = GripPose{cfg.gripPositionOffset, cfg.GripRotation()};
    Init(cfg, def.mass, def.centerOfMass, def.inertiaTensor, grip, std::max(def.forceScale, k_MinDefinitionScale),
         std::max(def.torqueScale, k_MinDefinitionScale));
}

void SwordPhysicsFollower::Init(const SwordHandlingConfig& cfg, const ShieldDefinition& def) {
    const GripPose grip{def.gripPositionOffset, def.GripRotation()};
    Init(cfg, def.mass, def.centerOfMass, def.inertiaTensor, grip, def.forceScale, def.torqueScale);
}

void SwordPhysicsFollower::SetGrip(const GripPose& grip) {
    m_Grip = grip;
    m_BaseGrip = grip;
}

void SwordPhysicsFollower::SetGripShift(float localY) {
    // The shift starts from the base grip rather than the current one, so repeated calls do not
    // add up. With an unrotated base grip at zero and localY 0.2, the item moves to y = -0.2 in
    // the hand's frame and HandPointLocal gives y = 0.2.
    m_Grip = GripPose{m_BaseGrip.position - m_BaseGrip.rotation * Vec3(0.0f, localY, 0.0f), m_BaseGrip.rotation};
}

void SwordPhysicsFollower::ResetGripShift() { m_Grip = m_BaseGrip; }

// Solves position + rotation * h = 0 for h: the hand's origin, taken back through the grip into
// item space.
Vec3 SwordPhysicsFollower::HandPointLocal() const { return eng::Inverse(m_Grip.rotation) * (-m_Grip.position); }

// The inverse of SwordPoseFor: feeding the result back through SetGrip with the same hand pose
// yields the item's present pose, so a grab made this way causes no pull.
GripPose SwordPhysicsFollower::GripFor(Vec3 handPos, const Quat& handRot) const {
    const eng::Rigidbody* rb = Body();
    const Vec3 position = rb ? rb->Position() : GetTransform().Position();
    const Quat rotation = rb ? rb->Rotation() : GetTransform().Rotation();
    const Quat inverseHand = eng::Inverse(handRot);
    return GripPose{inverseHand * (position - handPos), inverseHand * rotation};
}

ItemPose SwordPhysicsFollower::SwordPoseFor(Vec3 handPos, const Quat& handRot) const {
    return ItemPose{handPos + handRot * m_Grip.position, handRot * m_Grip.rotation};
}

ItemPose SwordPhysicsFollower::HandPoseFor(const ItemPose& sword, const GripPose& grip) {
    // Since the item's rotation is the hand's times the grip's, undoing the grip on the right
    // leaves the hand's rotation, which then carries the grip offset back to the hand's position.
    const Quat r = sword.rotation * eng::Inverse(grip.rotation);
    return ItemPose{sword.position - r * grip.position, r};
}

void SwordPhysicsFollower::Hold(eng::Transform* attach, Hand hand) {
    // The support goes first, because the new holding hand may be the one that was supporting, and
    // SetSupport never lets one hand do both.
    ClearSupport();
    m_Target = attach ? &attach->Object() : nullptr;
    m_HeldHand = hand;
    m_CurrentMode = Mode::Held;
    // Makes TrackTarget start again from zero velocity; otherwise the gap between the old hand and
    // the new one would read as motion.
    m_HasPrevTarget = false;
    m_BreakTimer = 0.0f;
    MakeDynamic();
}

void SwordPhysicsFollower::Release() {
    // A holstered item must stay kinematic, so only a held one is let go. Step also comes here
    // when the hand's attach point is gone.
    if (m_CurrentMode != Mode::Held) return;
    ClearSupport();
    ClearTarget();
    m_CurrentMode = Mode::Free;
    MakeDynamic();
}

void SwordPhysicsFollower::Holster(const ItemPose& pose) {
    ClearSupport();
    ClearTarget();
    m_CurrentMode = Mode::Holstered;
    m_Holster = pose;
    // Must come before the switch to kinematic, since Teleport clears the velocities of a dynamic
    // body only.
    Teleport(pose);
    if (eng::Rigidbody* rb = Body()) rb->SetKinematic(true);
}

void SwordPhysicsFollower::Teleport(const ItemPose& pose) {
    if (eng::Rigidbody* rb = Body()) {
        if (!rb->IsKinematic()) {
            rb->SetVelocity(eng::k_Zero3);
            rb->SetAngularVelocity(eng::k_Zero3);
        }
        rb->SetPose(pose.position, pose.rotation);
    }
    GetTransform().SetPositionAndRotation(pose.position, pose.rotation);
    // The world takes a changed transform for a fresh placing at its next step, which would undo a
    // holster move asked for before then; letting it see the write now keeps that move.
    if (eng::PhysicsWorld* world = eng::PhysicsWorld::Current()) world->SyncTransforms();
    m_HasPrevTarget = false;
    // The two-handed pose jumped with the item: measured across the jump it would read as a fling
    // of the whole length of the jump in one step.
    m_HasPrevTgt = false;
    m_TeleportPending = true;
}

bool SwordPhysicsFollower::ConsumeTeleport() {
    const bool pending = m_TeleportPending;
    m_TeleportPending = false;
    return pending;
}

void SwordPhysicsFollower::ApplyRigJump(const Quat& r, Vec3 t) {
    // A free item belongs to the world and not to the rig, so it stays where it is.
    if (m_CurrentMode == Mode::Free) return;
    eng::Rigidbody* rb = Body();
    if (!rb) return;
    const bool kinematic = rb->IsKinematic();
    // Read before Teleport, which zeroes both. They are put back turned by r but without t, as a
    // shift of the rig changes no velocity.
    const Vec3 velocity = kinematic ? eng::k_Zero3 : rb->Velocity();
    const Vec3 angularVelocity = kinematic ? eng::k_Zero3 : rb->AngularVelocity();
    Teleport(ItemPose{r * rb->Position() + t, r * rb->Rotation()});
    if (!kinematic) {
        rb->SetVelocity(r * velocity);
        rb->SetAngularVelocity(r * angularVelocity);
    }
}

void SwordPhysicsFollower::SetSupport(eng::Transform* attach, Hand hand, float localY) {
    if (m_CurrentMode != Mode::Held || !attach || hand == m_HeldHand) return;
    m_Support = &attach->Object();
    m_SupportHand = hand;
    m_SupportY = localY;
    // Steering fades in from zero, so the item does not snap toward the second hand. Without a
    // previous two-handed pose, ApplySupport first takes over the holding hand's velocities.
    m_SupportBlend = 0.0f;
    m_HasPrevTgt = false;
}

void SwordPhysicsFollower::ClearSupport() {
    m_Support.Reset();
    m_SupportHand = Hand::None;
    m_SupportBlend = 0.0f;
    m_SupportSeparation = 0.0f;
}

bool SwordPhysicsFollower::TwoHanded() const { return m_CurrentMode == Mode::Held && SupportAttach() != nullptr; }

eng::Transform* SwordPhysicsFollower::SupportAttach() const {
    eng::GameObject* object = m_Support.Get();
    return object ? &object->GetTransform() : nullptr;
}

eng::Transform* SwordPhysicsFollower::Target() const {
    eng::GameObject* object = m_Target.Get();
    return object ? &object->GetTransform() : nullptr;
}

void SwordPhysicsFollower::Weaken(float scale, float duration) {
    const double now = eng::Time::Now();
    // An expired weakening is dropped first, or the minimum below would revive it. While 0.5 is
    // running, a call with 0.8 leaves 0.5; once that has run out, the same call gives 0.8.
    if (now >= m_StrengthUntil) m_StrengthScale = 1.0f;
    m_StrengthScale = std::min(m_StrengthScale, eng::Clamp01(scale));
    m_StrengthUntil = std::max(m_StrengthUntil, now + duration);
}

void SwordPhysicsFollower::HoldBy(Vec3 anchor, std::optional<float> localY, float force) {
    m_HoldAnchor = anchor;
    // Only the choice of point is stored. ApplyOutsideHold works out the grip point at each step,
    // so it follows a grip that slides during the pull.
    m_HoldAtGrip = !localY.has_value();
    m_HoldLocalY = localY.value_or(0.0f);
    m_HoldForce = std::max(force, 0.0f);
    // Each call replaces the last pull whole and lasts 0.2 s, so a lasting hold needs calls at
    // shorter intervals.
    m_HoldUntil = eng::Time::Now() + k_HoldTime;
}

bool SwordPhysicsFollower::HeldByOther() const { return eng::Time::Now() < m_HoldUntil; }

void SwordPhysicsFollower::AddImpulse(Vec3 impulse) {
    eng::Rigidbody* rb = Body();
    if (rb && !rb->IsKinematic()) rb->AddForce(impulse, eng::ForceMode::Impulse);
}

eng::Rigidbody* SwordPhysicsFollower::Body() const { return body.Get(); }

void SwordPhysicsFollower::MakeDynamic() {
    eng::Rigidbody* rb = Body();
    if (!rb) return;
    rb->SetKinematic(false);
    rb->SetUseGravity(true);
}

void SwordPhysicsFollower::ClearTarget() {
    m_Target.Reset();
    m_HeldHand = Hand::None;
}

}  // namespace qm
