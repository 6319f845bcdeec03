#pragma once
// The lobby: a small walled hall of stone with a plank floor, open to the sky between its roof
// beams, lit by wall braziers, with its solid parts for the physics under "Colliders" and a few
// loose stores (a crate, a barrel, a bucket and two planks) in the south-east corner. It stands
// apart from the arena.
//
// Objects other code finds by name, under the root "LobbyRoom" (whose position the screenshot
// tool's view is measured from):
//   "Start": the player's start, feet on the floor, yaw its rotation about up;
//   "Onboarding" and "LobbyBoards": where the first-run board and the lobby's boards hang;
//   "DisplayWeapons": above the weapon rack, where the shop's display weapons are laid out;
//   "TrainingDummy": where the training dummy stands, facing the start.

#include "engine/math/Vector.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace qm {

struct LobbyLayout {
    static constexpr eng::Vec3 k_Position{0.0f, 0.0f, -40.0f};  // world; well clear of the arena
    static constexpr float k_WallInner = 5.05f;                 // m from the middle to the walls' faces
    static constexpr float k_WallThickness = 0.5f;              // m
    static constexpr float k_WallHeight = 3.4f;                 // m
    static constexpr eng::Vec3 k_Start{0.0f, 0.0f, -0.6f};      // local
    static constexpr float k_StartYaw = 0.0f;                   // degrees; facing the boards
    static constexpr eng::Vec3 k_Dummy{-3.0f, 0.0f, 1.6f};      // local, on the floor
};

eng::GameObject& BuildLobby(eng::Transform* parent = nullptr);

}  // namespace qm
