#include "engine/particles/ParticleCollider.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <optional>

#include "engine/math/Scalar.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/ParticleSystem.h"
#include "engine/scene/GameObject.h"

namespace eng {
namespace {

// Paths shorter than this (m) are not swept: the particle has not moved.
constexpr float k_MinTravel = 1e-6f;
// A struck particle is set back this far (m) off the surface, so that its next sweep does not
// start inside what it hit.
constexpr float k_SurfaceGap = 0.0005f;
// The smallest sweep radius (m); a sphere of no size is a ray.
constexpr float k_MinRadius = 1e-4f;
// Room (m) kept around a particle's path when it is held against the boxes of what it could strike,
// beyond its radius, so that no cast that would hit is passed over.
constexpr float k_BoxPad = 0.01f;

bool Meets(const QueryBox& box, Vec3 lo, Vec3 hi) {
    return lo.x <= box.hi.x && hi.x >= box.lo.x && lo.y <= box.hi.y && hi.y >= box.lo.y && lo.z <= box.hi.z &&
           hi.z >= box.lo.z;
}

}  // namespace

ParticleSystem* ParticleCollider::Target() const {
    if (ParticleSystem* chosen = system.Get()) return chosen;
    return GetComponent<ParticleSystem>();
}

void ParticleCollider::OnCreate() { Bind(); }

void ParticleCollider::OnDestroy() {
    if (ParticleSystem* bound = m_Bound.Get()) bound->SetStepHook({});
    m_Bound.Reset();
    m_Struck.clear();
}

void ParticleCollider::Bind() {
    ParticleSystem* target = Target();
    if (ParticleSystem* old = m_Bound.Get(); old && old != target) old->SetStepHook({});
    m_Bound = target;
    if (!target) return;
    // The hook holds a reference, not this pointer: a collider destroyed first leaves a hook that
    // does nothing rather than one that reads freed memory.
    const Ref<ParticleCollider> self(this);
    target->SetStepHook([self](std::span<Particle> particles, std::span<const Vec3> before, float) {
        if (ParticleCollider* collider = self.Get(); collider && collider->IsActiveAndEnabled())
            collider->Sweep(particles, before);
    });
}

void ParticleCollider::Sweep(std::span<Particle> particles, std::span<const Vec3> before) {
    m_Struck.clear();
    const ParticleSystem* target = m_Bound.Get();
    const ParticleCollisionSettings& s = settings;
    const float dampen = Clamp01(s.dampen);
    const float bounce = std::max(s.bounce, 0.0f);
    const float loss = std::max(s.lifetimeLoss, 0.0f);
    const auto mask = static_cast<int>(s.layerMask);
    const size_t n = std::min(particles.size(), before.size());
    // Nothing in the scene moves while the particles are swept; listeners hear of the hits after.
    const Physics::QueryBatch batch;
    // Most particles in flight are far from anything they could strike. One look at the boxes of
    // what lies around all of them spares those particles their casts.
    Vec3 lo(std::numeric_limits<float>::max());
    Vec3 hi(-std::numeric_limits<float>::max());
    m_Reach.resize(n);
    for (size_t i = 0; i < n; ++i) {
        const Particle& p = particles[i];
        const float size = target ? target->SizeOf(p) : p.startSize;
        const float radius = std::max(0.5f * size * std::max(s.radiusScale, 0.0f), k_MinRadius);
        m_Reach[i] = radius;
        const float pad = (s.quality == ParticleCollisionQuality::High ? radius : 0.0f) + k_BoxPad;
        lo = glm::min(lo, glm::min(before[i], p.position) - Vec3(pad));
        hi = glm::max(hi, glm::max(before[i], p.position) + Vec3(pad));
    }
    if (n > 0) Physics::BoxesWithin(lo, hi, m_Boxes, mask, QueryTriggers::Ignore);
    for (size_t i = 0; i < n; ++i) {
        Particle& p = particles[i];
        const Vec3 from = before[i];
        const Vec3 path = p.position - from;
        const float travel = Length(path);
        if (!(travel > k_MinTravel)) continue;
        const Vec3 dir = path / travel;
        const float radius = m_Reach[i];
        const float pad = (s.quality == ParticleCollisionQuality::High ? radius : 0.0f) + k_BoxPad;
        const Vec3 pathLo = glm::min(from, p.position) - Vec3(pad);
        const Vec3 pathHi = glm::max(from, p.position) + Vec3(pad);
        if (std::none_of(m_Boxes.begin(), m_Boxes.end(),
                         [&](const QueryBox& box) { return Meets(box, pathLo, pathHi); }))
            continue;
        std::optional<RaycastHit> hit;
        if (s.quality == ParticleCollisionQuality::High)
            hit = Physics::SphereCast(from, radius, dir, travel, mask, QueryTriggers::Ignore);
        else
            hit = Physics::Raycast(from, dir, travel, mask, QueryTriggers::Ignore);
        if (!hit || !hit->collider) continue;

        const Vec3 impactVelocity = p.velocity;
        const Vec3 normal = hit->normal;
        const Vec3 normalPart = normal * Dot(p.velocity, normal);
        const Vec3 tangentPart = p.velocity - normalPart;
        p.velocity = (tangentPart - normalPart * bounce) * (1.0f - dampen);
        // Where the particle's centre was when it touched, just off the surface.
        p.position = from + dir * hit->distance + normal * k_SurfaceGap;
        p.age += loss * p.lifetime;

        if (!s.sendEvents) continue;
        GameObject& struckObject = hit->collider->Object();
        ParticleCollisionEvent event;
        event.intersection = hit->point;
        event.normal = normal;
        event.velocity = impactVelocity;
        event.collider = hit->collider;
        const Ref<GameObject> key(struckObject);
        auto found =
            std::find_if(m_Struck.begin(), m_Struck.end(), [&key](const StruckObject& o) { return o.object == key; });
        if (found == m_Struck.end()) {
            m_Struck.push_back({key, {}});
            found = std::prev(m_Struck.end());
        }
        found->events.push_back(event);
    }
    if (!s.sendEvents) return;
    // Listeners may lay decals or destroy what was struck; the list is read by reference so that
    // each listener sees all impacts of this step.
    const size_t objects = m_Struck.size();
    for (size_t i = 0; i < objects && i < m_Struck.size(); ++i) {
        if (GameObject* object = m_Struck[i].object.Get()) struck.Raise(*object);
    }
}

int ParticleCollider::CollisionEvents(const GameObject& object, std::vector<ParticleCollisionEvent>& out) const {
    const Ref<GameObject> key(const_cast<GameObject&>(object));
    for (const StruckObject& o : m_Struck) {
        if (o.object != key) continue;
        out.insert(out.end(), o.events.begin(), o.events.end());
        return static_cast<int>(o.events.size());
    }
    return 0;
}

}  // namespace eng
