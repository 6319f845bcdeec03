#include "content/FirstScene.h"

#include "content/NetworkObjects.h"
#include "content/items/ContentTemplates.h"
#include "content/world/Arena.h"
#include "content/world/Lobby.h"
#include "content/world/Sky.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "game/session/DedicatedServer.h"

namespace qm {

namespace {
constexpr float k_EyeHeight = 1.7f;    // m above the start for the camera before a headset reads
constexpr float k_CameraNear = 0.05f;  // m
constexpr float k_CameraFar = 300.0f;  // m; holds the sky dome from anywhere in the rooms
}  // namespace

void BuildFirstScene() {
    RegisterContentTemplates();
    eng::GameObject& lobby = BuildLobby();
    BuildArena();
    BuildNetworkObjects();
    // A dedicated server builds no view of its own: no sky, sun or camera.
    if (DedicatedServer::Active()) return;
    BuildDaylight();
    BuildSky();
    eng::GameObject& camera = eng::GameObject::Create("MainCamera");
    const eng::Transform* start = lobby.GetTransform().FindChild("Start");
    const eng::Vec3 feet = start ? start->Position() : lobby.GetTransform().Position();
    camera.GetTransform().SetPosition(feet + eng::Vec3(0.0f, k_EyeHeight, 0.0f));
    if (start) camera.GetTransform().SetRotation(start->Rotation());
    auto& view = camera.AddComponent<eng::Camera>();
    view.SetClipPlanes(k_CameraNear, k_CameraFar);
}

}  // namespace qm
