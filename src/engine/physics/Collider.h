#pragma once
// A shape for the physics on an object. A collider on an object with a Rigidbody, or below one,
// moves with that body; any other collider stands still in the world where its transform puts it.
// Shapes follow the transform's scale. A trigger pushes nothing and reports who enters and leaves.

#include <memory>
#include <vector>

#include "engine/physics/PhysicsMaterial.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"

class btCollisionShape;

namespace eng {

class PhysicsWorld;
struct ColliderState;

// What a collider (or a body, for all its colliders) hears of its contacts.
struct ContactEvents {
    Event<const Collision&> began;               // on the step that carries the first impulse or overlap
    Event<const Collision&> stayed;              // each later step while the pair stays in touch
    Event<const Collision&> ended;               // the first step without touch (no points, no impulse)
    Event<Collider&, Collider&> triggerEntered;  // (this side, the other side)
    Event<Collider&, Collider&> triggerExited;
};

class Collider : public Component {
public:
    Collider();
    ~Collider() override;

    bool IsTrigger() const { return m_Trigger; }
    void SetTrigger(bool trigger);
    // In the object's own space, scaled with it.
    Vec3 Center() const { return m_Center; }
    void SetCenter(Vec3 center);
    // The shared surface, or none for the default one.
    const std::shared_ptr<const PhysicsMaterial>& SharedMaterial() const { return m_Material; }
    const PhysicsMaterial& Material() const { return m_Material ? *m_Material : PhysicsMaterial::Default(); }
    void SetMaterial(std::shared_ptr<const PhysicsMaterial> material) { m_Material = std::move(material); }

    // The body this collider moves with, or none.
    Rigidbody* AttachedRigidbody() const { return m_Body; }
    // The point of the collider nearest to `point`: the point itself when it lies inside.
    Vec3 ClosestPoint(Vec3 point) const;

    ContactEvents& Contacts() { return m_Events; }

    // The physics' side. The shape at this world scale, in the collider's own frame.
    virtual std::unique_ptr<btCollisionShape> BuildShape(Vec3 scale) const = 0;
    // m³ at this world scale, to share a body's mass among its colliders.
    virtual float Volume(Vec3 scale) const = 0;
    ColliderState* State() const { return m_State.get(); }

protected:
    void OnEnable() override;
    void OnDisable() override;
    // A setter changed the shape: it is built again before the next step or query.
    void ShapeChanged();

private:
    friend class Physics;
    friend class PhysicsWorld;
    friend class Rigidbody;

    Vec3 m_Center{0.0f};
    bool m_Trigger = false;
    std::shared_ptr<const PhysicsMaterial> m_Material;
    Rigidbody* m_Body = nullptr;             // set by the world
    PhysicsWorld* m_World = nullptr;         // set by the world while registered
    std::unique_ptr<ColliderState> m_State;  // the world object of a static collider or a trigger
    ContactEvents m_Events;
    mutable bool m_Paired = false;  // has been in an ignored pair, which it forgets when it goes
};

}  // namespace eng
