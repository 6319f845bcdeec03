/*
 * Lets a weapon drop when the hand lets go and puts it back where it stood at creation. The grab
 * handlers only set fields; OnLateFrame turns a release into a free fall, starts the idle clock
 * and decides when ReturnHome runs. Returning makes the body kinematic again, so it no longer
 * falls.
 */
#include "game/ui/DisplayWeapon.h"

#include "engine/interaction/GrabInteractable.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"

namespace qm {

void DisplayWeapon::OnCreate() {
    m_Body = GetComponent<eng::Rigidbody>();
    m_HomePos = GetTransform().Position();
    m_HomeRot = GetTransform().Rotation();
    if (!grab) grab = GetComponent<eng::GrabInteractable>();
    if (eng::GrabInteractable* handle = grab.Get()) {
        m_Grabbed = handle->selectEntered.Subscribe([this](eng::GrabInteractor&) { m_IdleSince = -1.0; });
        m_LetGo = handle->selectExited.Subscribe([this](eng::GrabInteractor&) { m_Released = true; });
    }
}

void DisplayWeapon::OnLateFrame() {
    const double now = eng::Time::Now();
    eng::Rigidbody* body = m_Body.Get();
    if (m_Released) {
        // Handled once: a release left standing would restart the idle clock every frame, and the
        // weapon would never come back.
        m_Released = false;
        if (body) {
            body->SetKinematic(false);
            body->SetUseGravity(true);
        }
        m_IdleSince = now;
    }
    const eng::GrabInteractable* handle = grab.Get();
    const bool held = handle && handle->IsSelected();
    const bool fallen = GetTransform().Position().y < m_HomePos.y - k_FallLimit;
    // Released at 100 s with the default 20, it goes home in the first late frame past 120 s. A
    // hand holding it blocks this even if the clock is running.
    const bool idleLong = m_IdleSince >= 0.0 && now - m_IdleSince > returnAfter && !held;
    if (fallen || idleLong) ReturnHome();
}

void DisplayWeapon::ReturnHome() {
    m_IdleSince = -1.0;
    if (eng::Rigidbody* body = m_Body.Get()) {
        // Speeds are cleared while the body is still dynamic, before it turns kinematic.
        if (!body->IsKinematic()) {
            body->SetVelocity(eng::Vec3(0.0f));
            body->SetAngularVelocity(eng::Vec3(0.0f));
        }
        body->SetKinematic(true);
        body->SetPose(m_HomePos, m_HomeRot);
    }
    GetTransform().SetPositionAndRotation(m_HomePos, m_HomeRot);
}

}  // namespace qm
