#pragma once
// The boards as they hang in the scenes. The lobby has two: the first-run board (welcome page,
// setup page with the preview figure, name keyboard) and one tabbed board for profile, shop, rooms
// and settings. A room has one tabbed board for the in-room menu and the other players. Each
// carries a header line and comes in front of the player on the menu button, so every summoned
// board lands on the same spot.

namespace eng {
class GameObject;
}

namespace qm {

struct BoardLayout {
    static constexpr float k_Width = 0.98f;   // m, the board's inner width
    static constexpr float k_Height = 0.68f;  // m, its inner height
};

// Each builds its board under `at`, facing local -z (toward a player standing in front of it).
eng::GameObject& BuildOnboardingBoard(eng::GameObject& at);
eng::GameObject& BuildLobbyBoard(eng::GameObject& at);
eng::GameObject& BuildRoomBoard(eng::GameObject& at);
// The catalog's weapons laid out along `at`'s x axis, each one that may be picked up and returns.
void BuildDisplayWeapons(eng::GameObject& at);

}  // namespace qm
