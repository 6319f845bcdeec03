/*
 * Turns one hand's grip and reach into hover and selection, frame by frame in Process: read the
 * grip, query the sphere if needed, update the hovers, then let go or select. The relation is
 * recorded on both sides, here in m_Selected and m_Hovered and in the GrabInteractable's own
 * lists. This side changes its record first and then tells the interactable, which raises the
 * event. Handlers therefore run in the middle of Process and may call back into this class.
 */
#include "engine/interaction/GrabInteractor.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include "engine/interaction/GrabInteractable.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "engine/tracking/TrackingSystem.h"

namespace eng {

bool GrabInteractor::SetRadius(float radius) {
    if (!std::isfinite(radius) || radius < 0.0f) {
        LogWarning("Refused a grab radius of {} m", radius);
        return false;
    }
    m_Radius = radius;
    return true;
}

void GrabInteractor::SetAllowHover(bool allow) {
    m_AllowHover = allow;
    if (!allow) SetHovered({});
}

Transform& GrabInteractor::AttachTransform() const {
    if (GameObject* attach = m_Attach.Get()) return attach->GetTransform();
    return GetTransform();
}

bool GrabInteractor::HasAttachTransform() const { return m_Attach.Get() != nullptr; }

GrabInteractable* GrabInteractor::Selected() const { return m_Selected.Get(); }

std::vector<GrabInteractable*> GrabInteractor::Hovered() const {
    std::vector<GrabInteractable*> live;
    for (const Ref<GrabInteractable>& ref : m_Hovered) {
        if (GrabInteractable* interactable = ref.Get()) live.push_back(interactable);
    }
    return live;
}

// Without a tracking system, or with a hand that is neither left nor right, the grip reads as
// released; in Hold mode that also drops what is held.
bool GrabInteractor::GripDown() const {
    const TrackingSystem* system = TrackingSystem::Instance();
    if (!system) return false;
    if (m_Hand == Handedness::Left) return system->State(InputControl::LeftGrip).pressed;
    if (m_Hand == Handedness::Right) return system->State(InputControl::RightGrip).pressed;
    return false;
}

std::vector<GrabInteractable*> GrabInteractor::FindInReach() const {
    const Vec3 centre = AttachTransform().Position();
    std::array<Collider*, k_MaxCandidates> colliders{};
    const int count = Physics::OverlapSphere(centre, m_Radius, colliders, m_Mask, QueryTriggers::Collide);
    std::vector<std::pair<float, GrabInteractable*>> found;
    for (int i = 0; i < count; ++i) {
        Collider* collider = colliders[static_cast<size_t>(i)];
        GrabInteractable* interactable = collider->Object().GetComponentInParent<GrabInteractable>();
        if (!interactable || !interactable->IsActiveAndEnabled()) continue;
        const float distance = Distance(collider->ClosestPoint(centre), centre);
        auto known = std::find_if(found.begin(), found.end(),
                                  [interactable](const auto& entry) { return entry.second == interactable; });
        if (known == found.end()) {
            found.emplace_back(distance, interactable);
        } else {
            // An interactable with several colliders is listed once, at its nearest one: colliders
            // 0.08 m and 0.03 m away give a single entry at 0.03 m.
            known->first = std::min(known->first, distance);
        }
    }
    // Ties keep the query's order, so the same scene always picks the same thing.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<GrabInteractable*> nearestFirst;
    nearestFirst.reserve(found.size());
    for (const auto& entry : found) nearestFirst.push_back(entry.second);
    return nearestFirst;
}

void GrabInteractor::SetHovered(const std::vector<GrabInteractable*>& now) {
    const std::vector<GrabInteractable*> before = Hovered();
    // Stored before any event goes out, so a handler that asks Hovered sees the new state. Exits
    // come before entries: going from a cup and a box to the box and a lamp ends the cup, begins
    // the lamp and leaves the box alone.
    m_Hovered.clear();
    for (GrabInteractable* interactable : now) m_Hovered.emplace_back(interactable);
    for (GrabInteractable* old : before) {
        if (std::find(now.begin(), now.end(), old) == now.end()) old->HoverEnded(*this);
    }
    for (GrabInteractable* fresh : now) {
        if (std::find(before.begin(), before.end(), fresh) == before.end()) fresh->HoverBegan(*this);
    }
}

// Used by an interactable that is being disabled. It does not call HoverEnded back, because the
// interactable clears its own list.
void GrabInteractor::ForgetHover(const GrabInteractable& interactable) {
    const uint64_t id = interactable.HandleId();
    std::erase_if(m_Hovered, [id](const Ref<GrabInteractable>& ref) { return ref.Id() == id; });
}

void GrabInteractor::Select(GrabInteractable& interactable) {
    // Set before the interactable is told, so a selectEntered handler that cancels finds a
    // selection to cancel.
    m_Selected = interactable;
    interactable.Selected(*this);
}

void GrabInteractor::CancelSelection() {
    GrabInteractable* selected = m_Selected.Get();
    // Cleared first, so a handler that cancels again, or selects anew, finds a clean state.
    m_Selected.Reset();
    if (selected) selected->Deselected(*this);
}

void GrabInteractor::Process() {
    const bool grip = GripDown();
    // True only in the frame the grip goes down, so a hand squeezed over nothing does not catch
    // what it later passes.
    const bool pressed = grip && !m_GripWasDown;
    m_GripWasDown = grip;
    // An interactable destroyed while held leaves nothing to let go of.
    if (!m_Selected.IsEmpty() && !m_Selected.Get()) m_Selected.Reset();

    // With hover off, the sphere is queried only for a press that could select something.
    const bool wantCandidates = m_AllowHover || (pressed && m_AllowSelect && !HasSelection());
    const std::vector<GrabInteractable*> inReach = wantCandidates ? FindInReach() : std::vector<GrabInteractable*>{};
    SetHovered(m_AllowHover ? inReach : std::vector<GrabInteractable*>{});

    if (HasSelection()) {
        const bool letGo = m_GripMode == GripMode::Hold ? !grip : pressed;
        if (letGo) CancelSelection();
        // In Toggle mode the press that lets go must end here, or it would take hold again below.
        // m_AllowSelect is not asked on this path: turning it off stops new grabs but keeps the
        // current one.
        return;
    }
    if (pressed && m_AllowSelect && !inReach.empty()) Select(*inReach.front());
}

void GrabInteractor::OnEnable() {
    // A grip already squeezed when the hand comes back is not a fresh press.
    m_GripWasDown = GripDown();
}

void GrabInteractor::OnDisable() {
    CancelSelection();
    SetHovered({});
}

}  // namespace eng
