#include <cmath>
#include <numbers>

#include "engine/math/Scalar.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/ui/BootSplash.h"

namespace qm {
namespace {

constexpr float k_RecenterStart = 30.0f;  // degrees off the head before the logo turns after it
constexpr float k_RecenterEnd = 3.0f;     // degrees: close enough, the logo stops turning
constexpr float k_TurnRate = 4.0f;        // per s, the turn's exponential catch-up
constexpr float k_MoveRate = 3.0f;        // per s, the position's catch-up
constexpr float k_LevelLookSq = 0.0001f;  // squared horizontal look below which the yaw is kept
constexpr float k_Drop = 0.05f;           // m the logo sits below the eyes

}  // namespace

void BootSplash::PlaceLogo(float, float dt, bool snap) {
    const eng::Camera* camera = headCamera.Get();
    eng::GameObject* logoObject = logo.Get();
    if (!camera || !logoObject) return;
    eng::Transform* root = &logoObject->GetTransform();
    const eng::Transform& eye = camera->GetTransform();
    eng::Vec3 head = eye.Position();
    eng::Vec3 look = eye.Forward();
    if (const eng::Transform* parent = root->Parent()) {
        head = parent->InverseTransformPoint(head);
        look = parent->InverseTransformDirection(look);
    }
    const float headYaw = look.x * look.x + look.z * look.z > k_LevelLookSq
                              ? std::atan2(look.x, look.z) * 180.0f / std::numbers::pi_v<float>
                              : m_Yaw;
    if (snap) {
        m_Yaw = headYaw;
        m_Head = head;
    } else {
        const float d = eng::DeltaAngle(m_Yaw, headYaw);
        if (std::abs(d) > k_RecenterStart) m_Recentering = true;
        if (m_Recentering) {
            m_Yaw += (1.0f - std::exp(-k_TurnRate * dt)) * d;
            if (std::abs(d) < k_RecenterEnd) m_Recentering = false;
        }
        m_Head += (head - m_Head) * eng::Clamp01(1.0f - std::exp(-k_MoveRate * dt));
    }
    const eng::Quat turn = eng::AngleAxis(m_Yaw, eng::k_Up);
    root->SetLocalRotation(turn);
    root->SetLocalPosition(m_Head + turn * eng::Vec3(0.0f, -k_Drop, distance));
}

}  // namespace qm
