#pragma once
// The ways the player moves the play space with the thumbsticks: snap turns and continuous walking.
// Both run early in the frame, after the tracked poses and before the hands select.

#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "engine/tracking/TrackingTypes.h"

namespace eng {

class PlaySpace;
class CharacterCapsule;

class LocomotionBehaviour : public Component {
public:
    static constexpr int k_ExecutionOrder = -250;

    int ExecutionOrder() const override { return k_ExecutionOrder; }
    // The play space moved; when unset, the one on this object or above it.
    void SetPlaySpace(PlaySpace* space) { m_Space = space; }
    PlaySpace* Space() const;
    Handedness Hand() const { return m_Hand; }
    void SetHand(Handedness hand) { m_Hand = hand; }

protected:
    explicit LocomotionBehaviour(Handedness hand) : m_Hand(hand) {}

private:
    Ref<PlaySpace> m_Space;
    Handedness m_Hand;
};

// A turn by a fixed angle each time the stick is pushed sideways past the press point; the stick
// must come back to the middle before the next turn.
class SnapTurn final : public LocomotionBehaviour {
public:
    static constexpr float k_DefaultTurn = 45.0f;   // degrees
    static constexpr float k_PressPoint = 0.5f;     // stick deflection that turns
    static constexpr float k_ReleasePoint = 0.25f;  // deflection below which the stick counts as back

    SnapTurn() : LocomotionBehaviour(Handedness::Right) {}

    float TurnAmount() const { return m_Turn; }
    void SetTurnAmount(float degrees);

protected:
    void OnFrame() override;
    void OnDisable() override { m_Armed = false; }

private:
    float m_Turn = k_DefaultTurn;
    bool m_Armed = false;  // the stick is out, a turn has been made for this push
};

// Walking along the stick, relative to where the head looks, at a set speed. The character
// capsule on the play space carries the move when there is one, so walls stop it.
class ContinuousMove final : public LocomotionBehaviour {
public:
    static constexpr float k_DefaultSpeed = 1.6f;  // m/s, a brisk walk
    static constexpr float k_DeadZone = 0.15f;     // stick deflection that does nothing

    ContinuousMove() : LocomotionBehaviour(Handedness::Left) {}

    float MoveSpeed() const { return m_Speed; }
    void SetMoveSpeed(float metresPerSecond);

protected:
    void OnFrame() override;

private:
    float m_Speed = k_DefaultSpeed;
};

}  // namespace eng
