#pragma once
// The visible body every avatar of the game wears: a mannequin with the body materials and the
// two characters, and the lobby's own figure of the player, posed from the rig until a room's
// player takes over.

namespace eng {
class GameObject;
}  // namespace eng

namespace qm {

class AvatarView;
class Mannequin;

// Puts the mannequin on the avatar's object and hands it to the avatar. The character assets are
// made once per process and shared by every body.
Mannequin& AddAvatarBody(AvatarView& avatar);

// An object "LobbyFigure" under `parent` with its sixteen bones, the body and the lobby's posing.
eng::GameObject& BuildLobbyFigure(eng::GameObject& parent);

}  // namespace qm
