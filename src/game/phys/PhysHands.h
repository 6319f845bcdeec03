#pragma once
// The local player's two bare hands as bodies: small boxes on the hand layer, pulled toward the
// tracked controllers by the held-item follower, so an empty hand pushes and knocks loose things
// and is stopped by walls. A hand is a body only while it is free: holding something, switched off,
// or belonging to a dead or knocked-down player, it goes kinematic and sits on its controller. The
// shown hand may be bent toward a blocked one, and a ghost marks where the controller really is.
// Walking into loose bodies pushes them along at about walking pace.
//
// One per scene, on the rig's object. It runs before the rig each frame.

#include <array>
#include <optional>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "game/core/Enums.h"
#include "game/weapons/SwordPhysicsFollower.h"

namespace eng {
class BoxCollider;
class GameObject;
class Rigidbody;
struct CapsuleContact;
}  // namespace eng

namespace qm {

class LocalPlayerRig;

// Remembers when its hand body last touched anything.
class HandContact final : public eng::Component {
public:
    double last = -10.0;  // s of game time

protected:
    void OnCreate() override;

private:
    eng::Subscription m_Began;
    eng::Subscription m_Stayed;
};

class PhysHands final : public eng::Component {
public:
    static constexpr int k_ExecutionOrder = 90;                     // before the rig (100)
    static constexpr eng::Vec3 k_BoxCentre{0.0f, -0.012f, 0.035f};  // m in the controller's frame
    static constexpr eng::Vec3 k_BoxSize{0.085f, 0.045f, 0.165f};   // m, a closed hand
    static constexpr float k_ContactMemory = 0.12f;                 // s a touch keeps the shown hand bent
    static constexpr float k_BendStart = 0.012f;                    // m of lag before the shown hand bends
    static constexpr float k_BendSpan = 0.038f;                     // m more to bend it all the way
    static constexpr float k_MaxDownwardMove = -0.3f;               // y of a move direction that still pushes
    static constexpr float k_MinFlatMoveSq = 1e-4f;                 // squared horizontal part of one
    static constexpr float k_PushSpeed = 1.4f;                      // m/s a walk pushes a light body to
    static constexpr float k_PushFullMass = 18.0f;                  // kg up to which the push is full speed
    static constexpr float k_PushShare = 0.5f;                      // of the missing momentum per contact

    static PhysHands* Instance() { return s_Instance.Get(); }

    eng::Ref<LocalPlayerRig> rig;  // the rig on this object when unset
    float handMass = 1.1f;         // kg
    float forceScale = 0.7f;
    float torqueScale = 0.5f;

    int ExecutionOrder() const override { return k_ExecutionOrder; }

    // The physical hand's pose, when that hand is a body right now.
    bool TryGetPose(Hand hand, ItemPose& pose) const;
    // m from the physical hand to its controller; 0 while it is not a body.
    float Separation(Hand hand) const;
    bool IsPhysical(Hand hand) const;
    eng::Rigidbody* HandBody(Hand hand) const;
    // Bends a shown hand pose toward the physical hand while that one is held back by something it
    // touched a moment ago.
    static void Obstructed(Hand hand, eng::Vec3& position, eng::Quat& rotation);
    // The whole rig moved: every physical hand moves with it.
    void OnRigJumped(const eng::Quat& r, eng::Vec3 t);
    // A walk met something.
    void OnCharacterHit(const eng::CapsuleContact& contact);

    // The impulse (N·s, level) a walk along moveDirection gives a body of this mass and velocity,
    // or none.
    static std::optional<eng::Vec3> WalkPush(float mass, eng::Vec3 velocity, eng::Vec3 moveDirection);

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

private:
    struct Body {
        Hand hand = Hand::None;
        eng::Ref<eng::GameObject> target;  // the controller
        eng::Ref<eng::Rigidbody> body;
        eng::Ref<SwordPhysicsFollower> drive;
        eng::Ref<eng::BoxCollider> collider;
        eng::Ref<HandContact> contact;
        bool physical = false;
        bool placed = false;  // put on its controller's first tracked pose
    };

    static int Idx(Hand hand) { return hand == Hand::Left ? 0 : 1; }
    const Body* Find(Hand hand) const;
    Body MakeHand(Hand hand, eng::GameObject* controller) const;
    void SetPhysical(Body& hand, bool physical);
    bool LobbyOk() const;
    bool RoomOk() const;

    static inline eng::Ref<PhysHands> s_Instance{};

    std::array<Body, 2> m_Hands{};
    bool m_Hooked = false;
    eng::Subscription m_Jumped;
    eng::Subscription m_Walked;
};

}  // namespace qm
