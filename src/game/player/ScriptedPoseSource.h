#pragma once
// The pose source of a player without a headset: the training bot and each player of the smoke
// test. A simple standing body turns toward its target and may walk up to it, and its hands move
// through fixed poses: resting, guarding, a timed sword attack and a raised shield. The replicated
// player reads it exactly as it reads the headset rig, so a bot's strokes travel the same road as a
// human's.

#include <cstdint>
#include <functional>
#include <optional>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/player/IPoseSource.h"

namespace eng {
class GameObject;
}

namespace qm {

class ScriptedPoseSource final : public eng::Component, public IPoseSource {
public:
    enum class Mode : uint8_t { Idle = 0, Guard = 1, Attack = 2, Shield = 3 };

    static constexpr float k_EyeHeight = 1.72f;      // m above the feet
    static constexpr float k_TurnRate = 180.0f;      // degrees per second
    static constexpr float k_FacingRange = 0.05f;    // m; a nearer target gives no heading
    static constexpr float k_WindUp = 0.5f;          // s of an attack cycle
    static constexpr float k_FollowThrough = 0.15f;  // s
    static constexpr float k_Recovery = 0.7f;        // s
    // A hand going to a new pose (another mode, a target coming into reach mid-cycle) travels there
    // no faster than a real hand; the server refuses hands that jump. The swing itself stays below.
    static constexpr float k_HandSpeedLimit = 9.0f;    // m/s
    static constexpr float k_HandTurnLimit = 1800.0f;  // degrees per second
    // The body goes around the world's cover rather than through it, where a held item would catch
    // on it: a ball at hip height, above steps and low plinths and as wide as the body with what
    // its hands hold out, probes each step.
    static constexpr float k_ProbeHeight = 0.95f;  // m above the feet
    static constexpr float k_ProbeRadius = 0.6f;   // m
    static constexpr const char* k_LeftHandName = "BotLeftHand";
    static constexpr const char* k_RightHandName = "BotRightHand";

    Mode mode = Mode::Guard;
    bool holdSword = true;
    bool holdShield = false;
    bool approachTarget = false;
    float approachDistance = 0.9f;  // m, horizontal, at which walking stops
    float walkSpeed = 1.2f;         // m/s
    float attackPeriod = 2.4f;      // s, one attack cycle
    float swingDuration = 0.24f;    // s, the swing itself
    float attackReach = 1.6f;       // m, horizontal; farther targets are not attacked
    // Where the target stands (a world point), or nothing.
    std::function<std::optional<eng::Vec3>()> targetProvider;

    void SetMode(Mode m);
    // Stands the body at `feet`, facing `yaw` degrees, with its clock at 0, and poses it at once.
    void Place(eng::Vec3 feet, float yaw);
    // One frame of game time: clock, facing, walking, then the pose.
    void Tick(float dt);

    eng::Vec3 Feet() const { return m_Feet; }
    float Yaw() const { return m_Yaw; }
    float Clock() const { return m_Clock; }

    bool IsValid() const override { return m_Initialized; }
    float FloorY() const override { return m_Feet.y; }
    TrackedPoint GetHead() const override;
    TrackedPoint GetHand(Hand hand) const override;
    eng::Transform* GetHandAttach(Hand hand) override;
    void SendHaptic(Hand, float, float) override {}
    FingerInput GetFingerInput(Hand hand) const override;

protected:
    void OnCreate() override { EnsureHands(); }
    void OnFrame() override;

private:
    struct HandPose {
        eng::Vec3 position{0.0f};
        eng::Quat rotation = eng::Quat::Identity();
    };

    void EnsureHands();
    // Poses the body; the hands go straight to their poses without a frame time, else toward them.
    void Pose(float distance, std::optional<float> dt);
    // The walking step that the world's cover lets through: up to a wall, then along it.
    eng::Vec3 Unblocked(eng::Vec3 step) const;
    eng::Vec3 Body(eng::Vec3 offset) const;  // feet + Y·offset
    eng::Vec3 Turn(eng::Vec3 offset) const;  // Y·offset
    HandPose LeftHandPose() const;
    HandPose RightHandPose(float distance) const;
    HandPose Grip(eng::Vec3 position, eng::Vec3 bodyBlade, float side) const;
    HandPose Guard() const;
    HandPose Arc(float angleDegrees, float lift) const;
    HandPose AttackCycle(float distance) const;
    eng::Vec3 Shoulder(float side) const;
    eng::Vec3 Elbow(float side) const;

    eng::Vec3 m_Feet{0.0f};
    float m_Yaw = 0.0f;    // degrees about world up
    float m_Clock = 0.0f;  // s since placing
    eng::Ref<eng::GameObject> m_LeftAttach;
    eng::Ref<eng::GameObject> m_RightAttach;
    HandPose m_Left;
    HandPose m_Right;
    eng::Vec3 m_HeadPos{0.0f};
    eng::Quat m_HeadRot = eng::Quat::Identity();
    bool m_Initialized = false;
};

}  // namespace qm
