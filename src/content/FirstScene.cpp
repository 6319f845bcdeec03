#include "content/FirstScene.h"

#include "content/AvatarBody.h"
#include "content/DebugView.h"
#include "content/LobbyDummy.h"
#include "content/NetworkObjects.h"
#include "content/PlayerTemplate.h"
#include "content/RigTemplate.h"
#include "content/capture/CaptureTablet.h"
#include "content/gore/GoreHub.h"
#include "content/items/ContentTemplates.h"
#include "content/ui/Boards.h"
#include "content/ui/Splash.h"
#include "content/world/Arena.h"
#include "content/world/Lobby.h"
#include "content/world/Sky.h"
#include "engine/math/Rotation.h"
#include "engine/render/Camera.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "game/player/LobbyRoom.h"
#include "game/session/DedicatedServer.h"
#include "game/session/SmokeTest.h"
#include "game/ui/DesktopHud.h"

namespace qm {

namespace {

constexpr eng::Vec3 k_RoomBoardHome{0.0f, 1.45f, 15.1f};  // world: against the arena's north wall

LobbyRoom& FurnishLobby(eng::GameObject& lobby) {
    auto& room = lobby.AddComponent<LobbyRoom>();
    const auto child = [&lobby](const char* name) -> eng::GameObject* {
        eng::Transform* found = lobby.GetTransform().FindChild(name);
        return found ? &found->Object() : nullptr;
    };
    room.start = child("Start");
    room.onboarding = child("Onboarding");
    room.lobbyBoards = child("LobbyBoards");
    return room;
}

// The boards on their hooks: the first-run board and the lobby's board in the lobby, the room's
// board on the north wall of the arena, facing the yard, and the display weapons on their rack.
void HangBoards(eng::GameObject& lobby, const LobbyRoom& room) {
    if (eng::GameObject* at = room.onboarding.Get()) BuildOnboardingBoard(*at);
    if (eng::GameObject* at = room.lobbyBoards.Get()) BuildLobbyBoard(*at);
    if (eng::Transform* rack = lobby.GetTransform().FindChild("DisplayWeapons")) BuildDisplayWeapons(rack->Object());
    eng::GameObject& hook = eng::GameObject::Create("RoomBoards");
    hook.GetTransform().SetPositionAndRotation(k_RoomBoardHome, eng::Euler(0.0f, 180.0f, 0.0f));
    BuildRoomBoard(hook);
}

}  // namespace

void BuildFirstScene() {
    RegisterContentTemplates();
    RegisterPlayerTemplate();
    RegisterRigTemplate();
    RegisterCaptureTablet();
    eng::GameObject& lobby = BuildLobby();
    const LobbyRoom& room = FurnishLobby(lobby);
    BuildArena();
    BuildNetworkObjects();
    // A dedicated server builds no view of its own: no sky, sun or player.
    if (DedicatedServer::Active()) return;
    HangBoards(lobby, room);
    BuildDaylight();
    BuildSky();
    // After the sun: the hub lights its blood by it.
    BuildGoreHub();
    // The player's own body in the lobby, until a room's player shows it.
    BuildLobbyFigure(lobby);
    // The training dummy on its stand, after the figure.
    BuildLobbyDummy(lobby);
    // Off until someone switches it on; a host's server hands it its blade sweeps.
    BuildDebugView();
    // The flat overlay over the window; it switches itself off where nobody looks at a screen.
    eng::GameObject::Create("DesktopHud").AddComponent<DesktopHud>();
    // Batch mode has no eyes to see through, but the self-test's player keeps its rig: the test
    // checks what that player would see and whether its controls are on.
    if (eng::Application::IsBatchMode() && !SmokeTest::Active()) return;
    // The player's own eyes are the main camera; the lobby puts them on its start when the scene starts.
    const eng::GameObject* start = room.start.Get();
    const eng::Transform& at = start ? start->GetTransform() : lobby.GetTransform();
    eng::GameObject* rig = eng::Templates::Instantiate(k_RigTemplate, at.Position(), at.Rotation());
    // The splash looks through the player's eyes; it switches itself off where it is not wanted.
    BuildSplash(rig ? rig->GetComponentInChildren<eng::Camera>() : nullptr);
}

}  // namespace qm
