// Carrying gore. The owner's gore grabber moves the piece with physics; every other peer is told
// which piece is in which hand and shows it there, and a drop carries the piece's pose and motion
// so that every peer throws it the same way. Poses from other peers are checked before they touch
// this peer's physics.

#include "engine/physics/Joint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "game/core/Layers.h"
#include "game/gore/GorePiece.h"
#include "game/gore/HangingLimb.h"
#include "game/net/records/Reports.h"
#include "game/player/AvatarView.h"
#include "game/player/GoreGrabber.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/NetworkPlayer.h"
#include "game/player/rulings/CarryRules.h"
#include "game/session/DedicatedServer.h"

namespace qm {

namespace {

// Guards Index(hand) before it is used on the two-element arrays; any value other than left or
// right is refused.
bool SideHand(Hand hand) { return hand == Hand::Left || hand == Hand::Right; }

}  // namespace

// Describes the piece by kind, victim, life and index rather than by pointer, so that BeginCarried
// can look up its own copy on another peer. Without a GorePiece tag or a hand bone nothing is
// sent.
void NetworkPlayer::OwnerCarry(Hand hand, eng::Rigidbody* body, eng::Vec3 grabPoint, bool heavy) {
    if (!IsSpawned() || !IsOwner() || !SideHand(hand) || body == nullptr) return;
    const GorePiece* tag = body->Object().GetComponent<GorePiece>();
    const eng::Transform* bone = HandBone(Index(hand));
    if (tag == nullptr || bone == nullptr) return;
    const eng::Transform& piece = body->GetTransform();
    GoreCarry c;
    c.hand = hand;
    c.kind = tag->kind;
    c.victim = tag->victim;
    c.life = tag->life;
    c.index = tag->index;
    c.heavy = heavy;
    // The meaning of localPos depends on heavy. For a heavy piece it is the grabbed point in the
    // piece's own space, used as a joint anchor. For a light one it is the piece's position in the
    // hand bone's space.
    if (heavy) {
        c.localPos = piece.InverseTransformPoint(grabPoint);
        c.localRot = eng::Quat::Identity();
    } else {
        c.localPos = bone->InverseTransformPoint(piece.Position());
        // UpdateCarried multiplies the bone's rotation back in, so the bone's turn at grab time
        // has to be taken out here. With an unrotated, unscaled bone at (1, 1, 0) and a piece at
        // (1, 1.2, 0), localPos is (0, 0.2, 0).
        c.localRot = eng::Inverse(bone->Rotation()) * piece.Rotation();
    }
    m_Carrying[static_cast<size_t>(Index(hand))] = true;
    CarryRpc(c);
}

void NetworkPlayer::OwnerDrop(Hand hand, eng::Rigidbody* body) {
    if (!IsSpawned() || !IsOwner() || !SideHand(hand)) return;
    const auto i = static_cast<size_t>(Index(hand));
    // One drop goes out per carry: a hand with no announced carry, or one already dropped, sends
    // nothing.
    if (!m_Carrying[i]) return;
    m_Carrying[i] = false;
    const WireHand wire{hand};
    // Without a body, or with one that physics is not moving, there is no motion to pass on, so
    // the drop is sent as unplaced with neutral values and receivers simply let go.
    if (body == nullptr || body->IsKinematic()) {
        DropRpc(wire, false, eng::Vec3(0.0f), eng::Quat::Identity(), eng::Vec3(0.0f), eng::Vec3(0.0f));
        return;
    }
    DropRpc(wire, true, body->Position(), body->Rotation(), body->Velocity(), body->AngularVelocity());
}

void NetworkPlayer::OnCarry(const GoreCarry& c) {
    if (IsDead() || !SideHand(c.hand) || !Dismember->HandUsable(c.hand)) return;
    // A pose that cannot be used would poison every peer's physics: such a carry is dropped here,
    // before the relay.
    if (!CarryRules::CarryUsable(c)) return;
    // A server that also owns this player already moves the piece with its own grabber, so it only
    // relays.
    if (!(IsServer() && IsOwner())) BeginCarried(c);
    CarryRelayRpc(c);
}

void NetworkPlayer::OnCarryRelay(const GoreCarry& c) {
    // The server has handled the carry in OnCarry and the owner holds the real piece; a second
    // BeginCarried would fight with either.
    if (IsServer() || IsOwner() || !CarryRules::CarryUsable(c)) return;
    BeginCarried(c);
}

void NetworkPlayer::OnDrop(const WireHand& hand, const bool& placed, const eng::Vec3& pos, const eng::Quat& rot,
                           const eng::Vec3& vel, const eng::Vec3& ang) {
    if (!SideHand(hand.value)) return;
    // A bad pose makes the drop unplaced instead of cancelling it, because the hand must still
    // open on every peer. The replaced values below keep the bad numbers out of the relay.
    const bool place = placed && CarryRules::DropPlaceable(pos, rot, vel, ang);
    const eng::Vec3 p = place ? pos : eng::Vec3(0.0f);
    const eng::Quat r = place ? rot : eng::Quat::Identity();
    const eng::Vec3 v = place ? vel : eng::Vec3(0.0f);
    const eng::Vec3 w = place ? ang : eng::Vec3(0.0f);
    if (!(IsServer() && IsOwner())) EndCarried(Index(hand.value), place, p, r, v, w);
    DropRelayRpc(hand, place, p, r, v, w);
}

void NetworkPlayer::OnDropRelay(const WireHand& hand, const bool& placed, const eng::Vec3& pos, const eng::Quat& rot,
                                const eng::Vec3& vel, const eng::Vec3& ang) {
    if (IsServer() || IsOwner() || !SideHand(hand.value)) return;
    const bool place = placed && CarryRules::DropPlaceable(pos, rot, vel, ang);
    if (place) {
        EndCarried(Index(hand.value), true, pos, rot, vel, ang);
    } else {
        EndCarried(Index(hand.value), false);
    }
}

void NetworkPlayer::BeginCarried(const GoreCarry& c) {
    if (DedicatedServer::Active() || avatar.Get() == nullptr) return;
    const int i = Index(c.hand);
    // Whatever the hand held is let go first, even if the new piece then turns out not to exist
    // here.
    EndCarried(i, false);
    GorePiece* tag = GorePiece::Find(c);
    eng::Rigidbody* body = tag != nullptr ? tag->Object().GetComponent<eng::Rigidbody>() : nullptr;
    eng::Transform* bone = HandBone(i);
    if (body == nullptr || bone == nullptr) return;
    if (const LocalPlayerRig* rig = LocalPlayerRig::Instance()) {
        // A piece in the local player's own hand stays there.
        const eng::Transform* own = &body->GetTransform();
        if (rig->GoreHeld(Hand::Left) == own || rig->GoreHeld(Hand::Right) == own) return;
    }
    Carried carried;
    carried.body = body;
    carried.localPos = c.localPos;
    // Keeps the rotation at unit length, since it is multiplied with the bone's on each update.
    carried.localRot = eng::Normalized(c.localRot);
    carried.heavy = c.heavy;
    // A heavy piece stays under physics and hangs by the grabbed point from a kinematic anchor
    // created at the hand, instead of being placed at the hand directly.
    if (c.heavy) {
        eng::GameObject& object = eng::GameObject::Create("CarryAnchor");
        object.SetLayer(Layers::Interactor);
        object.GetTransform().SetPositionAndRotation(bone->Position(), bone->Rotation());
        auto& anchor = object.AddComponent<eng::Rigidbody>();
        anchor.SetKinematic(true);
        anchor.SetUseGravity(false);
        auto& joint = object.AddComponent<eng::Joint>();
        joint.connectedBody = body;
        // Must be off so that the connectedAnchor set below, the grabbed point on the piece, is
        // the one used.
        joint.autoConfigureConnectedAnchor = false;
        joint.anchor = eng::Vec3(0.0f);
        joint.connectedAnchor = c.localPos;
        GoreGrabber::SpringHold(joint);
        joint.Rebuild();
        carried.anchor = &anchor;
        carried.joint = &joint;
    } else {
        // A light piece is freed from any hanging hold and made kinematic, because UpdateCarried
        // writes its pose itself.
        HangingLimb::Release(body);
        body->SetKinematic(true);
    }
    // Stored last, so the early returns above leave the slot empty.
    m_Carried[static_cast<size_t>(i)] = carried;
}

// Ends the carry in one hand and, for a placed light piece, throws it from the given pose. Calling
// it for an empty hand does nothing.
void NetworkPlayer::EndCarried(int i, bool placed, eng::Vec3 pos, eng::Quat rot, eng::Vec3 vel, eng::Vec3 ang) {
    if (i < 0 || i > 1) return;
    Carried& slot = m_Carried[static_cast<size_t>(i)];
    if (slot.body.IsEmpty() && slot.anchor.IsEmpty() && slot.joint.IsEmpty()) return;
    // The handles are copied and the slot emptied before anything is destroyed, so the slot never
    // refers to an anchor or joint that is being torn down.
    const Carried carried = slot;
    slot = Carried{};
    if (eng::Joint* joint = carried.joint.Get()) eng::Scene::Destroy(*joint);
    if (eng::Rigidbody* anchor = carried.anchor.Get()) eng::Scene::Destroy(anchor->Object());
    eng::Rigidbody* body = carried.body.Get();
    // A heavy piece was never made kinematic, so losing its joint is enough; the pose and motion
    // of the drop are not applied to it.
    if (body == nullptr || carried.heavy) return;
    body->SetKinematic(false);
    if (!placed) return;
    body->GetTransform().SetPositionAndRotation(pos, rot);
    // The transform and the physics body are both set, so that neither keeps the old pose in the
    // hand.
    body->SetPose(pos, rot);
    // The speeds come from another peer's drop, so their length is capped here.
    body->SetVelocity(CarryRules::ClampLength(vel, CarryRules::k_MaxDropSpeed));
    body->SetAngularVelocity(CarryRules::ClampLength(ang, CarryRules::k_MaxDropSpin));
}

void NetworkPlayer::ReleaseAllCarried() {
    EndCarried(0, false);
    EndCarried(1, false);
}

void NetworkPlayer::UpdateCarried() {
    for (int i = 0; i < 2; ++i) {
        const Carried& carried = m_Carried[static_cast<size_t>(i)];
        if (carried.body.IsEmpty()) continue;
        eng::Rigidbody* body = carried.body.Get();
        const eng::Transform* bone = HandBone(i);
        if (body == nullptr || bone == nullptr || IsDead()) {
            // carried refers to the slot that EndCarried clears, so it must not be read after this
            // call.
            EndCarried(i, false);
            continue;
        }
        if (carried.heavy) continue;
        const eng::Vec3 p = bone->TransformPoint(carried.localPos);
        const eng::Quat r = bone->Rotation() * carried.localRot;
        body->GetTransform().SetPositionAndRotation(p, r);
        body->SetPose(p, r);
    }
}

// Gives the transform of a light piece shown in the hand, or null for an empty hand, a vanished
// piece or a heavy one, which hangs from a joint.
eng::Transform* NetworkPlayer::CarriedView(Hand hand) const {
    if (!SideHand(hand)) return nullptr;
    const Carried& carried = m_Carried[static_cast<size_t>(Index(hand))];
    if (carried.heavy) return nullptr;
    eng::Rigidbody* body = carried.body.Get();
    return body != nullptr ? &body->GetTransform() : nullptr;
}

void NetworkPlayer::ResetInteractions() {
    // Goes through EndCarried, so that anchors are destroyed and light pieces return to physics
    // rather than staying frozen.
    ReleaseAllCarried();
    m_Holds.clear();
    m_Grab = {};
    // No drop is sent for these flags, so OwnerDrop stays silent until the next OwnerCarry.
    m_Carrying = {};
    m_Grappled = false;
    m_Winded = false;
    m_Exertion = 0.0f;
    m_LimpScale = 1.0f;
    m_GutsOut = 0.0f;
    m_ArmStrength = {1.0f, 1.0f};
}

}  // namespace qm
