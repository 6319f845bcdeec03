/*
 * Shows a shot as a local model flying along its ballistic path until it sticks in something.
 * Spawn enters each model in the shared list s_Live, where Claim finds it by shooter and shot
 * number and removes it. OnFrame moves the model by its age, and OnDestroy clears its entry
 * however it ended.
 */
#include "game/weapons/PredictedProjectile.h"

#include <optional>
#include <string>

#include "engine/physics/Physics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Template.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"
#include "game/combat/Ballistics.h"
#include "game/core/Layers.h"
#include "game/session/DedicatedServer.h"

namespace qm {

PredictedProjectile* PredictedProjectile::Spawn(std::string_view visual, eng::Vec3 origin, eng::Vec3 velocity,
                                                uint64_t shooter, uint16_t shotId) {
    // Callers must accept null: a dedicated server shows nothing, and an unknown or empty visual
    // has no model.
    if (visual.empty() || !eng::Templates::Has(visual) || DedicatedServer::Active()) return nullptr;
    eng::GameObject* model = eng::Templates::Instantiate(visual, origin, eng::LookRotation(velocity, eng::k_Up));
    if (!model) return nullptr;
    model->SetName(k_Name);
    PredictedProjectile& p = model->AddComponent<PredictedProjectile>();
    p.m_Origin = origin;
    p.m_Velocity = velocity;
    p.m_Born = static_cast<float>(eng::Time::Now());
    p.m_Shooter = shooter;
    p.m_Shot = shotId;
    s_Live.emplace_back(&p);
    return &p;
}

void PredictedProjectile::Claim(uint64_t shooter, uint16_t shotId) {
    // Going backwards, an erase shifts only entries already visited.
    for (size_t i = s_Live.size(); i-- > 0;) {
        PredictedProjectile* p = s_Live[i].Get();
        if (!p || p->IsDestroying()) {
            s_Live.erase(s_Live.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        if (p->m_Shooter != shooter || p->m_Shot != shotId) continue;
        s_Live.erase(s_Live.begin() + static_cast<std::ptrdiff_t>(i));
        eng::Scene::Destroy(p->Object());
    }
}

void PredictedProjectile::OnFrame() {
    const float age = static_cast<float>(eng::Time::Now()) - m_Born;
    // Checked before the stuck test, so a model stuck in a wall expires too.
    if (age > k_Lifetime) {
        eng::Scene::Destroy(Object());
        return;
    }
    if (m_Stuck) return;
    eng::Transform& t = GetTransform();
    const eng::Vec3 from = t.Position();
    // Worked out from launch values and total age, so uneven frames add up no error.
    const eng::Vec3 to = Ballistics::Position(m_Origin, m_Velocity, age);
    const eng::Vec3 step = to - from;
    // The minimum also keeps the division by length away from zero.
    if (eng::LengthSquared(step) > k_MinMoveSquared) {
        const float length = eng::Length(step);
        // The ray covers the whole stretch since the last frame, so a fast shot can't skip a thin
        // wall.
        const std::optional<eng::RaycastHit> hit = eng::Physics::Raycast(
            from, step / length, length, Layers::Mask(Layers::Default), eng::QueryTriggers::Ignore);
        if (hit) {
            t.SetPosition(hit->point);
            m_Stuck = true;
            return;
        }
    }
    t.SetPositionAndRotation(to, eng::LookRotation(Ballistics::Velocity(m_Velocity, age), eng::k_Up));
}

void PredictedProjectile::OnDestroy() {
    for (size_t i = s_Live.size(); i-- > 0;) {
        const PredictedProjectile* p = s_Live[i].Get();
        if (!p || p == this) s_Live.erase(s_Live.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace qm
