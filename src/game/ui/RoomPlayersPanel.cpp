/*
 * Lists the other players in the room, bots included, with their health, a talking light and
 * buttons to mute or report them. Refresh rebuilds the sorted list at intervals and stores only
 * net ids in m_List, in row order. A press goes from row index to id to living player through
 * PlayerAt, so a player who left since the last redraw is simply not found. Mute and Report set
 * m_Next to zero, which makes the next OnFrame redraw without waiting.
 */
#include "game/ui/RoomPlayersPanel.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/system/Time.h"
#include "game/player/NetworkPlayer.h"
#include "game/ui/TouchButton.h"
#include "game/ui/UiColors.h"
#include "game/ui/UiPanel.h"
#include "game/ui/WorldText.h"
#include "game/voice/PlayerVoice.h"
#include "game/voice/VoiceSettings.h"

namespace qm {
namespace {

// Gives null when the player has gone; callers must check.
NetworkPlayer* PlayerById(uint64_t id) {
    for (NetworkPlayer* player : NetworkPlayer::All()) {
        if (player && player->NetId() == id) return player;
    }
    return nullptr;
}

void Show(eng::GameObject* object, bool on) {
    if (object && object->ActiveSelf() != on) object->SetActive(on);
}

}  // namespace

void RoomPlayersPanel::OnCreate() {
    for (size_t i = 0; i < rows.size(); ++i) {
        if (TouchButton* b = rows[i].mute.Get()) m_Wiring.push_back(b->Pressed.Subscribe([this, i] { Mute(i); }));
        if (TouchButton* b = rows[i].report.Get()) m_Wiring.push_back(b->Pressed.Subscribe([this, i] { Report(i); }));
    }
}

void RoomPlayersPanel::OnFrame() {
    const double now = eng::Time::UnscaledNow();
    if (now < m_Next) return;
    m_Next = now + k_RefreshInterval;
    Refresh();
}

// Reads the list as of the last Refresh, so a press acts on the player the row was showing.
NetworkPlayer* RoomPlayersPanel::PlayerAt(size_t row) const {
    return row < m_List.size() ? PlayerById(m_List[row]) : nullptr;
}

void RoomPlayersPanel::Mute(size_t row) {
    const NetworkPlayer* player = PlayerAt(row);
    if (!player) return;
    const std::string name = player->Name();
    // The mute is kept under the player's name, not the net id, and each press flips it.
    VoiceSettings::SetMuted(name, !VoiceSettings::IsMuted(name));
    m_Next = 0.0;
}

void RoomPlayersPanel::Report(size_t row) {
    const NetworkPlayer* player = PlayerAt(row);
    if (!player) return;
    const uint64_t id = player->NetId();
    if (Reported(id)) return;
    const double now = eng::Time::UnscaledNow();
    // The first press only asks. If it comes at 100 s, a second press on the same player before
    // 100 + k_ConfirmFor sends the report; a later one, or one on another player, starts a new
    // question.
    if (m_Asking != id || now >= m_AskingUntil) {
        m_Asking = id;
        m_AskingUntil = now + k_ConfirmFor;
    } else {
        m_Asking = 0;
        // Remembering the id disables the button at the next redraw, and the check above ends
        // further presses early.
        m_Reported.insert(id);
        if (NetworkPlayer* local = NetworkPlayer::Local()) local->ReportPlayerRpc(id);
    }
    m_Next = 0.0;
}

void RoomPlayersPanel::Refresh() {
    std::vector<NetworkPlayer*> players;
    for (NetworkPlayer* player : NetworkPlayer::All()) {
        if (player && player->IsSpawned() && !player->IsLocalHuman()) players.push_back(player);
    }
    // Sorting by name keeps rows from jumping about when the order of All() changes. Players with
    // equal names may stand in either order.
    std::sort(players.begin(), players.end(),
              [](const NetworkPlayer* a, const NetworkPlayer* b) { return a->Name() < b->Name(); });
    m_List.clear();
    // Filled after the sort, so that m_List[i] is the player drawn in row i. Filling it earlier
    // would point the buttons at the wrong players.
    for (const NetworkPlayer* player : players) m_List.push_back(player->NetId());
    // With no local player the remembered reports are dropped, so they do not carry over to the
    // next time there is one.
    if (!NetworkPlayer::Local()) m_Reported.clear();
    const double now = eng::Time::UnscaledNow();
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        const NetworkPlayer* player = i < players.size() ? players[i] : nullptr;
        Show(row.root.Get(), player != nullptr);
        if (!player) {
            // A row whose player has gone keeps nothing of them.
            if (WorldText* line = row.name.Get()) line->SetText("", UiColors::Ink);
            // The button is tested before its object is taken, as a row may lack one.
            Show(row.mute.Get() ? &row.mute.Get()->Object() : nullptr, false);
            Show(row.report.Get() ? &row.report.Get()->Object() : nullptr, false);
            continue;
        }
        const bool bot = player->IsBot.Value();
        // Health is rounded to a whole number, so 87.4 reads "87 hp".
        const std::string health =
            player->IsDead() ? std::string("dead") : fmt::format("{:.0f} hp", player->Health.Value().health);
        if (WorldText* line = row.name.Get()) {
            // Only the name goes through WorldText::Literal; the size and color tags around the
            // health have to stay markup.
            line->SetText(
                WorldText::Literal(player->Name()) + "   <size=85%><color=#5C4F42>" + health + "</color></size>",
                bot ? UiColors::InkSoft : UiColors::Ink);
        }
        if (UiPanel* light = row.talking.Get()) {
            const PlayerVoice* voice = player->GetComponent<PlayerVoice>();
            if (voice && voice->Talking()) {
                light->SetColors(UiColors::Good, UiColors::Good, UiColors::Good);
            } else {
                // A silent player's light is dimmed, not hidden: two colors go fully transparent
                // and the third turns faint.
                const eng::Color clear = UiColors::WithAlpha(UiColors::Good, 0.0f);
                light->SetColors(clear, clear, UiColors::InkFaint);
            }
        }
        if (TouchButton* b = row.mute.Get()) {
            Show(&b->Object(), !bot);
            const bool muted = VoiceSettings::IsMuted(player->Name());
            b->SetSelected(muted);
            b->SetLabel(muted ? "Muted" : "Mute");
        }
        if (TouchButton* b = row.report.Get()) {
            Show(&b->Object(), !bot);
            const uint64_t id = player->NetId();
            const bool reported = Reported(id);
            // The question lapses by itself: once m_AskingUntil has passed, the next redraw puts
            // "Report" back.
            const bool asking = m_Asking == id && now < m_AskingUntil;
            b->SetInteractable(!reported);
            b->SetSelected(asking);
            b->SetLabel(reported ? "Reported" : asking ? "Sure?" : "Report");
        }
    }
    if (WorldText* line = empty.Get())
        line->SetText(players.empty() ? "Nobody else is here yet." : "", UiColors::InkSoft);
}

}  // namespace qm
