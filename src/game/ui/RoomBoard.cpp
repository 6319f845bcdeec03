/*
 * Lists the matchmaker's rooms in a fixed set of rows and passes join and browse requests to
 * GameNetwork. OnCreate wires the buttons, OnEnable starts a look-up at once, and OnFrame repeats
 * it when the last one is old enough. Refresh redraws rows, buttons and status from the current
 * account, network and matchmaker, each of which may be absent. Results are not handed to the
 * board: it reads the matchmaker's list at each redraw and again at each press.
 */
#include "game/ui/RoomBoard.h"

#include <fmt/format.h>

#include "engine/system/Time.h"
#include "game/accounts/AccountService.h"
#include "game/config/BuildChannel.h"
#include "game/player/LobbyRoom.h"
#include "game/session/GameNetwork.h"
#include "game/session/ShardMatchmaker.h"
#include "game/ui/TouchButton.h"
#include "game/ui/UiColors.h"
#include "game/ui/WorldText.h"

namespace qm {
namespace {

using Phase = ShardMatchmaker::Phase;

constexpr std::string_view k_NotListed = "This is the playtest build. Your fighter is not on the playtest list yet.";
constexpr std::string_view k_AccountsDown = "The account server is not answering. Rooms need an account.";

}  // namespace

const std::array<std::string_view, 8> RoomBoard::s_Numbers{"one",  "two", "three", "four",
                                                           "five", "six", "seven", "eight"};

// The playtest test comes first, so that room keeps its own name even if its number is between 1
// and 8. Otherwise 3 gives "Room three", while 9 and 0 give "Room 9" and "Room 0".
std::string RoomBoard::RoomName(int number) {
    if (BuildChannel::Playtest && number == BuildChannel::PlaytestShard) return "Playtest room";
    if (number >= 1 && number <= static_cast<int>(s_Numbers.size())) {
        return fmt::format("Room {}", s_Numbers[static_cast<size_t>(number - 1)]);
    }
    return fmt::format("Room {}", number);
}

bool RoomBoard::MayBrowse(const ShardMatchmaker& matchmaker) {
    // A failed join must not stop the list from being looked up again.
    return matchmaker.Current() == Phase::Idle || matchmaker.Current() == Phase::Failed;
}

void RoomBoard::OnCreate() {
    for (size_t i = 0; i < rows.size(); ++i) {
        TouchButton* button = rows[i].join.Get();
        if (!button) continue;
        // The row index is captured, not the room, because the list may have changed since the
        // wiring. A row with no room in the list joins index + 1, the number its label shows: the
        // second row, i = 1, joins room 2.
        m_Wiring.push_back(button->Pressed.Subscribe([i] {
            GameNetwork* network = GameNetwork::Instance();
            if (!network) return;
            const ShardMatchmaker* matchmaker = ShardMatchmaker::Instance();
            const bool listed = matchmaker && i < matchmaker->Shards().size();
            network->JoinRoom(listed ? matchmaker->Shards()[i].shard : static_cast<int32_t>(i) + 1);
        }));
    }
    if (TouchButton* b = quickJoin.Get()) {
        m_Wiring.push_back(b->Pressed.Subscribe([] {
            // 0 stands in place of a room number; the rows' own fallback numbers start at 1.
            if (GameNetwork* network = GameNetwork::Instance()) network->JoinRoom(0);
        }));
    }
    if (TouchButton* b = refresh.Get()) {
        m_Wiring.push_back(b->Pressed.Subscribe([] {
            if (GameNetwork* network = GameNetwork::Instance()) network->BrowseRooms();
        }));
    }
}

void RoomBoard::OnEnable() {
    if (GameNetwork* network = GameNetwork::Instance()) network->BrowseRooms();
}

void RoomBoard::OnFrame() {
    const ShardMatchmaker* matchmaker = ShardMatchmaker::Instance();
    GameNetwork* network = GameNetwork::Instance();
    // Checked on every frame, ahead of the redraw interval. MayBrowse keeps an automatic look-up
    // from starting while a query or a join is under way.
    if (matchmaker && network && !network->IsRunning() && LobbyRoom::InLobby() && MayBrowse(*matchmaker) &&
        eng::Time::FrameRealNow() - matchmaker->LastBrowseTime() > autoRefresh) {
        network->BrowseRooms();
    }
    const double now = eng::Time::UnscaledNow();
    if (now < m_Next) return;
    m_Next = now + k_RefreshInterval;
    Refresh();
}

void RoomBoard::Refresh() {
    const AccountService* accounts = AccountService::Instance();
    const GameNetwork* network = GameNetwork::Instance();
    const ShardMatchmaker* matchmaker = ShardMatchmaker::Instance();
    // A missing account service does not block joining here, but a missing network or matchmaker
    // does.
    const bool mayJoin = (!accounts || accounts->CanJoinRooms()) && network && !network->IsRunning() && matchmaker &&
                         matchmaker->Current() != Phase::Querying && matchmaker->Current() != Phase::Connecting;
    // Always true outside the playtest build. In it, a missing service or profile counts as not
    // listed.
    const bool listed = !BuildChannel::Playtest || (accounts && accounts->Profile() && accounts->Profile()->beta);
    const bool canJoin = mayJoin && listed;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const ShardMatchmaker::ShardInfo* room =
            matchmaker && i < matchmaker->Shards().size() ? &matchmaker->Shards()[i] : nullptr;
        // The playtest build blanks rows beyond the rooms found; other builds go on and show the
        // row's default room name in faint ink.
        if (!room && BuildChannel::Playtest) {
            for (const eng::Ref<WorldText>* text : {&row.label, &row.players, &row.ping}) {
                if (WorldText* line = text->Get()) line->SetText("", UiColors::InkFaint);
            }
            if (TouchButton* b = row.join.Get()) {
                b->SetInteractable(false);
                b->SetLabel("");
            }
            continue;
        }
        // True only when a room exists, so the code below may use `room` wherever this holds.
        const bool answered = room && room->responded;
        if (WorldText* line = row.label.Get()) {
            // The name follows the shard number, not the row: shard 5 in the third row still reads
            // "Room five".
            line->SetText(RoomName(room ? room->shard : static_cast<int>(i) + 1),
                          answered ? UiColors::Ink : UiColors::InkFaint);
        }
        if (WorldText* line = row.players.Get()) {
            // Three cases: an answering room shows its count, such as "3 of 8", a listed but
            // silent one "no answer", and a row without a room stays empty.
            if (answered) {
                const bool full = room->Full();
                line->SetText(full ? fmt::format("{} of {}, full", room->players, room->max)
                                   : fmt::format("{} of {}", room->players, room->max),
                              full ? UiColors::Rubric : UiColors::Ink);
            } else if (room) {
                line->SetText("no answer", UiColors::InkFaint);
            } else {
                line->SetText("", UiColors::InkFaint);
            }
        }
        if (WorldText* line = row.ping.Get()) {
            line->SetText(answered ? fmt::format("{:.0f} ms", room->pingMs) : std::string(), UiColors::InkSoft);
        }
        if (TouchButton* b = row.join.Get()) {
            b->SetInteractable(answered && canJoin && !room->Full());
            b->SetLabel("Join");
        }
    }
    if (TouchButton* b = quickJoin.Get()) {
        // Quick join does not look at the rows, so it can be pressed even when none of them has
        // answered.
        b->SetInteractable(canJoin);
        b->SetLabel("Quick join");
    }
    if (TouchButton* b = refresh.Get()) {
        b->SetInteractable(matchmaker && MayBrowse(*matchmaker));
        b->SetLabel("Refresh");
    }
    WorldText* line = status.Get();
    // This return skips the rest of the function, so anything that does not need the status label
    // belongs above it.
    if (!line) return;
    const std::string error = network ? network->JoinError() : std::string();
    // From strongest to weakest, the line shows: accounts offline, a ban, a join error, not on the
    // playtest list, the matchmaker's status. This picks among the last three, and the branches
    // below put the first two over them.
    std::string text = !error.empty() ? error : matchmaker ? matchmaker->Status() : std::string();
    if (BuildChannel::Playtest && !listed && error.empty()) text = std::string(k_NotListed);
    const eng::Color tone = error.empty() ? UiColors::InkSoft : UiColors::Rubric;
    if (accounts && accounts->Current() == AccountService::State::Offline) {
        line->SetText(k_AccountsDown, UiColors::Rubric);
    } else if (accounts && accounts->Banned()) {
        line->SetText(accounts->BanNotice(), UiColors::Rubric);
    } else {
        line->SetText(text, tone);
    }
}

}  // namespace qm
