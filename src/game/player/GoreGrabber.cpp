// Picking up loose body parts with a bare hand: the grip with its hysteresis, choosing the piece
// nearest the hand, the hold (rigid for light pieces, a spring for heavy or jointed ones), the
// throw, and telling the replicated player.

#include "game/player/GoreGrabber.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/config/GameConfig.h"
#include "game/core/Layers.h"
#include "game/feedback/ImpactAudio.h"
#include "game/gore/HangingLimb.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/NetworkPlayer.h"

namespace qm {

namespace {

constexpr float k_GrabPulse = 0.35f;
constexpr float k_GrabPulseTime = 0.04f;  // s
constexpr float k_GrabSquelch = 0.35f;

// Null when the rig has no controller object for that side; a hand other than Left gives the right
// one.
eng::Transform* ControllerOf(const LocalPlayerRig& rig, Hand hand) {
    eng::GameObject* object = hand == Hand::Left ? rig.leftController.Get() : rig.rightController.Get();
    return object != nullptr ? &object->GetTransform() : nullptr;
}

}  // namespace

int GoreGrabber::ExecutionOrder() const { return k_ExecutionOrder; }

// Makes one kinematic body per hand for the hold joints to hang from. Being kinematic, an anchor
// goes where the controller goes and is not dragged back by the weight of the piece.
void GoreGrabber::OnCreate() {
    for (int side = 0; side < 2; ++side) {
        eng::GameObject& object =
            eng::GameObject::Create(side == 0 ? "LeftGoreAnchor" : "RightGoreAnchor", &GetTransform());
        object.SetLayer(Layers::Interactor);
        object.GetTransform().SetLocalPosition(eng::Vec3(0.0f));
        object.GetTransform().SetLocalRotation(eng::Quat::Identity());
        auto& body = object.AddComponent<eng::Rigidbody>();
        body.SetKinematic(true);
        body.SetUseGravity(false);
        body.SetInterpolate(true);
        m_Grips[static_cast<size_t>(side)].anchor = &body;
    }
}

// The anchors move in the physics step, through the body, so that the joints carry the held piece
// along as part of the simulation. A side without a controller or anchor is skipped and the other
// still follows.
void GoreGrabber::OnPhysicsStep() {
    const LocalPlayerRig* owner = rig.Get();
    if (owner == nullptr) return;
    for (int side = 0; side < 2; ++side) {
        const eng::Transform* controller = ControllerOf(*owner, side == 0 ? Hand::Left : Hand::Right);
        eng::Rigidbody* anchor = m_Grips[static_cast<size_t>(side)].anchor.Get();
        if (controller == nullptr || anchor == nullptr) continue;
        anchor->MovePosition(controller->Position());
        anchor->MoveRotation(controller->Rotation());
    }
}

// Runs each hand's grip: first clears a hold that ended by itself, then works out whether the grip
// is squeezed, then grabs or lets go.
void GoreGrabber::OnFrame() {
    LocalPlayerRig* owner = rig.Get();
    if (owner == nullptr) return;
    const SwordHandlingConfig& handling = GameConfig::Instance().handling;
    const NetworkPlayer* local = NetworkPlayer::Local();
    for (int side = 0; side < 2; ++side) {
        const Hand hand = side == 0 ? Hand::Left : Hand::Right;
        Grip& grip = m_Grips[static_cast<size_t>(side)];
        const FingerInput input = owner->GetFingerInput(hand);
        // A piece can be destroyed or its joint can break between frames. The reference is then
        // set but leads nowhere, and Release clears the rest of the grip and tells the player.
        if (grip.held.Get() == nullptr || grip.joint.Get() == nullptr) {
            if (!grip.held.IsEmpty() || !grip.joint.IsEmpty() || grip.hand != Hand::None) Release(grip, false);
        }
        const bool wasDown = grip.down;
        // At a grip of 0.5 a hand already closed stays closed and an open one stays open, so a
        // value wavering between 0.35 and 0.65 neither drops nor grabs.
        grip.down = wasDown ? input.grip > k_GripUp : input.grip > k_GripDown;
        if (grip.down && owner->ControlsEnabled() && owner->HandUsable(hand) && handling.grabGore) {
            // Only the frame in which the grip closes can grab. The state is tracked even while
            // controls are off, so a hand squeezed then, or one that closed on nothing, must open
            // before it can pick up a piece.
            if (!wasDown && grip.held.Get() == nullptr && !owner->HandBusy(hand) &&
                (local == nullptr || !local->HandOccupied(hand))) {
                TryGrab(grip, hand, handling);
            }
        } else if (grip.held.Get() != nullptr) {
            // Reached when the grip opens, but also when controls, the hand or the setting are
            // switched off during a hold.
            Release(grip, true);
        }
    }
}

// Joins the nearest loose piece to the hand's anchor. Leaves the grip as it was when there is no
// controller, no anchor or no piece in reach.
void GoreGrabber::TryGrab(Grip& grip, Hand hand, const SwordHandlingConfig& handling) {
    const LocalPlayerRig* owner = rig.Get();
    const eng::Transform* controller = owner != nullptr ? ControllerOf(*owner, hand) : nullptr;
    eng::Rigidbody* anchor = grip.anchor.Get();
    if (controller == nullptr || anchor == nullptr) return;
    const eng::Vec3 h = controller->Position();
    const int found = eng::Physics::OverlapSphere(h, handling.grabRadius, s_Hits, Layers::Mask(Layers::Gib),
                                                  eng::QueryTriggers::Ignore);
    eng::Collider* best = nullptr;
    float bestDistance = 0.0f;
    for (int n = 0; n < found; ++n) {
        eng::Collider* collider = s_Hits[static_cast<size_t>(n)];
        eng::Rigidbody* body = collider != nullptr ? collider->AttachedRigidbody() : nullptr;
        if (body == nullptr || body->IsKinematic()) continue;
        // A piece in either hand is passed over, so one body never hangs on both grips.
        if (m_Grips[0].held.Get() == body || m_Grips[1].held.Get() == body) continue;
        // Measured to the collider's surface and not its centre, so a long limb can be taken by
        // its end. On equal distances the first hit stays.
        const float distance = eng::Length(collider->ClosestPoint(h) - h);
        if (best == nullptr || distance < bestDistance) {
            best = collider;
            bestDistance = distance;
        }
    }
    // The array is static and outlives this call; clearing it keeps no pointers to colliders that
    // may be destroyed later.
    s_Hits.fill(nullptr);
    if (best == nullptr) return;
    const eng::Vec3 g = best->ClosestPoint(h);
    eng::Rigidbody* body = best->AttachedRigidbody();

    // The anchor was last moved in a physics step and may trail the controller, so it is put at
    // the hand before the joint is made. Otherwise the hold would start from an old position.
    anchor->SetPose(h, controller->Rotation());
    anchor->GetTransform().SetPositionAndRotation(h, controller->Rotation());
    auto& joint = anchor->Object().AddComponent<eng::Joint>();
    // The two anchor points are set by hand: the middle of the hand, and the grabbed point in the
    // piece's own space. The joint thus draws the grabbed point into the hand, where an automatic
    // anchor would keep the gap between them.
    joint.autoConfigureConnectedAnchor = false;
    joint.connectedBody = body;
    joint.anchor = eng::Vec3(0.0f);
    joint.connectedAnchor = body->GetTransform().InverseTransformPoint(g);
    // A 0.9 kg piece hanging free is light, but the same piece counts as heavy if it carries a
    // joint or a joint holds it. The hold joint just added sits on the anchor's object, so the
    // check of the piece's own object does not find it.
    const bool heavy =
        body->Mass() > k_HeavyMass || body->Object().GetComponent<eng::Joint>() != nullptr || HasJointTo(*body);
    if (heavy) {
        SpringHold(joint);
        // When the joint breaks, OnFrame finds it gone and releases the grip.
        joint.breakForce = k_HeavyBreakForce;
    } else {
        joint.SetMotion(eng::JointMotion::Locked, eng::JointMotion::Locked);
        // Projection moves the piece back to the hand once the locked joint has drifted farther
        // than the given distance.
        joint.projection = true;
        joint.projectionDistance = k_LightProjection;
    }
    joint.Rebuild();
    grip.joint = &joint;
    grip.held = body;
    grip.hand = hand;
    if (!heavy) HangingLimb::Release(body);
    if (NetworkPlayer* local = NetworkPlayer::Local()) local->OwnerCarry(hand, body, g, heavy);
    if (LocalPlayerRig* r = rig.Get()) r->SendHaptic(hand, k_GrabPulse, k_GrabPulseTime);
    ImpactAudio::Play(ImpactSound::Squelch, g, k_GrabSquelch);
}

// Ends a hold and empties the grip. The hand is set only by a grab and cleared here, so a second
// call on the same grip does not report another drop. The piece passed on is null if it no longer
// exists.
void GoreGrabber::Release(Grip& grip, bool thrown) {
    if (eng::Joint* joint = grip.joint.Get()) eng::Scene::Destroy(*joint);
    grip.joint.Reset();
    eng::Rigidbody* held = grip.held.Get();
    if (thrown && held != nullptr && !held->IsKinematic()) {
        const eng::Vec3 v = held->Velocity();
        const float speedSq = eng::LengthSquared(v);
        // Caps the speed and keeps the direction: at 20 m/s the velocity is multiplied by 14 / 20
        // = 0.7. The root is taken only above the limit.
        if (speedSq > k_MaxThrowSpeed * k_MaxThrowSpeed) held->SetVelocity(v * (k_MaxThrowSpeed / std::sqrt(speedSq)));
    }
    if (grip.hand != Hand::None) {
        if (NetworkPlayer* local = NetworkPlayer::Local()) local->OwnerDrop(grip.hand, held);
    }
    grip.held.Reset();
    grip.hand = Hand::None;
}

// Null as soon as the joint is gone, even while the grip still refers to the piece until the next
// OnFrame.
eng::Transform* GoreGrabber::Held(Hand hand) const {
    const Grip& grip = GripOf(hand);
    eng::Rigidbody* held = grip.held.Get();
    if (held == nullptr || grip.joint.Get() == nullptr) return nullptr;
    return &held->GetTransform();
}

// Lets go without the throw's speed limit. The squeeze state stays, so a hand still closed does
// not take the piece again at once.
void GoreGrabber::Drop(Hand hand) { Release(m_Grips[hand == Hand::Left ? 0 : 1], false); }

// Only the three position drives are set, so the piece is pulled to the hand but can swing and
// turn about the grabbed point.
void GoreGrabber::SpringHold(eng::Joint& joint) {
    joint.SetMotion(eng::JointMotion::Free, eng::JointMotion::Free);
    const eng::JointDrive drive{k_HeavySpring, k_HeavyDamper, k_HeavyMaxForce};
    joint.xDrive = drive;
    joint.yDrive = drive;
    joint.zDrive = drive;
}

// A joint lives on one of its two bodies, so the piece at the other end has none to show for it.
// This looks for one among everything under the piece's parent; a piece without a parent counts as
// unjointed.
bool GoreGrabber::HasJointTo(const eng::Rigidbody& body) {
    const eng::Transform* parent = body.GetTransform().Parent();
    if (parent == nullptr) return false;
    for (const eng::Joint* joint : parent->Object().GetComponentsInChildren<eng::Joint>(true)) {
        if (joint->connectedBody.Get() == &body) return true;
    }
    return false;
}

}  // namespace qm
