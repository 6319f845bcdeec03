#pragma once
// Swept collision for the particles of a particle system on the same object: each step (inside the
// system's own step, so no listener ever reads a stale step), every
// particle's motion since the last step is swept against the physics world's colliders of the
// chosen layers. A struck particle is dampened, bounces and loses life; when events are on, the
// impacts of a step are gathered per struck object and reported once per object, so that the
// listener can ask for that object's impacts. High quality sweeps a sphere of the particle's
// scaled radius; medium casts a ray along the particle's path.
//
// Sources: ParticleCollider.cpp.

#include <cstdint>
#include <span>
#include <vector>

#include "engine/math/Vector.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"

namespace eng {

class Collider;
class GameObject;
class ParticleSystem;
struct Particle;

enum class ParticleCollisionQuality : uint8_t { Medium, High };

struct ParticleCollisionSettings {
    uint32_t layerMask = 1u;    // the layers particles strike (Default alone by default)
    float dampen = 0.0f;        // share of the speed lost on impact, 0..1
    float bounce = 0.0f;        // share of the normal speed kept, reflected
    float lifetimeLoss = 0.0f;  // share of the particle's lifetime lost per impact; 1 kills it
    float radiusScale = 1.0f;   // of the particle's size, for the sweep's radius
    ParticleCollisionQuality quality = ParticleCollisionQuality::High;
    bool sendEvents = false;  // gather impacts and raise `struck` per object
};

// One particle's impact.
struct ParticleCollisionEvent {
    Vec3 intersection{0.0f};  // world point
    Vec3 normal{0.0f};        // of the struck surface
    Vec3 velocity{0.0f};      // the particle's velocity at impact, m/s
    Ref<Collider> collider;
};

class ParticleCollider final : public Component {
public:
    ParticleCollisionSettings settings;
    Ref<ParticleSystem> system;  // the system whose particles collide; the one on this object when empty

    // Raised after a step once per struck object, in the order of first impact.
    Event<GameObject&> struck;

    // The impacts of the last step on that object (empty for any other), appended to `out`;
    // returns how many were appended.
    int CollisionEvents(const GameObject& object, std::vector<ParticleCollisionEvent>& out) const;

    // Hooks the sweep into the system's step (done at creation; again after `system` changed).
    void Bind();
    // The sweep of one step, as the system's hook runs it; tests may call it on their own.
    void Sweep(std::span<Particle> particles, std::span<const Vec3> before);

protected:
    void OnCreate() override;
    void OnDestroy() override;

private:
    ParticleSystem* Target() const;

    struct StruckObject {
        Ref<GameObject> object;
        std::vector<ParticleCollisionEvent> events;
    };
    std::vector<StruckObject> m_Struck;  // of the last step
    std::vector<QueryBox> m_Boxes;       // of what the particles of a step could strike
    std::vector<float> m_Reach;          // each particle's sweep radius in that step (m)
    Ref<ParticleSystem> m_Bound;         // the system whose step runs the sweep
};

}  // namespace eng
