#include "game/ui/DesktopHud.h"

#include <fmt/format.h>

#include <vector>

#include "engine/gui/GuiWidgets.h"
#include "engine/gui/ImmediateGui.h"
#include "engine/render/Keyboard.h"
#include "engine/replication/NetSession.h"
#include "engine/scene/Application.h"
#include "engine/scene/Scene.h"
#include "game/accounts/AccountService.h"
#include "game/combat/WoundText.h"
#include "game/debugging/CombatDebugView.h"
#include "game/feedback/CombatFeedback.h"
#include "game/gore/GoreFX.h"
#include "game/net/NetClock.h"
#include "game/player/DeathBlackout.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/ServerCombat.h"
#include "game/session/DedicatedServer.h"
#include "game/session/GameNetwork.h"
#include "game/session/ShardMatchmaker.h"
#include "game/ui/BootSplash.h"
#include "game/ui/DesktopHudText.h"
#include "game/ui/OnboardingPanel.h"

namespace qm {

using State = AccountService::State;
using Text = DesktopHudText;

void DesktopHud::OnCreate() {
    // The overlay is for a player at a screen: a dedicated server and batch mode have none.
    if (eng::Application::IsBatchMode() || DedicatedServer::Active()) SetEnabled(false);
}

void DesktopHud::OnStart() {
    if (GameNetwork* network = GameNetwork::Instance()) {
        m_Address = network->ServerAddress();
        m_Password = network->Password();
    }
}

void DesktopHud::OnEnable() {
    if (eng::ImmediateGui* gui = eng::ImmediateGui::Instance()) {
        m_Build = gui->Build.Subscribe([this, gui] { Draw(gui->PassSize()); });
    }
}

void DesktopHud::OnDisable() { m_Build.Unsubscribe(); }

void DesktopHud::OnFrame() {
    if (eng::Keyboard::WasPressedThisFrame(eng::Key::F2)) m_Visible = !m_Visible;
}

void DesktopHud::Draw(eng::Vec2 screen) {
    if (!m_Visible || BootSplash::Showing()) return;
    GameNetwork* network = GameNetwork::Instance();
    const eng::NetSession* session = network ? network->Session() : nullptr;
    if (network == nullptr || session == nullptr) return;
    // A client counts as in a room from the moment its session starts, before it is let in.
    const bool listening = session->IsRunning();

    eng::gui::BeginArea("DesktopHud", k_AreaPosition, eng::Vec2(k_AreaWidth, screen.y - k_AreaMargin), m_Scroll);
    eng::gui::RichLabel(Text::k_Title);
    eng::gui::Separator();
    if (AccountService* acc = AccountService::Instance()) DrawAccount(*acc, listening);
    eng::gui::Space(k_SectionSpace);
    eng::gui::Separator();
    DrawStatus(*network, *session);
    if (listening) {
        DrawRoom(*network, *session);
    } else {
        DrawLobby(*network);
    }
    if (CombatFeedback::HasLastHit()) {
        eng::gui::Label(Text::StrikeText(CombatFeedback::LastHit(), CombatFeedback::HitCount()));
    }
    eng::gui::Separator();
    eng::gui::Hint(Text::k_Help);
    eng::gui::EndArea(m_Scroll);
}

void DesktopHud::DrawAccount(AccountService& acc, bool listening) {
    const State state = acc.Current();
    const ProfileDto* profile = acc.Profile() ? &*acc.Profile() : nullptr;
    eng::gui::Label(Text::AccountLine(state, profile));
    if (!acc.Message().empty()) eng::gui::Label(acc.Message());
    if (state == State::Offline && eng::gui::Button("Retry sign-in")) acc.SignIn();
    if (state == State::NeedsOnboarding) {
        // The name and turning the player set on the first-run board, whether or not it hangs at
        // the moment; without a board, a made-up name drawn anew on every pass.
        const std::vector<OnboardingPanel*> boards = eng::Scene::FindAll<OnboardingPanel>(true);
        const OnboardingPanel* board = boards.empty() ? nullptr : boards.front();
        const std::string name =
            board ? board->FighterName()
                  : fmt::format("{}{}", Text::k_FallbackNamePrefix,
                                m_Random.RangeInt(Text::k_FallbackNumberMin, Text::k_FallbackNumberEnd));
        // The caption may change from pass to pass, so the button is known by a key of its own.
        if (eng::gui::Button(Text::CreateCaption(name), 0.0f, 0, "create-account")) {
            acc.CompleteOnboarding(name, board ? board->TurnStyle() : std::string(Text::k_FallbackTurnStyle),
                                   std::string(Text::k_OnboardingBody));
        }
    }
    if (profile != nullptr && state == State::Ready && !listening) {
        // A copy: a purchase or an equip may replace the profile within this pass.
        const ProfileDto shown = *profile;
        ShopGui(acc, shown);
    }
}

void DesktopHud::DrawStatus(GameNetwork& network, const eng::NetSession& session) {
    const ShardMatchmaker* matchmaker = ShardMatchmaker::Instance();
    if (matchmaker != nullptr && !matchmaker->Status().empty() && !session.IsConnectedClient()) {
        eng::gui::Label(matchmaker->Status());
    } else {
        eng::gui::Label(network.Status());
    }
    if (!network.JoinError().empty()) eng::gui::Label(network.JoinError());
}

void DesktopHud::DrawLobby(GameNetwork& network) {
    // The captions are set small so that both fit their column.
    eng::gui::Label("Server", k_CaptionWidth, eng::gui::TextStyle::Small);
    eng::gui::SameRow();
    eng::gui::TextField("address", m_Address, k_FieldWidth);
    eng::gui::Label("Password", k_CaptionWidth, eng::gui::TextStyle::Small);
    eng::gui::SameRow();
    eng::gui::TextField("password", m_Password, k_FieldWidth, true);
    if (eng::gui::Button("Quick join")) {
        network.SetServerAddress(m_Address);
        network.SetPassword(m_Password);
        network.JoinRoom(0);
    }
    eng::gui::SameRow();
    if (eng::gui::Button("Refresh rooms")) {
        network.SetServerAddress(m_Address);
        network.BrowseRooms();
    }
    const ShardMatchmaker* matchmaker = ShardMatchmaker::Instance();
    if (matchmaker == nullptr) return;
    // The list is copied: a join started from a button may replace it within this pass.
    const std::vector<ShardMatchmaker::ShardInfo> rooms = matchmaker->Shards();
    for (const ShardMatchmaker::ShardInfo& room : rooms) {
        eng::gui::Label(Text::RoomLabel(room), k_RoomLabelWidth);
        eng::gui::SameRow();
        eng::gui::BeginDisabled(!room.responded || room.Full());
        if (eng::gui::Button("Join", k_JoinWidth, room.shard)) {
            network.SetPassword(m_Password);
            network.JoinRoom(room.shard);
        }
        eng::gui::EndDisabled();
    }
}

void DesktopHud::DrawRoom(GameNetwork& network, const eng::NetSession& session) {
    if (eng::gui::Button("Leave room")) network.Leave();
    eng::gui::SameRow();
    if (eng::gui::Button(Text::DebugCaption(CombatDebugView::Enabled()))) CombatDebugView::Toggle();
    eng::gui::SameRow();
    if (eng::gui::Button(GoreFX::LocalGoreEnabled ? "Gore: ON" : "Gore: OFF"))
        GoreFX::LocalGoreEnabled = !GoreFX::LocalGoreEnabled;
    if (NetworkPlayer* local = NetworkPlayer::Local()) {
        eng::gui::SameRow();
        if (eng::gui::Button("Kill me (K)")) local->DebugSuicideRpc();
    }
    DrawPlayers();
    DrawBlackout();
    if (!session.IsServer()) {
        eng::gui::Label(Text::ClientTiming(session.RoundTripTime(), NetClock::InterpolationDelay()));
    } else if (const ServerCombat* combat = ServerCombat::Instance()) {
        eng::gui::Label(Text::ServerTiming(combat->CombatDelay(), combat->RejectedPoses(), combat->RejectedBlades(),
                                           combat->RejectedThrows()));
    }
}

void DesktopHud::DrawPlayers() {
    for (const NetworkPlayer* player : NetworkPlayer::All()) {
        const HealthState& health = player->Health.Value();
        const PlayerLifeState& life = player->Life.Value();
        const bool dead = player->IsDead();
        const std::string fatal = dead ? WoundText::Describe(life.wound) : std::string();
        // A player's name is theirs to choose, so it is shown as written, never read for tags.
        eng::gui::Label(Text::PlayerLine(player->Name(), player->IsOwner() && !player->IsBot.Value(), dead,
                                         health.health, health.maxHealth, fatal, health.bleedRate, life.lifeId));
    }
}

void DesktopHud::DrawBlackout() {
    const LocalPlayerRig* rig = LocalPlayerRig::Instance();
    const DeathBlackout* blackout = rig ? rig->blackout.Get() : nullptr;
    if (blackout == nullptr || !blackout->IsBlack()) return;
    // The death line may name the killer, so it is set in bold as it stands rather than as markup.
    eng::gui::Label(blackout->Line(), 0.0f, eng::gui::TextStyle::Bold);
    eng::gui::SameRow();
    eng::gui::Label(Text::RespawnText(blackout->SecondsLeft()));
}

}  // namespace qm
