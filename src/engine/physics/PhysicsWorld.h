#pragma once
// The physics world: an engine system that steps after the components' physics-step callbacks of
// each fixed step. A step is: the scene's writes reach the bodies, the gathered pushes and joint
// drives are applied, then Bullet integrates and solves (with our own predictive contacts for
// speculative bodies), joints break or are projected, transforms are written, and the contact and
// trigger events go out (their handlers may move, spawn and destroy).

#include <cstdint>
#include <memory>

#include "engine/scene/EngineSystem.h"

namespace eng {

class Collider;
class Rigidbody;
class Joint;
struct WorldState;

class PhysicsWorld final : public EngineSystem {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The application's world, or none.
    static PhysicsWorld* Current();
    // The application's world, added to the application when missing.
    static PhysicsWorld& Require();

    void OnLateFrame() override;
    void OnPhysicsStep() override;

    // One step of `dt` seconds (the frame loop uses the fixed step).
    void Step(float dt);
    // Brings bodies and static colliders up to their transforms, as before a step or query.
    void SyncTransforms();
    int64_t StepCount() const;

    // The component side.
    void Add(Rigidbody& body);
    void Remove(Rigidbody& body);
    void Add(Collider& collider);
    void Remove(Collider& collider);
    void Add(Joint& joint);
    void Remove(Joint& joint);
    void SetIgnored(const Collider& a, const Collider& b, bool ignore);
    bool IsIgnored(uint64_t a, uint64_t b) const;
    // The body changed kind, shape or mass: its pairs are cleaned and its joints form again.
    void BodyChanged(Rigidbody& body);

    WorldState& State() { return *m_State; }

private:
    std::unique_ptr<WorldState> m_State;
};

}  // namespace eng
