#pragma once
// The lobby's training dummy: a full body on its stand that players can strike and knock down.

namespace eng {
class GameObject;
}  // namespace eng

namespace qm {

// An object "LobbyDummy" on the lobby's dummy marker (on the lobby itself without one), with its
// sixteen bones, the body and the dummy that turns it into a standing ragdoll.
eng::GameObject& BuildLobbyDummy(eng::GameObject& lobby);

}  // namespace qm
