/*
 * Moves a board between its home, recorded in OnStart, and a spot in front of the player's head. A
 * menu press reaches Toggle, which summons or dismisses; OnFrame sends a summoned board home when
 * it no longer belongs or the head is too far off. m_Summoned tells which of the two places it is
 * in.
 */
#include "game/ui/MenuSummon.h"

#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/player/LobbyRoom.h"
#include "game/player/LocalPlayerRig.h"

namespace qm {

bool MenuSummon::Relevant() const { return LobbyRoom::InLobby() == lobbyBoard; }

void MenuSummon::OnStart() {
    // Dismiss relies on this having run: until then, home is the origin.
    m_HomePos = GetTransform().Position();
    m_HomeRot = GetTransform().Rotation();
}

void MenuSummon::OnFrame() {
    // The rig may not exist yet when the board starts, so this looks again each frame until it is
    // found.
    if (!m_Rig) {
        if (LocalPlayerRig* rig = LocalPlayerRig::Instance()) {
            m_Rig = rig;
            // The subscription ends with this board.
            m_MenuPressed = rig->MenuPressed.Subscribe([this] { Toggle(); });
        }
    }
    if (!m_Summoned) return;
    if (!Relevant()) {
        Dismiss();
        return;
    }
    const LocalPlayerRig* rig = m_Rig.Get();
    const eng::Camera* head = rig ? rig->headCamera.Get() : nullptr;
    if (head && eng::Distance(head->GetTransform().Position(), GetTransform().Position()) > dismissDistance) Dismiss();
}

void MenuSummon::Toggle() {
    // Several boards may hear the same press; one that is hidden or belongs to the other place
    // ignores it.
    if (!Relevant() || !Object().ActiveInHierarchy()) return;
    if (m_Summoned) {
        Dismiss();
    } else {
        Summon();
    }
}

void MenuSummon::Summon() {
    const LocalPlayerRig* rig = m_Rig.Get() ? m_Rig.Get() : LocalPlayerRig::Instance();
    const eng::Camera* head = rig ? rig->headCamera.Get() : nullptr;
    if (!head) return;
    const eng::Transform& eyes = head->GetTransform();
    eng::Vec3 facing = eng::ProjectOnPlane(eyes.Forward(), eng::k_Up);
    // Looking straight up or down: the top of the head points the way the player faces.
    if (eng::LengthSquared(facing) < k_LevelLookSq) facing = eng::ProjectOnPlane(eyes.Up(), eng::k_Up);
    const float length = eng::Length(facing);
    facing = length > k_MinDirection ? facing / length : eng::Vec3(0.0f);
    // With the defaults the board lands about 0.65 m from the eyes. dismissDistance must stay
    // above that, or OnFrame sends it home again. Without a direction it hangs straight below the
    // eyes.
    const eng::Vec3 at = eyes.Position() + facing * distance - eng::k_Up * belowEyes;
    // Forward along the look, so the widgets' faces (local -z) turn to the player.
    const eng::Quat rotation =
        length > k_MinDirection ? eng::LookRotation(facing, eng::k_Up) : GetTransform().Rotation();
    GetTransform().SetPositionAndRotation(at, rotation);
    m_Summoned = true;
}

void MenuSummon::Dismiss() {
    GetTransform().SetPositionAndRotation(m_HomePos, m_HomeRot);
    m_Summoned = false;
}

}  // namespace qm
