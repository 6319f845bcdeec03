/*
 * Times a gib's life from its first frame, passes its harder knocks on to GoreFX as impacts and
 * shrinks it to nothing before destroying it.
 */
#include "game/gore/GibBody.h"

#include <algorithm>

#include "engine/math/Scalar.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/Time.h"
#include "game/core/Layers.h"
#include "game/gore/GoreFX.h"

namespace qm {

void GibBody::OnStart() {
    m_Born = eng::Time::Now();
    m_Scale = GetTransform().LocalScale();
    if (eng::Collider* collider = GetComponent<eng::Collider>())
        m_Contact = collider->Contacts().began.Subscribe([this](const eng::Collision& c) { OnContact(c); });
}

void GibBody::OnFrame() {
    const float remaining = lifetime - static_cast<float>(eng::Time::Now() - m_Born);
    if (remaining <= 0.0f) {
        eng::Scene::Destroy(Object());
        return;
    }
    if (remaining < k_ShrinkTime) {
        const float t = eng::Clamp01(remaining / k_ShrinkTime);
        // Smoothstep eases the scale at both ends: 0.75 s before the end t is 0.5 and the gib has
        // half its size.
        GetTransform().SetLocalScale(m_Scale * (t * t * (3.0f - 2.0f * t)));
    }
}

void GibBody::OnContact(const eng::Collision& c) {
    const float speed = eng::Length(c.relativeVelocity);
    const double now = eng::Time::Now();
    if (speed < k_MinImpactSpeed || c.points.empty()) return;
    if (m_LastImpact >= 0.0 && now - m_LastImpact < k_ImpactInterval) return;
    m_LastImpact = now;
    const bool onWorld = c.otherCollider && c.otherCollider->Object().Layer() == Layers::Default;
    const eng::ContactPoint& p = c.points.front();
    // Every handled impact counts, on the world or not, so three knocks against other layers use
    // up the floor marks as well.
    GoreFX::GibImpact(p.point, p.normal, c.relativeVelocity, speed, onWorld && m_Impacts < k_MarkingImpacts);
    ++m_Impacts;
}

}  // namespace qm
