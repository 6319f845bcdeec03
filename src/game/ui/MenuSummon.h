#pragma once
// Brings a board in front of the player on the controller's menu button and sends it home on the
// next press. Lobby boards answer only in the lobby and room boards only in a room; a board whose
// place changes between the two, or that the player walks away from, goes home by itself.

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"

namespace qm {

class LocalPlayerRig;

class MenuSummon final : public eng::Component {
public:
    static constexpr float k_LevelLookSq = 1e-4f;   // squared horizontal look below which the head's up is used
    static constexpr float k_MinDirection = 1e-5f;  // length below which there is no direction at all

    float distance = 0.55f;        // m in front of the head
    float belowEyes = 0.35f;       // m below the eyes
    float dismissDistance = 2.5f;  // m from the head past which the board goes home
    bool lobbyBoard = true;        // a board of the lobby, else one used in a room

    // The board belongs where the player is now.
    bool Relevant() const;
    void Toggle();
    void Summon();
    void Dismiss();
    bool Summoned() const { return m_Summoned; }

protected:
    void OnStart() override;
    void OnFrame() override;

private:
    eng::Vec3 m_HomePos{0.0f};
    eng::Quat m_HomeRot = eng::Quat::Identity();
    eng::Ref<LocalPlayerRig> m_Rig;
    eng::Subscription m_MenuPressed;
    bool m_Summoned = false;
};

}  // namespace qm
