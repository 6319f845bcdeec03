#pragma once
// The room's players board: everyone else in the room by name, with their health, a light while
// they talk, a mute switch and a report button that asks "Sure?" before it sends. A player can be
// reported once per visit to a room.

#include <cstdint>
#include <set>
#include <vector>

#include "engine/scene/Component.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"

namespace eng {
class GameObject;
}

namespace qm {

class NetworkPlayer;
class TouchButton;
class UiPanel;
class WorldText;

class RoomPlayersPanel final : public eng::Component {
public:
    static constexpr float k_RefreshInterval = 0.15f;  // s, unscaled
    static constexpr float k_ConfirmFor = 4.0f;        // s a report waits for its second press

    struct Row {
        eng::Ref<eng::GameObject> root;
        eng::Ref<WorldText> name;
        eng::Ref<UiPanel> talking;
        eng::Ref<TouchButton> mute;
        eng::Ref<TouchButton> report;
    };

    std::vector<Row> rows;
    eng::Ref<WorldText> empty;

    void Refresh();
    // The players listed at the last refresh, by network object id.
    const std::vector<uint64_t>& Listed() const { return m_List; }
    bool Reported(uint64_t id) const { return m_Reported.count(id) > 0; }

protected:
    void OnCreate() override;
    void OnFrame() override;

private:
    // The listed player of a row, when it is still here.
    NetworkPlayer* PlayerAt(size_t row) const;
    void Mute(size_t row);
    void Report(size_t row);

    // Ids rather than the players themselves: a player who leaves between two refreshes leaves a
    // row that finds nobody, never a dangling one.
    std::vector<uint64_t> m_List;
    std::set<uint64_t> m_Reported;
    uint64_t m_Asking = 0;
    double m_AskingUntil = 0.0;  // s, unscaled
    double m_Next = 0.0;         // s, unscaled
    std::vector<eng::Subscription> m_Wiring;
};

}  // namespace qm
