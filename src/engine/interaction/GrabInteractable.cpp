/*
 * Keeps the object's side of a grab: which hands select it, which hover over it and, in FollowHand
 * mode, which one carries it. GrabInteractor drives it through Selected, Deselected, HoverBegan
 * and HoverEnded, which update the lists before raising their events. A carry records the object's
 * pose in the hand's frame once, and OnFrame reapplies it to the hand's current pose. The carrier
 * is also a selector; when it lets go or is destroyed, the longest-holding hand left takes over.
 */
#include "engine/interaction/GrabInteractable.h"

#include <algorithm>

#include "engine/interaction/GrabInteractor.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace eng {
namespace {

// Compares handle ids instead of resolving the references, so entries of hands already destroyed
// do no harm here.
bool Contains(const std::vector<Ref<GrabInteractor>>& list, const GrabInteractor& interactor) {
    const uint64_t id = interactor.HandleId();
    return std::any_of(list.begin(), list.end(), [id](const Ref<GrabInteractor>& ref) { return ref.Id() == id; });
}

void Erase(std::vector<Ref<GrabInteractor>>& list, const GrabInteractor& interactor) {
    const uint64_t id = interactor.HandleId();
    std::erase_if(list, [id](const Ref<GrabInteractor>& ref) { return ref.Id() == id; });
}

}  // namespace

bool GrabInteractable::IsSelected() const { return !Selectors().empty(); }

bool GrabInteractable::IsSelectedBy(const GrabInteractor& interactor) const {
    return Contains(m_Selectors, interactor);
}

std::vector<GrabInteractor*> GrabInteractable::Selectors() const {
    std::vector<GrabInteractor*> live;
    for (const Ref<GrabInteractor>& ref : m_Selectors) {
        if (GrabInteractor* interactor = ref.Get()) live.push_back(interactor);
    }
    return live;
}

bool GrabInteractable::IsHovered() const {
    return std::any_of(m_Hovers.begin(), m_Hovers.end(), [](const Ref<GrabInteractor>& ref) { return ref.Get(); });
}

void GrabInteractable::CancelSelections() {
    // Each cancel raises its event at once and may change the list, so work from a copy.
    for (GrabInteractor* interactor : Selectors()) {
        // A handler run by an earlier cancel may have made this hand let go or take something
        // else, so its selection is checked again.
        if (interactor->Selected() == this) interactor->CancelSelection();
    }
}

void GrabInteractable::Selected(GrabInteractor& interactor) {
    // The former holder lets go first: its selectExited comes before the newcomer's selectEntered,
    // and its carry has ended before the new one begins.
    if (m_Mode == SelectMode::Single) {
        for (GrabInteractor* other : Selectors()) {
            if (other != &interactor && other->Selected() == this) other->CancelSelection();
        }
    }
    if (!Contains(m_Selectors, interactor)) m_Selectors.emplace_back(interactor);
    if (m_Carry == CarryMode::FollowHand && !m_Carrier.Get()) BeginCarry(interactor);
    selectEntered.Raise(interactor);
}

void GrabInteractable::Deselected(GrabInteractor& interactor) {
    Erase(m_Selectors, interactor);
    // Destroyed hands go now, so the front() dereferenced below is a live one.
    Prune();
    if (m_Carrier.Id() == interactor.HandleId()) {
        EndCarry();
        // The other hand, still holding, carries on from where the object is now.
        if (m_Carry == CarryMode::FollowHand && !m_Selectors.empty()) BeginCarry(*m_Selectors.front().Get());
    }
    selectExited.Raise(interactor);
}

void GrabInteractable::HoverBegan(GrabInteractor& interactor) {
    if (Contains(m_Hovers, interactor)) return;
    m_Hovers.emplace_back(interactor);
    hoverEntered.Raise(interactor);
}

void GrabInteractable::HoverEnded(GrabInteractor& interactor) {
    if (!Contains(m_Hovers, interactor)) return;
    Erase(m_Hovers, interactor);
    hoverExited.Raise(interactor);
}

void GrabInteractable::Prune() {
    std::erase_if(m_Selectors, [](const Ref<GrabInteractor>& ref) { return !ref.Get(); });
    std::erase_if(m_Hovers, [](const Ref<GrabInteractor>& ref) { return !ref.Get(); });
}

void GrabInteractable::BeginCarry(GrabInteractor& carrier) {
    m_Carrier = carrier;
    const Transform& attach = carrier.AttachTransform();
    const Transform& self = GetTransform();
    const Quat handInverse = Inverse(attach.Rotation());
    // With an unturned hand at (1, 1, 0) and the object at (1, 1, 0.3), this is (0, 0, 0.3); when
    // the hand reaches (2, 1, 0), Follow puts the object at (2, 1, 0.3).
    m_HeldPosition = handInverse * (self.Position() - attach.Position());
    m_HeldRotation = handInverse * self.Rotation();
    if (Rigidbody* body = GetComponent<Rigidbody>()) {
        // A handover must call EndCarry before this, or the carry's own kinematic state would be
        // recorded as the one to restore.
        m_BodyWasKinematic = body->IsKinematic();
        body->SetKinematic(true);
    }
}

void GrabInteractable::EndCarry() {
    // Tests IsEmpty, not Get, so a carry whose hand was destroyed still ends and gives the body
    // its old state back.
    if (m_Carrier.IsEmpty()) return;
    m_Carrier.Reset();
    if (Rigidbody* body = GetComponent<Rigidbody>()) body->SetKinematic(m_BodyWasKinematic);
}

void GrabInteractable::Follow() {
    const GrabInteractor* carrier = m_Carrier.Get();
    if (!carrier) return;
    const Transform& attach = carrier->AttachTransform();
    const Quat hand = attach.Rotation();
    GetTransform().SetPositionAndRotation(attach.Position() + hand * m_HeldPosition, Normalized(hand * m_HeldRotation));
}

void GrabInteractable::OnFrame() {
    if (!m_Carrier.IsEmpty() && !m_Carrier.Get()) {
        // The carrying hand was destroyed without letting go: the object is simply dropped.
        Prune();
        EndCarry();
        if (m_Carry == CarryMode::FollowHand && !m_Selectors.empty()) BeginCarry(*m_Selectors.front().Get());
    }
    Follow();
}

void GrabInteractable::OnDisable() {
    CancelSelections();
    // ForgetHover edits only the hand's list, so these hovers end without hoverExited, whereas the
    // selections cancelled above do raise selectExited.
    for (const Ref<GrabInteractor>& ref : std::vector<Ref<GrabInteractor>>(m_Hovers)) {
        if (GrabInteractor* interactor = ref.Get()) interactor->ForgetHover(*this);
    }
    m_Hovers.clear();
    EndCarry();
}

}  // namespace eng
