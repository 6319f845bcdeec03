#pragma once
// The lobby, where the player stands between rooms. Its scene singleton puts the player on the
// start when the scene starts (and when the client's connection ends), hangs the first-run board
// or the lobby's boards by the state of the account, and brings the player back to the start when
// the head leaves the room or the headset re-centres. Nothing of it runs on a dedicated server.

#include <string_view>

#include "engine/math/Vector.h"
#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"

namespace eng {
class GameObject;
}  // namespace eng

namespace qm {

class LocalPlayerRig;

class LobbyRoom final : public eng::Component {
public:
    static constexpr float k_RealignDelay = 0.15f;    // s after tracking settles before the move
    static constexpr float k_OutsideGrace = 0.3f;     // s the head may spend beyond the walls
    static constexpr float k_RealignInterval = 1.0f;  // s at least between two moves for leaving
    static constexpr float k_FloorSlack = 1.0f;       // m below the floor that still counts as inside
    static constexpr float k_HeadroomAbove = 2.0f;    // m above the walls' height for Contains
    static constexpr std::string_view k_TrackingReason = "headset tracking started or the play space moved";

    // Authored: the start (position = feet, yaw = its turn about up) and the two sets of boards.
    eng::Ref<eng::GameObject> start;
    eng::Ref<eng::GameObject> onboarding;
    eng::Ref<eng::GameObject> lobbyBoards;
    eng::Vec3 extents{5.0f, 3.0f, 5.0f};  // m: half size (x, z) and height (y), for Contains
    float wallHalfSize = 5.05f;           // m from the middle to the walls, for the head check

    static LobbyRoom* Instance() { return s_Instance.Get(); }
    // No network session, none running, or no local player of a room yet.
    static bool InLobby();

    // The world point lies within the room's box (a little below the floor to well above the walls).
    bool Contains(eng::Vec3 worldPoint) const;
    // Controls on, the blackout lifted and the player on the start.
    void ReturnPlayer();
    // The player back on the start, with the reason in the log.
    void Realign(std::string_view reason);
    void OnTrackingRealigned();

protected:
    void OnCreate() override;
    void OnStart() override;
    void OnFrame() override;
    void OnDestroy() override;

private:
    void ShowBoards();
    void KeepInside();
    // The start's feet position and yaw (degrees); false without a start.
    bool StartPose(eng::Vec3& feet, float& yaw) const;

    static inline eng::Ref<LobbyRoom> s_Instance{};

    double m_RealignAt = -1;     // s, unscaled; a pending realignment, none at 0 or less
    double m_OutsideFor = 0;     // s the head has been beyond the walls
    double m_LastRealign = -10;  // s, unscaled
    eng::Ref<LocalPlayerRig> m_Rig;
    eng::Subscription m_Realigned;
};

}  // namespace qm
