// Making the two hand bodies, switching each between physical and glued to its controller, and
// bending the shown hand toward a blocked one. Walking pushes are in PhysHandsWalk.cpp.

#include "game/phys/PhysHands.h"

#include "engine/interaction/CharacterCapsule.h"
#include "engine/math/Scalar.h"
#include "engine/physics/Colliders.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/Time.h"
#include "game/config/GameConfig.h"
#include "game/core/Layers.h"
#include "game/phys/PhysMats.h"
#include "game/player/LobbyRoom.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/NetworkPlayer.h"
#include "game/session/DedicatedServer.h"

namespace qm {

using eng::Quat;
using eng::Vec3;

// Runs two rigid hand bodies that chase the controllers and so can be stopped by solid things.
// OnFrame decides for each hand whether it is physical: if so, its drive follows the controller,
// with the forces applied in OnPhysicsStep; if not, the body is kinematic and is set onto the
// controller each frame. The contact component stamps the time of its last touch, and Obstructed
// reads that stamp and the gap between body and controller to bend the shown hand. OnStart must
// have made the hands first; without them, the queries give empty answers.
void HandContact::OnCreate() {
    eng::Rigidbody* body = GetComponent<eng::Rigidbody>();
    if (!body) return;
    // The same stamp serves the start of a touch and its continuation. With the start alone, a
    // hand pressed steadily on a wall would count as free once k_ContactMemory had passed.
    const auto touched = [this](const eng::Collision&) { last = eng::Time::Now(); };
    m_Began = body->Contacts().began.Subscribe(touched);
    m_Stayed = body->Contacts().stayed.Subscribe(touched);
}

void PhysHands::OnCreate() { s_Instance = this; }

void PhysHands::OnStart() {
    // The server has no hands of its own to push with.
    if (DedicatedServer::Active()) return;
    if (!rig) rig = GetComponent<LocalPlayerRig>();
    LocalPlayerRig* owner = rig.Get();
    if (!owner) {
        SetEnabled(false);
        return;
    }
    // The slots must agree with Idx, by which Find looks hands up.
    m_Hands[0] = MakeHand(Hand::Left, owner->leftController.Get());
    m_Hands[1] = MakeHand(Hand::Right, owner->rightController.Get());
    m_Jumped = owner->RigJumped.Subscribe([this](Quat r, Vec3 t) { OnRigJumped(r, t); });
    m_Hooked = true;
    if (eng::CharacterCapsule* capsule = owner->characterController.Get()) {
        m_Walked = capsule->hit.Subscribe([this](const eng::CapsuleContact& contact) { OnCharacterHit(contact); });
    }
}

PhysHands::Body PhysHands::MakeHand(Hand hand, eng::GameObject* controller) const {
    Body made;
    // Without a controller the slot stays empty, and the rest of the class passes over a hand that
    // has no body.
    if (!controller) return made;
    made.hand = hand;
    made.target = controller;
    const eng::Transform& at = controller->GetTransform();
    eng::GameObject& object = eng::GameObject::Create(hand == Hand::Left ? "PhysHand Left" : "PhysHand Right");
    object.SetLayer(Layers::Hand);
    object.GetTransform().SetPositionAndRotation(at.Position(), at.Rotation());
    // Box and mass come before the drive, because Init is given the centre of mass and inertia
    // tensor read from this body.
    auto& box = object.AddComponent<eng::BoxCollider>();
    box.SetCenter(k_BoxCentre);
    box.SetSize(k_BoxSize);
    box.SetMaterial(PhysMats::Material(PhysMat::Flesh));
    auto& body = object.AddComponent<eng::Rigidbody>();
    body.SetMass(handMass);
    body.SetUseGravity(false);
    auto& drive = object.AddComponent<SwordPhysicsFollower>();
    drive.body = body;
    // The body's origin sits on the controller, so the grip is none at all.
    drive.Init(GameConfig::Instance().handling, handMass, body.CenterOfMass(), body.InertiaTensor(), GripPose{},
               forceScale, torqueScale);
    drive.Hold(&controller->GetTransform(), hand);
    body.SetUseGravity(false);
    made.body = body;
    made.drive = drive;
    made.collider = box;
    made.contact = object.AddComponent<HandContact>();
    // Matches the Hold just made. OnFrame acts only on a difference, so a hand that should be
    // glued is switched over on its first frame.
    made.physical = true;
    return made;
}

void PhysHands::OnDestroy() {
    // Another instance may have taken the place since; it must not be cleared.
    if (s_Instance.Get() == this) s_Instance = nullptr;
    m_Jumped.Unsubscribe();
    m_Walked.Unsubscribe();
    m_Hooked = false;
    for (Body& hand : m_Hands) {
        // The hands are objects of their own, not parts of this one, so they have to be destroyed
        // here.
        if (eng::Rigidbody* body = hand.body.Get()) eng::Scene::Destroy(body->Object());
        hand = Body{};
    }
}

// Unlike RoomOk, this needs no network player, only a valid rig in the lobby.
bool PhysHands::LobbyOk() const {
    const LocalPlayerRig* owner = rig.Get();
    return LobbyRoom::InLobby() && owner && owner->IsValid();
}

bool PhysHands::RoomOk() const {
    // In a room the hands are bodies only for the person in the headset, while alive and on their
    // feet; a player the rig does not drive (the self-test's scripted body) has other hands.
    const LocalPlayerRig* owner = rig.Get();
    const NetworkPlayer* local = NetworkPlayer::Local();
    return owner && owner->IsValid() && local && local->IsLocalHuman() &&
           local->Source() == static_cast<const IPoseSource*>(owner) && !local->IsDead() && !local->Knocked();
}

void PhysHands::SetPhysical(Body& hand, bool physical) {
    hand.physical = physical;
    eng::Rigidbody* body = hand.body.Get();
    SwordPhysicsFollower* drive = hand.drive.Get();
    eng::GameObject* target = hand.target.Get();
    // Done before the early return, so the collider follows the state even when body or drive is
    // gone. A glued hand must not push things.
    if (eng::BoxCollider* box = hand.collider.Get()) box->SetEnabled(physical);
    if (!body || !drive) return;
    if (physical) {
        if (target) {
            // The body is brought to the controller before the drive takes hold; otherwise a gap
            // left from before would be closed by force.
            drive->Teleport(ItemPose{target->GetTransform().Position(), target->GetTransform().Rotation()});
            drive->Hold(&target->GetTransform(), hand.hand);
        }
        body->SetUseGravity(false);
    } else {
        // The drive lets go before the body turns kinematic; from then on OnFrame places it.
        drive->Release();
        body->SetUseGravity(false);
        body->SetKinematic(true);
    }
}

void PhysHands::OnFrame() {
    LocalPlayerRig* owner = rig.Get();
    const bool lobbyOk = LobbyOk();
    const bool roomOk = RoomOk();
    const float ghostDistance = GameConfig::Instance().handling.ghostShowDistance;
    for (Body& hand : m_Hands) {
        eng::Rigidbody* body = hand.body.Get();
        eng::GameObject* target = hand.target.Get();
        if (!body || !owner) continue;
        // A hand that holds something or cannot be used is glued, even where the place allows
        // physical hands.
        const bool physical = (lobbyOk || roomOk) && !owner->HandHolding(hand.hand) && owner->HandUsable(hand.hand);
        if (physical != hand.physical) SetPhysical(hand, physical);
        // The hands are made before the controllers read their first pose; left where they were
        // made, they would fly across the room to the hands, shoving whatever lies between.
        if (!hand.placed && target) {
            hand.placed = true;
            // Only a physical hand needs this one jump: a glued one is set onto its controller
            // below, and SetPhysical teleports it when it changes over.
            if (SwordPhysicsFollower* drive = hand.drive.Get(); drive && hand.physical) {
                drive->Teleport(ItemPose{target->GetTransform().Position(), target->GetTransform().Rotation()});
            }
        }
        if (physical) {
            if (SwordPhysicsFollower* drive = hand.drive.Get()) drive->TrackTarget();
        } else if (target) {
            const eng::Transform& at = target->GetTransform();
            body->SetPose(at.Position(), at.Rotation());
            body->GetTransform().SetPositionAndRotation(at.Position(), at.Rotation());
        }
        // The ghost is set in the lobby only. A glued hand passes false there, which also takes
        // away a ghost left from when it was physical.
        if (lobbyOk) owner->SetGhost(hand.hand, hand.physical && Separation(hand.hand) > ghostDistance);
    }
}

void PhysHands::OnPhysicsStep() {
    for (Body& hand : m_Hands) {
        // A glued hand has no drive to step; forces on it would work against the pose OnFrame
        // sets.
        if (!hand.physical) continue;
        if (SwordPhysicsFollower* drive = hand.drive.Get()) drive->Step(eng::Time::FixedStep());
    }
}

const PhysHands::Body* PhysHands::Find(Hand hand) const {
    if (hand != Hand::Left && hand != Hand::Right) return nullptr;
    const Body& found = m_Hands[Idx(hand)];
    // Callers use the body of a found hand without testing it again, so a hand whose body is gone
    // must count as not found.
    return found.body.Get() ? &found : nullptr;
}

bool PhysHands::IsPhysical(Hand hand) const {
    const Body* found = Find(hand);
    return found && found->physical;
}

eng::Rigidbody* PhysHands::HandBody(Hand hand) const {
    const Body* found = Find(hand);
    return found ? found->body.Get() : nullptr;
}

bool PhysHands::TryGetPose(Hand hand, ItemPose& pose) const {
    const Body* found = Find(hand);
    if (!found || !found->physical) return false;
    pose = ItemPose{found->body->Position(), found->body->Rotation()};
    return true;
}

float PhysHands::Separation(Hand hand) const {
    const Body* found = Find(hand);
    // A glued or missing hand reports no gap, so it shows no ghost and bends nothing.
    if (!found || !found->physical || !found->target) return 0.0f;
    return eng::Distance(found->body->Position(), found->target->GetTransform().Position());
}

// Works on the caller's pose in place and leaves it untouched unless a physical hand has touched
// something lately and lags far enough behind.
void PhysHands::Obstructed(Hand hand, Vec3& position, Quat& rotation) {
    const PhysHands* hands = s_Instance.Get();
    if (!hands) return;
    const Body* found = hands->Find(hand);
    if (!found || !found->physical) return;
    const HandContact* contact = found->contact.Get();
    // A quick swing also leaves the body behind its controller. Without a recent touch, that lag
    // must not show in the hand.
    if (!contact || eng::Time::Now() - contact->last > static_cast<double>(k_ContactMemory)) return;
    const float d = hands->Separation(hand);
    // At a gap of k_BendStart the weight is 0 and the hand stays on the controller; at k_BendStart
    // + k_BendSpan it is 1 and the hand is shown where the body is.
    const float w = eng::SmoothStep01((d - k_BendStart) / k_BendSpan);
    if (w <= 0.0f) return;
    position = eng::Lerp(position, found->body->Position(), w);
    rotation = eng::Slerp(rotation, found->body->Rotation(), w);
}

// Carries physical hands along when the rig jumps. Left behind, they would be driven across the
// whole distance; glued hands are set onto the controllers by OnFrame anyway.
void PhysHands::OnRigJumped(const Quat& r, Vec3 t) {
    for (Body& hand : m_Hands) {
        if (!hand.physical) continue;
        if (SwordPhysicsFollower* drive = hand.drive.Get()) drive->ApplyRigJump(r, t);
    }
}

}  // namespace qm
