#include "content/FirstScene.h"

#include "content/NetworkObjects.h"
#include "content/PlayerTemplate.h"
#include "content/RigTemplate.h"
#include "content/capture/CaptureTablet.h"
#include "content/items/ContentTemplates.h"
#include "content/ui/Splash.h"
#include "content/world/Arena.h"
#include "content/world/Lobby.h"
#include "content/world/Sky.h"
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
    BuildDaylight();
    BuildSky();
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
