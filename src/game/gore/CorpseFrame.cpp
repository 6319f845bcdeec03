// What a resting corpse does each frame: the death pool, smears where it is dragged, and sinking
// into the floor at the end of its life.

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/system/Time.h"
#include "game/gore/Corpse.h"
#include "game/gore/GoreFX.h"

namespace qm {

namespace {

constexpr float k_PoolScale = 0.8f;          // of a whole corpse's pool
constexpr float k_BisectedPoolScale = 1.0f;  // under the pelvis of a cut trunk
constexpr float k_ChestPoolScale = 0.9f;     // under the separated chest
constexpr float k_ChestPoolApart = 0.2f;     // m between the halves that earns the chest its pool
constexpr float k_SmearWidth = 0.4f;         // m
constexpr float k_SmearUntil = 0.8f;         // share of the lifetime after which no smear is laid

}  // namespace

void Corpse::OnFrame() {
    const double now = eng::Time::Now();
    const float age = static_cast<float>(now - m_Born);
    eng::GameObject* pelvisObject = bones[static_cast<size_t>(Bone::Pelvis)].Get();
    eng::Transform* pelvis = pelvisObject != nullptr ? &pelvisObject->GetTransform() : nullptr;

    if (!m_Pooled && age > k_PoolAfter) {
        m_Pooled = true;
        if (pelvis != nullptr) {
            GoreFX::DeathPool(&Object(), *pelvis, m_Bisected ? k_BisectedPoolScale : k_PoolScale);
            eng::GameObject* chestObject = bones[static_cast<size_t>(Bone::Chest)].Get();
            if (m_Bisected && chestObject != nullptr &&
                eng::Length(chestObject->GetTransform().Position() - pelvis->Position()) > k_ChestPoolApart) {
                GoreFX::DeathPool(&Object(), chestObject->GetTransform(), k_ChestPoolScale);
            }
        }
    }

    if (age > k_SmearAfter && !m_Sinking && !m_Kept && pelvis != nullptr &&
        eng::Time::FrameCount() % k_SmearEveryFrames == 0) {
        const eng::Vec3 at = pelvis->Position();
        if (!m_HasSmear) {
            m_LastSmear = at;
            m_HasSmear = true;
        } else {
            eng::Vec3 moved = at - m_LastSmear;
            moved.y = 0.0f;
            if (eng::LengthSquared(moved) > k_SmearStep * k_SmearStep) {
                m_LastSmear = at;
                if (age < k_SmearUntil * m_Lifetime) GoreFX::Smear(at, eng::Normalized(moved), k_SmearWidth);
            }
        }
    }

    if (!m_Sinking && age > m_Lifetime) {
        m_Sinking = true;
        m_SinkStart = now;
        for (const eng::Ref<eng::Rigidbody>& ref : m_Bodies) {
            if (eng::Rigidbody* body = ref.Get()) {
                body->SetKinematic(true);
                // An interpolated body would be shown where it last lay, not where the sinking
                // corpse carries it.
                body->SetInterpolate(false);
            }
        }
        for (const eng::Ref<eng::Collider>& ref : m_Colliders) {
            if (eng::Collider* collider = ref.Get()) collider->SetEnabled(false);
        }
    }
    if (m_Sinking) {
        eng::Transform& t = GetTransform();
        t.SetPosition(t.Position() - eng::k_Up * (k_SinkSpeed * eng::Time::Delta()));
        if (now - m_SinkStart >= k_SinkFor) eng::Scene::Destroy(Object());
    }
}

}  // namespace qm
