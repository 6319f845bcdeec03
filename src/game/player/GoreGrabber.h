#pragma once
// Lets the local player pick up loose body parts with a bare hand: severed limbs and heads, gibs
// and corpse pieces. Squeezing a free hand's grip near one joins it to the hand; letting go throws
// it with the hand's motion. Heavy or jointed parts hang on a spring, light ones are held fast.
//
// Sources: GoreGrabber.cpp.

#include <array>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"
#include "game/core/Enums.h"

namespace eng {
class Collider;
class Joint;
class Rigidbody;
class Transform;
}  // namespace eng

namespace qm {

class LocalPlayerRig;
struct SwordHandlingConfig;

class GoreGrabber final : public eng::Component {
public:
    static constexpr int k_ExecutionOrder = 110;  // after the rig's input
    static constexpr int k_HitCapacity = 24;
    static constexpr float k_GripDown = 0.65f;
    static constexpr float k_GripUp = 0.35f;
    static constexpr float k_HeavyMass = 1.2f;  // kg
    static constexpr float k_HeavySpring = 4500.0f;
    static constexpr float k_HeavyDamper = 140.0f;
    static constexpr float k_HeavyMaxForce = 900.0f;     // N
    static constexpr float k_HeavyBreakForce = 2600.0f;  // N
    static constexpr float k_LightProjection = 0.02f;    // m
    static constexpr float k_MaxThrowSpeed = 14.0f;      // m/s

    struct Grip {
        eng::Ref<eng::Rigidbody> anchor;  // follows the controller
        eng::Ref<eng::Joint> joint;       // none when nothing is held
        eng::Ref<eng::Rigidbody> held;
        bool down = false;
        Hand hand = Hand::None;
    };

    eng::Ref<LocalPlayerRig> rig;

    eng::Transform* Held(Hand hand) const;
    void Drop(Hand hand);
    void Release(Grip& grip, bool thrown);
    static bool HasJointTo(const eng::Rigidbody& body);
    // A heavy piece's hold, in the owner's hand and as every other peer shows it: free on every
    // axis, pulled toward the hand by a spring.
    static void SpringHold(eng::Joint& joint);
    const Grip& GripOf(Hand hand) const { return m_Grips[hand == Hand::Left ? 0 : 1]; }

    int ExecutionOrder() const override;

protected:
    void OnCreate() override;       // the two anchors
    void OnPhysicsStep() override;  // anchors follow the controllers
    void OnFrame() override;        // grips

private:
    void TryGrab(Grip& grip, Hand hand, const SwordHandlingConfig& handling);

    std::array<Grip, 2> m_Grips{};  // left, right
    static inline std::array<eng::Collider*, k_HitCapacity> s_Hits{};
};

}  // namespace qm
