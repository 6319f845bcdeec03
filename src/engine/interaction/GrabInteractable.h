#pragma once
// Something a hand can take hold of. Its colliders (on its object and below) are what a hand's
// sphere finds. It raises events as hands hover over it, select it and let go. By default that is
// all it does and whoever listens moves it (a weapon's own follower, a prop's physics); in the
// carried mode it follows the first hand that holds it, keeping the place in the hand where it was
// taken, and a body on it is made kinematic for as long as it is held.

#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"

namespace eng {

class GrabInteractor;

// Single: a second hand that selects takes it from the first. Multiple: both hands may hold it.
enum class SelectMode : uint8_t { Single, Multiple };
enum class CarryMode : uint8_t { EventsOnly, FollowHand };

class GrabInteractable final : public Component {
public:
    // After the hands have selected (80), before anything reads held things' poses.
    static constexpr int k_ExecutionOrder = 85;

    int ExecutionOrder() const override { return k_ExecutionOrder; }

    SelectMode Mode() const { return m_Mode; }
    void SetSelectMode(SelectMode mode) { m_Mode = mode; }
    CarryMode Carry() const { return m_Carry; }
    void SetCarryMode(CarryMode mode) { m_Carry = mode; }

    bool IsSelected() const;
    bool IsSelectedBy(const GrabInteractor& interactor) const;
    // The hands that hold it, in the order they took it (gone ones left out).
    std::vector<GrabInteractor*> Selectors() const;
    bool IsHovered() const;

    // Lets go of every hand that holds it.
    void CancelSelections();

    Event<GrabInteractor&> selectEntered;
    Event<GrabInteractor&> selectExited;
    Event<GrabInteractor&> hoverEntered;
    Event<GrabInteractor&> hoverExited;

protected:
    void OnFrame() override;
    void OnDisable() override;

private:
    friend class GrabInteractor;

    void Selected(GrabInteractor& interactor);
    void Deselected(GrabInteractor& interactor);
    void HoverBegan(GrabInteractor& interactor);
    void HoverEnded(GrabInteractor& interactor);
    void Prune();
    void BeginCarry(GrabInteractor& carrier);
    void EndCarry();
    void Follow();

    SelectMode m_Mode = SelectMode::Single;
    CarryMode m_Carry = CarryMode::EventsOnly;
    std::vector<Ref<GrabInteractor>> m_Selectors;
    std::vector<Ref<GrabInteractor>> m_Hovers;

    // While carried: the hand that carries it and its pose in that hand's attach frame.
    Ref<GrabInteractor> m_Carrier;
    Vec3 m_HeldPosition{0.0f};
    Quat m_HeldRotation = Quat::Identity();
    bool m_BodyWasKinematic = false;
};

}  // namespace eng
