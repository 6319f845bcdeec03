#pragma once
// A hand's grab: a sphere at the hand's attach point finds the grab interactables in reach (hover),
// and the grip's press selects the nearest of them. What is selected stays selected at any distance
// until the grip lets go (or, in toggle mode, is pressed again), or the selection is cancelled. A
// grip still squeezed never selects again: it takes a fresh press. The sphere is a query by the
// interactor's own mask; the interactor's object sits on a layer that collides with nothing, so
// the hand's reach never pushes anything.

#include <vector>

#include "engine/scene/GameObject.h"
#include "engine/scene/Ref.h"
#include "engine/tracking/TrackingTypes.h"

namespace eng {

class GrabInteractable;

// Hold: selected while the grip is squeezed. Toggle: one press takes hold, the next lets go.
enum class GripMode : uint8_t { Hold, Toggle };

class GrabInteractor final : public Component {
public:
    // Before the physical hands (90), which ask whether a hand holds something.
    static constexpr int k_ExecutionOrder = 80;
    static constexpr float k_DefaultRadius = 0.1f;  // m, about a palm's reach
    static constexpr int k_MaxCandidates = 32;      // colliders looked at per frame

    explicit GrabInteractor(Handedness hand = Handedness::None) : m_Hand(hand) {}

    int ExecutionOrder() const override { return k_ExecutionOrder; }

    Handedness Hand() const { return m_Hand; }
    void SetHand(Handedness hand) { m_Hand = hand; }
    float Radius() const { return m_Radius; }
    bool SetRadius(float radius);
    int InteractionMask() const { return m_Mask; }
    void SetInteractionMask(int mask) { m_Mask = mask; }
    GripMode Grip() const { return m_GripMode; }
    void SetGripMode(GripMode mode) { m_GripMode = mode; }

    bool AllowHover() const { return m_AllowHover; }
    bool AllowSelect() const { return m_AllowSelect; }
    void SetAllowHover(bool allow);
    void SetAllowSelect(bool allow) { m_AllowSelect = allow; }

    // Where a held thing attaches; the interactor's own object when none is set.
    Transform& AttachTransform() const;
    bool HasAttachTransform() const;
    void SetAttachTransform(GameObject* attach) { m_Attach = attach; }

    GrabInteractable* Selected() const;
    bool HasSelection() const { return Selected() != nullptr; }
    // In reach now, nearest first.
    std::vector<GrabInteractable*> Hovered() const;
    bool HasHover() const { return !Hovered().empty(); }

    // Lets go now: the deselect event is raised before this returns. Harmless without a selection
    // and from inside a select or deselect handler.
    void CancelSelection();

    // Hover and selection for this frame, as each frame does.
    void Process();

protected:
    void OnFrame() override { Process(); }
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class GrabInteractable;

    bool GripDown() const;
    std::vector<GrabInteractable*> FindInReach() const;
    void SetHovered(const std::vector<GrabInteractable*>& now);
    void ForgetHover(const GrabInteractable& interactable);
    void Select(GrabInteractable& interactable);

    Handedness m_Hand;
    float m_Radius = k_DefaultRadius;
    int m_Mask = -1;  // every layer
    GripMode m_GripMode = GripMode::Hold;
    bool m_AllowHover = true;
    bool m_AllowSelect = true;
    Ref<GameObject> m_Attach;
    Ref<GrabInteractable> m_Selected;
    std::vector<Ref<GrabInteractable>> m_Hovered;
    bool m_GripWasDown = false;
};

}  // namespace eng
