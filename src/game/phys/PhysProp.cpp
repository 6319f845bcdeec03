// Set-up, grabbing and letting go, the hand slots, slipping, and going home. Impacts and breaking
// are in PhysPropBreak.cpp.

#include "game/phys/PhysProp.h"

#include "engine/interaction/GrabInteractable.h"
#include "engine/interaction/GrabInteractor.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Time.h"
#include "game/config/GameConfig.h"
#include "game/feedback/ImpactAudio.h"
#include "game/phys/NetworkProp.h"
#include "game/player/LocalPlayerRig.h"
#include "game/session/DedicatedServer.h"

namespace qm {

using eng::Vec3;

void PhysProp::OnCreate() {
    // The server keeps props where the scene put them; only players handle them.
    if (DedicatedServer::Active()) {
        // Returning here leaves m_Running false, which makes Grab and LetGo do nothing.
        SetEnabled(false);
        return;
    }
    eng::Rigidbody* body = GetComponent<eng::Rigidbody>();
    m_Body = body;
    const eng::Transform& t = GetTransform();
    // Home is wherever the prop stands at creation, along with whether its body was kinematic
    // there; GoHome restores both.
    m_Home = ItemPose{t.Position(), t.Rotation()};
    m_HomeKinematic = body && body->IsKinematic();
    for (eng::Collider* collider : Object().GetComponentsInChildren<eng::Collider>(true)) {
        // Only colliders without a material get the prop's, so one set by hand keeps its own
        // friction and bounce.
        if (!collider->IsTrigger() && !collider->SharedMaterial()) collider->SetMaterial(PhysMats::Material(material));
    }
    SwordPhysicsFollower* drive = GetComponent<SwordPhysicsFollower>();
    if (!drive) drive = &Object().AddComponent<SwordPhysicsFollower>();
    m_Drive = drive;
    if (body) {
        drive->body = body;
        // The mass goes in first and the centre and inertia are worked out again before Init,
        // because Init is given the values read back from the body.
        body->SetMass(mass);
        body->ResetCenterOfMass();
        body->ResetInertiaTensor();
        const GripPose grip{gripPosition, eng::Euler(gripEuler)};
        drive->Init(GameConfig::Instance().handling, mass, body->CenterOfMass(), body->InertiaTensor(), grip,
                    forceScale, torqueScale);
        body->SetKinematic(m_HomeKinematic);
    }
    eng::GrabInteractable* grab = GetComponent<eng::GrabInteractable>();
    if (!grab) grab = &Object().AddComponent<eng::GrabInteractable>();
    m_Grab = grab;
    // Both hands must be able to select the prop at once, or a second hand could never become its
    // support grip.
    grab->SetSelectMode(eng::SelectMode::Multiple);
    m_Selected = grab->selectEntered.Subscribe([this](eng::GrabInteractor& interactor) { Grab(&interactor); });
    m_Deselected = grab->selectExited.Subscribe([this](eng::GrabInteractor& interactor) { LetGo(&interactor); });
    if (body) {
        m_Contact = body->Contacts().began.Subscribe([this](const eng::Collision& collision) { OnContact(collision); });
    }
    m_Running = true;
}

// The hand slots are static and outlive the prop, and the subscriptions call back into it, so both
// are cleared here.
void PhysProp::OnDestroy() {
    ClearSlots();
    m_Jumped.Unsubscribe();
    m_Selected.Unsubscribe();
    m_Deselected.Unsubscribe();
    m_Contact.Unsubscribe();
}

PhysProp* PhysProp::HeldBy(Hand hand, bool& support) {
    support = false;
    // Idx gives 1 for anything but Left, so without this check Hand::None would read the right
    // hand's slots.
    if (!SideHand(hand)) return nullptr;
    if (PhysProp* primary = s_Primary[Idx(hand)].Get()) return primary;
    if (PhysProp* held = s_Support[Idx(hand)].Get()) {
        support = true;
        return held;
    }
    return nullptr;
}

// Slip empties every hand on the prop, so dropping it from one hand of a two-handed carry also
// takes it from the other.
void PhysProp::DropHeld(Hand hand) {
    bool support = false;
    if (PhysProp* prop = HeldBy(hand, support)) prop->Slip();
}

bool PhysProp::Networked() const {
    const NetworkProp* net = GetComponent<NetworkProp>();
    return net && net->IsSpawned();
}

bool PhysProp::IsHeld() const {
    const SwordPhysicsFollower* drive = m_Drive.Get();
    return drive && drive->IsHeld();
}

Hand PhysProp::HeldHand() const { return IsHeld() ? m_Drive->HeldHand() : Hand::None; }

Hand PhysProp::SupportHand() const { return IsHeld() ? m_Drive->SupportHand() : Hand::None; }

eng::Transform* PhysProp::SupportAttach() const {
    eng::GameObject* attach = m_SupportAttach.Get();
    return attach ? &attach->GetTransform() : nullptr;
}

eng::GrabInteractable* PhysProp::Interactable() const { return m_Grab.Get(); }

// Works backwards from where the prop is now, not from the controller, so the hand stays on the
// grip while the prop lags or is blocked. A support hand gets false.
bool PhysProp::TryGetHandPose(Hand hand, ItemPose& pose) const {
    if (!IsHeld() || hand != m_Drive->HeldHand()) return false;
    const eng::Rigidbody* body = m_Body.Get();
    const ItemPose now = body ? ItemPose{body->Position(), body->Rotation()}
                              : ItemPose{GetTransform().Position(), GetTransform().Rotation()};
    pose = SwordPhysicsFollower::HandPoseFor(now, m_Drive->GripOffset());
    return true;
}

void PhysProp::Grab(eng::GrabInteractor* interactor) {
    if (!m_Running) return;
    // The rig is looked up at the first grab, and a grab without one is ignored. The jump handler
    // hooked here moves a held prop's follower along with the rig, so a jump doesn't count as the
    // hand being pulled away.
    if (!m_Rig) {
        LocalPlayerRig* rig = LocalPlayerRig::Instance();
        if (!rig) return;
        m_Rig = rig;
        m_Jumped = rig->RigJumped.Subscribe([this](eng::Quat r, Vec3 t) {
            if (IsHeld()) m_Drive->ApplyRigJump(r, t);
        });
    }
    LocalPlayerRig* rig = m_Rig.Get();
    if (!rig || m_Broken || !interactor) return;
    const Hand hand = rig->HandOf(interactor);
    if (!SideHand(hand)) return;
    // A networked prop moves only under the peer that simulates it: ask for it first; the hands
    // still on it take it up when the server hands it over.
    if (NetworkProp* net = GetComponent<NetworkProp>(); Networked() && !net->Simulates()) {
        // Nothing is held yet after this return. When the right to move the prop arrives,
        // AuthorityChanged calls Grab again for each interactor still selecting it.
        net->RequestAuthority(true);
        return;
    }
    const int i = Idx(hand);
    // A hand that already holds the prop may come through here again, for instance from
    // AuthorityChanged; it must not be taken twice or become its own support.
    if (s_Primary[i].Get() == this || s_Support[i].Get() == this) return;
    eng::Transform* attach =
        interactor->HasAttachTransform() ? &interactor->AttachTransform() : rig->GetHandAttach(hand);
    SwordPhysicsFollower* drive = m_Drive.Get();
    if (!drive) return;
    if (IsHeld() && drive->HeldHand() != hand) {
        // The support point is a height along the prop's own y axis. A prop grabbed anywhere uses
        // the main grip's height, and one with an authored grip uses the height where the second
        // hand really is.
        const float localY =
            grabAnywhere || !attach ? drive->GripLocalY() : GetTransform().InverseTransformPoint(attach->Position()).y;
        m_SupportAttach = attach ? &attach->Object() : nullptr;
        drive->SetSupport(attach, hand, localY);
        s_Support[i] = this;
        Feel(hand, k_SupportFeel);
        ReportHold();
        return;
    }
    Take(attach, hand);
}

// Makes the hand the main grip, both for a first grab and when a support hand takes over in
// LetGoHand. The new grip is set before Hold, and the body is made dynamic because forces don't
// move a kinematic one.
void PhysProp::Take(eng::Transform* attach, Hand hand) {
    SwordPhysicsFollower* drive = m_Drive.Get();
    if (!drive) return;
    if (grabAnywhere && attach) drive->SetGrip(drive->GripFor(attach->Position(), attach->Rotation()));
    if (eng::Rigidbody* body = m_Body.Get()) body->SetKinematic(false);
    drive->Hold(attach, hand);
    s_Primary[Idx(hand)] = this;
    // Clears both timers, so neither an earlier stretch of slipping nor an earlier drop counts
    // against the new hold.
    m_FarFor = 0.0f;
    m_IdleSince = -1.0;
    Feel(hand, k_TakeFeel);
    const Vec3 at = attach ? attach->Position() : GetTransform().Position();
    // Steel and stone taken anywhere make no sound here; wood gets a faint knock.
    if (PhysMats::Soft(material) || !grabAnywhere) {
        ImpactAudio::Play(ImpactSound::Grab, at, k_SoftGrabGain);
    } else if (material == PhysMat::Wood) {
        ImpactAudio::Play(ImpactSound::Thud, at, k_WoodGrabGain);
    }
    ReportHold();
}

void PhysProp::ReportHold() {
    if (NetworkProp* net = GetComponent<NetworkProp>()) net->HoldChanged();
}

void PhysProp::LetGo(eng::GrabInteractor* interactor) {
    LocalPlayerRig* rig = m_Rig.Get();
    if (!m_Running || !rig) return;
    LetGoHand(rig->HandOf(interactor));
}

// A hand found in neither slot changes nothing, so a deselect that comes after the slots were
// cleared is harmless.
void PhysProp::LetGoHand(Hand hand) {
    if (!SideHand(hand)) return;
    const int i = Idx(hand);
    SwordPhysicsFollower* drive = m_Drive.Get();
    if (s_Support[i].Get() == this) {
        s_Support[i] = nullptr;
        if (drive && drive->SupportHand() == hand) drive->ClearSupport();
        m_SupportAttach = nullptr;
        ReportHold();
    } else if (s_Primary[i].Get() == this) {
        s_Primary[i] = nullptr;
        // Support hand and attach point are read before Release, so the hand-over doesn't depend
        // on what the follower keeps afterwards.
        const Hand support = drive ? drive->SupportHand() : Hand::None;
        eng::Transform* supportAttach = SupportAttach();
        if (drive) drive->Release();
        // A second hand still on it takes it over, so a two-handed carry survives one hand letting go.
        if (SideHand(support) && supportAttach && s_Support[Idx(support)].Get() == this && !m_Broken) {
            // The support slot is emptied first, so the hand never stands in both roles. Take
            // reports the hold itself, and the return skips the idle timer because the prop is
            // still carried.
            s_Support[Idx(support)] = nullptr;
            m_SupportAttach = nullptr;
            Take(supportAttach, support);
            return;
        }
        // Starts the wait for returnAfter, which OnFrame checks.
        m_IdleSince = eng::Time::Now();
        ReportHold();
    }
}

void PhysProp::Feel(Hand hand, float strength) const {
    LocalPlayerRig* rig = m_Rig.Get();
    if (hand == Hand::None || !rig) return;
    // The pulse grows longer as well as stronger: a first grip of 0.45 lasts 0.03 + 0.05 * 0.45 =
    // 0.0525 s.
    rig->SendHaptic(hand, strength, k_FeelBase + k_FeelPerStrength * strength);
}

// Empties only slots that point at this prop, since the other hand may hold a different one.
void PhysProp::ClearSlots() {
    for (int i = 0; i < 2; ++i) {
        if (s_Primary[i].Get() == this) s_Primary[i] = nullptr;
        if (s_Support[i].Get() == this) s_Support[i] = nullptr;
    }
}

// Frees every hand with no hand-over to a support grip and no report to the network side; Slip
// sends that report itself.
void PhysProp::ReleaseHeld() {
    if (SwordPhysicsFollower* drive = m_Drive.Get()) drive->Release();
    ClearSlots();
    m_SupportAttach = nullptr;
}

void PhysProp::Slip() {
    m_FarFor = 0.0f;
    // Selections are cancelled first. If their deselect events have already let go through LetGo,
    // the check below finds nothing held and no second report is sent.
    if (eng::GrabInteractable* grab = m_Grab.Get(); grab && grab->IsSelected()) grab->CancelSelections();
    if (IsHeld()) {
        ReleaseHeld();
        ReportHold();
    }
}

// Losing the right drops the prop at once. Gaining it runs Grab for every interactor still
// selecting, which now gets past the check that had turned it into a request.
void PhysProp::AuthorityChanged(bool mine) {
    if (!m_Drive || m_Broken) return;
    if (!mine) {
        if (IsHeld()) ReleaseHeld();
        // The owner's motion arrives from the network; the local physics must not fight it.
        if (eng::Rigidbody* body = m_Body.Get()) body->SetKinematic(true);
        return;
    }
    if (eng::GrabInteractable* grab = m_Grab.Get()) {
        for (eng::GrabInteractor* interactor : grab->Selectors()) Grab(interactor);
    }
}

void PhysProp::SetMass() {
    eng::Rigidbody* body = m_Body.Get();
    // Before OnCreate m_Body is still unset, so the body is looked up directly. Without a follower
    // yet, only the body is changed.
    if (!body) body = GetComponent<eng::Rigidbody>();
    if (!body) return;
    const bool kinematic = body->IsKinematic();
    body->SetMass(mass);
    body->ResetCenterOfMass();
    body->ResetInertiaTensor();
    // Init gets the base grip, not the one a hand may have made by grabbing anywhere.
    if (SwordPhysicsFollower* drive = m_Drive.Get()) {
        drive->Init(GameConfig::Instance().handling, mass, body->CenterOfMass(), body->InertiaTensor(),
                    drive->BaseGrip(), forceScale, torqueScale);
    }
    body->SetKinematic(kinematic);
}

void PhysProp::OnPhysicsStep() {
    if (!IsHeld()) return;
    const float dt = eng::Time::FixedStep();
    m_Drive->Step(dt);
    // The prop must stay too far away without a break, as a single step back within 0.42 m resets
    // the count. With a step of 0.05 s it slips on the fifth step in a row, at 0.25 s, since 0.2 s
    // is still under 0.22.
    if (m_Drive->Separation() > k_SlipDistance) {
        m_FarFor += dt;
        if (m_FarFor > k_SlipTime) Slip();
    } else {
        m_FarFor = 0.0f;
    }
}

void PhysProp::OnFrame() {
    if (IsHeld()) {
        m_Drive->TrackTarget();
        return;
    }
    // A room's prop goes home when the server says so, on every peer alike; a peer that sent it
    // home by itself would be refused the jump and left out of step with the others.
    if (Networked()) return;
    const double now = eng::Time::Now();
    // Only a prop that was held and dropped has an idle time, so one never touched isn't sent home
    // by this. With returnAfter at 30, a drop at 100 s sends it home on the first frame past 130
    // s.
    if (returnAfter > 0.0f && m_IdleSince > 0.0 && now - m_IdleSince > static_cast<double>(returnAfter)) {
        GoHome();
        return;
    }
    const eng::Rigidbody* body = m_Body.Get();
    const float y = body ? body->Position().y : GetTransform().Position().y;
    // This applies even with returnAfter at 0: a prop whose home is at y 1.5 goes back once it is
    // below -6.5.
    if (y < m_Home.position.y - k_FallDistance) GoHome();
}

void PhysProp::GoHome() {
    if (IsHeld()) return;
    m_IdleSince = -1.0;
    eng::Rigidbody* body = m_Body.Get();
    if (body) {
        // Motion is stopped while the body is still dynamic, before the flag from home goes back
        // on; otherwise a dynamic prop would arrive home still falling.
        if (!body->IsKinematic()) {
            body->SetVelocity(eng::k_Zero3);
            body->SetAngularVelocity(eng::k_Zero3);
        }
        body->SetKinematic(m_HomeKinematic);
        body->SetPose(m_Home.position, m_Home.rotation);
    }
    // The transform is set along with the body, so both agree at once, and a prop without a body
    // gets home too.
    GetTransform().SetPositionAndRotation(m_Home.position, m_Home.rotation);
}

}  // namespace qm
