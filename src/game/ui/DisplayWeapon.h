#pragma once
// A weapon on a stand in the lobby that the player may pick up and swing. Let go, it falls as a
// free body; it goes back to its stand by itself when it has lain idle for a while or fallen far
// below its stand (off the edge of the lobby).

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"

namespace eng {
class GrabInteractable;
class Rigidbody;
}  // namespace eng

namespace qm {

class DisplayWeapon final : public eng::Component {
public:
    static constexpr float k_FallLimit = 6.0f;  // m below the stand past which it comes back at once

    eng::Ref<eng::GrabInteractable> grab;  // found on the same object when not set
    float returnAfter = 20.0f;             // s of game time lying idle before it comes back

    void ReturnHome();
    bool Idle() const { return m_IdleSince >= 0.0; }

protected:
    void OnCreate() override;
    void OnLateFrame() override;

private:
    eng::Ref<eng::Rigidbody> m_Body;
    eng::Vec3 m_HomePos{0.0f};
    eng::Quat m_HomeRot = eng::Quat::Identity();
    bool m_Released = false;
    double m_IdleSince = -1.0;  // s of game time at release; below 0 while not lying idle
    eng::Subscription m_Grabbed, m_LetGo;
};

}  // namespace qm
