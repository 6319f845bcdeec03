#pragma once
// The replicated player as a template: the network object with the player on its root, the body's
// sixteen bones as plain objects that the display moves in the world, the body blocker that other
// bodies and thrown props strike, a health bar over the head and one on the left wrist, the
// name label above the head, and the voice. The visible body is not part of it yet: until it is, the bars and the
// label are what others see of a player.

namespace qm {

inline constexpr const char* k_PlayerTemplate = "NetworkPlayer";

// Registers the template under k_PlayerTemplate (a second call leaves it as it is).
void RegisterPlayerTemplate();

}  // namespace qm
