/*
 * Keeps the local player within the lobby and puts them back on its start point. Each frame,
 * except on a dedicated server, it switches the boards by the account's state and then checks the
 * head against the walls. A head outside for too long, or a realigned tracking space, leads to
 * Realign, which teleports the rig. The timers run on unscaled time and are cleared when the
 * player is not in the lobby.
 */
#include "game/player/LobbyRoom.h"

#include <cmath>

#include <fmt/format.h>

#include "engine/math/Rotation.h"
#include "engine/render/Camera.h"
#include "engine/replication/NetSession.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Log.h"
#include "engine/system/Time.h"
#include "game/accounts/AccountService.h"
#include "game/player/DeathBlackout.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/NetworkPlayer.h"
#include "game/session/DedicatedServer.h"

namespace qm {

bool LobbyRoom::InLobby() {
    // A session that runs before the room has spawned this client's own player still leaves the
    // player standing in the lobby.
    const eng::NetSession* session = eng::NetSession::Current();
    return !session || !session->IsListening() || NetworkPlayer::Local() == nullptr;
}

void LobbyRoom::OnCreate() { s_Instance = this; }

void LobbyRoom::OnDestroy() {
    // Another room may have registered itself since, and its entry must stay.
    if (s_Instance.Get() == this) s_Instance = nullptr;
    // The handler captures this room, so it must not stay subscribed once the room is gone.
    m_Realigned.Unsubscribe();
}

void LobbyRoom::OnStart() {
    if (DedicatedServer::Active()) return;
    LocalPlayerRig* rig = LocalPlayerRig::Instance();
    m_Rig = rig;
    if (rig) m_Realigned = rig->TrackingRealigned.Subscribe([this] { OnTrackingRealigned(); });
    ReturnPlayer();
}

// Tested in the room's own space, so the room may be turned. The x and z extents are half sizes,
// while y is a full height from the floor.
bool LobbyRoom::Contains(eng::Vec3 worldPoint) const {
    const eng::Vec3 p = GetTransform().InverseTransformPoint(worldPoint);
    return std::abs(p.x) <= extents.x && std::abs(p.z) <= extents.z && p.y > -k_FloorSlack &&
           p.y < extents.y + k_HeadroomAbove;
}

// Leaves both outputs untouched when there is no start point. Only the heading is taken from it,
// not a tilt.
bool LobbyRoom::StartPose(eng::Vec3& feet, float& yaw) const {
    const eng::GameObject* point = start.Get();
    if (!point) return false;
    feet = point->GetTransform().Position();
    yaw = eng::ToEuler(point->GetTransform().Rotation()).y;
    return true;
}

// Without a rig or start point nothing changes, so the controls and the blackout stay as they were
// too.
void LobbyRoom::ReturnPlayer() {
    LocalPlayerRig* rig = LocalPlayerRig::Instance();
    eng::Vec3 feet{0.0f};
    float yaw = 0.0f;
    if (!rig || !StartPose(feet, yaw)) return;
    rig->SetControlsEnabled(true);
    if (DeathBlackout* blackout = rig->blackout.Get()) blackout->Hide();
    rig->TeleportTo(feet, yaw);
}

// The times are noted before the start point is looked up, so an attempt that cannot teleport also
// waits out the interval.
void LobbyRoom::Realign(std::string_view reason) {
    m_OutsideFor = 0;
    m_LastRealign = eng::Time::UnscaledNow();
    LocalPlayerRig* rig = LocalPlayerRig::Instance();
    eng::Vec3 feet{0.0f};
    float yaw = 0.0f;
    if (!rig || !StartPose(feet, yaw)) return;
    rig->TeleportTo(feet, yaw);
    eng::LogInfo("[Quillmarch] lobby: back on the start ({})", reason);
}

void LobbyRoom::OnTrackingRealigned() {
    // The teleport is only scheduled here; another realignment during the delay pushes it back.
    if (InLobby()) m_RealignAt = eng::Time::UnscaledNow() + k_RealignDelay;
}

void LobbyRoom::OnFrame() {
    if (DedicatedServer::Active()) return;
    ShowBoards();
    KeepInside();
}

void LobbyRoom::ShowBoards() {
    const AccountService* account = AccountService::Instance();
    // Without an account service the lobby counts as ready, so the onboarding board does not block
    // it.
    const bool ready = !account || account->Current() == AccountService::State::Ready;
    if (eng::GameObject* board = onboarding.Get(); board && board->ActiveSelf() == ready) board->SetActive(!ready);
    if (eng::GameObject* boards = lobbyBoards.Get(); boards && boards->ActiveSelf() != ready) boards->SetActive(ready);
}

void LobbyRoom::KeepInside() {
    const LocalPlayerRig* rig = LocalPlayerRig::Instance();
    const eng::Camera* head = rig ? rig->headCamera.Get() : nullptr;
    if (!rig || !rig->IsValid() || !head || !InLobby()) {
        // Drops a scheduled teleport, so it cannot fire later when the player is back in the
        // lobby.
        m_RealignAt = -1;
        m_OutsideFor = 0;
        return;
    }
    const double now = eng::Time::UnscaledNow();
    if (m_RealignAt > 0 && now >= m_RealignAt) {
        m_RealignAt = -1;
        Realign(k_TrackingReason);
        return;
    }
    const eng::Vec3 p = GetTransform().InverseTransformPoint(head->GetTransform().Position());
    // There is no upper limit, so a head above the room is not outside. A NaN position fails the
    // comparisons and does count as outside.
    if (std::abs(p.x) < wallHalfSize && std::abs(p.z) < wallHalfSize && p.y > -k_FloorSlack) {
        m_OutsideFor = 0;
        return;
    }
    // Only an unbroken stay outside adds up, since one frame inside sets it to 0.
    m_OutsideFor += eng::Time::UnscaledDelta();
    if (m_OutsideFor > k_OutsideGrace && now - m_LastRealign > k_RealignInterval) {
        Realign(fmt::format("head left the room ({:.1f}, {:.1f}, {:.1f})", p.x, p.y, p.z));
    }
}

}  // namespace qm
