#pragma once
// The lobby's room board: the rooms the matchmaker found, with how full they are and their ping, a
// join button on each, quick join and refresh, and a status line for why joining is not possible.
// While the player is in the lobby it looks the rooms up again by itself every few seconds.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"

namespace qm {

class ShardMatchmaker;
class TouchButton;
class WorldText;

class RoomBoard final : public eng::Component {
public:
    static constexpr float k_RefreshInterval = 0.2f;  // s, unscaled

    static const std::array<std::string_view, 8> s_Numbers;

    struct Row {
        eng::Ref<WorldText> label;
        eng::Ref<WorldText> players;
        eng::Ref<WorldText> ping;
        eng::Ref<TouchButton> join;
    };

    std::vector<Row> rows;
    eng::Ref<TouchButton> quickJoin;
    eng::Ref<TouchButton> refresh;
    eng::Ref<WorldText> status;
    float autoRefresh = 6.0f;  // s of real time between two automatic look-ups

    // "Room one" to "Room eight", then "Room 9" and on; the playtest build's own room by its name.
    static std::string RoomName(int number);
    // The matchmaker may look the rooms up: it is resting, or its last attempt failed.
    static bool MayBrowse(const ShardMatchmaker& matchmaker);
    void Refresh();

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnFrame() override;

private:
    double m_Next = 0.0;  // s, unscaled
    std::vector<eng::Subscription> m_Wiring;
};

}  // namespace qm
