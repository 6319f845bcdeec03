#pragma once
// A joint between the body on its object and a connected body (or the world when there is none).
// The joint frame sits at `anchor` on this body, its x along `axis` and y along `secondaryAxis`.
// Each of the six motions is locked, limited or free: linear motions to +-linearLimit, twist (about
// x) between the low and high twist, swing about y and z to +-swing1 and +-swing2 (degrees, swing
// within 0..89). Drives pull toward a target with a spring (N/m, N·m/rad), a damper (N·s/m,
// N·m·s/rad) and a force cap; they are worked out implicitly, so stiff springs on light pieces stay
// stable. Projection puts this body back when the joint opens farther than projectionDistance (m)
// or, with every angle locked, turns farther than projectionAngle (degrees). A joint whose force
// passes breakForce (N) breaks: it raises `broken` and is destroyed.

#include <limits>
#include <memory>

#include "engine/math/Rotation.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"

namespace eng {

class Rigidbody;
class PhysicsWorld;
struct JointState;

enum class JointMotion : uint8_t { Locked, Limited, Free };

struct JointDrive {
    float spring = 0;
    float damper = 0;
    float maxForce = std::numeric_limits<float>::infinity();
};

class Joint final : public Component {
public:
    Joint();
    ~Joint() override;

    Ref<Rigidbody> connectedBody;
    Vec3 anchor{0.0f};                         // in this object's space
    Vec3 connectedAnchor{0.0f};                // in the connected object's space, or the world's without one
    bool autoConfigureConnectedAnchor = true;  // connectedAnchor is taken from the poses as the joint forms
    Vec3 axis{1.0f, 0.0f, 0.0f};
    Vec3 secondaryAxis{0.0f, 1.0f, 0.0f};

    JointMotion xMotion = JointMotion::Free;
    JointMotion yMotion = JointMotion::Free;
    JointMotion zMotion = JointMotion::Free;
    JointMotion angularXMotion = JointMotion::Free;
    JointMotion angularYMotion = JointMotion::Free;
    JointMotion angularZMotion = JointMotion::Free;
    // Sets the three linear axes to one motion and the three turning axes to another.
    void SetMotion(JointMotion linear, JointMotion angular) {
        xMotion = yMotion = zMotion = linear;
        angularXMotion = angularYMotion = angularZMotion = angular;
    }
    float linearLimit = 0;  // m
    float lowTwist = 0;     // degrees
    float highTwist = 0;
    float swing1 = 0;
    float swing2 = 0;

    JointDrive xDrive, yDrive, zDrive;
    Vec3 targetPosition{0.0f};  // of this anchor in the connected joint frame
    Vec3 targetVelocity{0.0f};
    JointDrive angularDrive;
    Quat targetRotation = Quat::Identity();  // of this joint frame in the connected one
    Vec3 targetAngularVelocity{0.0f};

    bool projection = false;
    float projectionDistance = 0.1f;
    float projectionAngle = 180.0f;
    float breakForce = std::numeric_limits<float>::infinity();
    bool enableCollision = false;  // the two bodies collide with each other

    // Raised once, with the force that broke it (N), before the joint is destroyed.
    Event<Joint&, float> broken;

    // Limits, motions, anchors or the connected body changed: the joint forms again before the
    // next step.
    void Rebuild();
    // The constraint force of the last step (N).
    float LastForce() const;
    bool Formed() const;
    JointState* State() const { return m_State.get(); }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class PhysicsWorld;

    PhysicsWorld* m_World = nullptr;
    std::unique_ptr<JointState> m_State;
};

}  // namespace eng
