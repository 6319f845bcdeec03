/*
 * Wires the room menu's buttons to settings and services kept elsewhere and shows their state. A
 * press changes the source, not the button; Refresh, which OnFrame runs on a timer, reads the
 * sources back and sets labels and highlights. A switch can therefore show its old state for about
 * a quarter of a second after a press, and a change made elsewhere shows up the same way. Widgets
 * that are not set are skipped.
 */
#include "game/ui/LobbyPanel.h"

#include <fmt/format.h>

#include "engine/math/Scalar.h"
#include "engine/replication/NetSession.h"
#include "engine/scene/GameObject.h"
#include "engine/system/Time.h"
#include "game/accounts/AccountService.h"
#include "game/core/CaptureHook.h"
#include "game/debugging/CombatDebugView.h"
#include "game/gore/GoreFX.h"
#include "game/session/GameNetwork.h"
#include "game/session/NetSessionOwner.h"
#include "game/session/ShardMatchmaker.h"
#include "game/ui/TouchButton.h"
#include "game/ui/UiColors.h"
#include "game/ui/UiSlider.h"
#include "game/ui/WorldText.h"
#include "game/voice/VoiceSettings.h"

namespace qm {
namespace {

// The replication session the network runs, found beside it.
const eng::NetSession* Session() {
    // Null when there is no network or no owner beside it, so the caller must check.
    const GameNetwork* network = GameNetwork::Instance();
    const NetSessionOwner* owner = network ? network->GetComponent<NetSessionOwner>() : nullptr;
    return owner ? &owner->Session() : nullptr;
}

}  // namespace

std::string LobbyPanel::VolumeText(float volume) {
    // The limit itself already reads as a percentage: 0.01 gives "1%" and 0.4 gives "40%".
    if (volume < k_SilentVolume) return "Off";
    return fmt::format("{}%", eng::RoundHalfEven(static_cast<double>(volume) * 100.0));
}

// The subscriptions are kept in members because a subscription ends with its holder.
void LobbyPanel::OnCreate() {
    if (TouchButton* button = leaveButton.Get()) {
        m_Leave = button->Pressed.Subscribe([] {
            if (GameNetwork* network = GameNetwork::Instance()) network->Leave();
        });
    }
    if (TouchButton* button = goreButton.Get())
        m_Gore = button->Pressed.Subscribe([] { GoreFX::LocalGoreEnabled = !GoreFX::LocalGoreEnabled; });
    if (TouchButton* button = debugButton.Get()) m_Debug = button->Pressed.Subscribe([] { CombatDebugView::Toggle(); });
    if (TouchButton* button = micButton.Get()) {
        m_Mic = button->Pressed.Subscribe([] { VoiceSettings::SetMicEnabled(!VoiceSettings::MicEnabled()); });
    }
    if (TouchButton* button = cameraButton.Get()) m_Camera = button->Pressed.Subscribe([] { CaptureHook::Toggle(); });
    if (UiSlider* slider = voiceVolume.Get()) {
        slider->min = VoiceSettings::k_MinVolume;
        slider->max = VoiceSettings::k_MaxVolume;
        slider->format = &VolumeText;
        // The start value goes in after the range and before the handler is attached, so showing
        // the stored volume does not write it back.
        slider->SetValue(VoiceSettings::Volume(), false);
        m_Volume = slider->Changed.Subscribe([](float v) { VoiceSettings::SetVolume(v); });
    }
}

void LobbyPanel::OnFrame() {
    // Unscaled time keeps the menu refreshing while game time is slowed or stopped. The next run
    // is counted from now, so a long stall is followed by one refresh, not a burst.
    const double now = eng::Time::UnscaledNow();
    if (now < m_NextRefresh) return;
    m_NextRefresh = now + k_RefreshInterval;
    Refresh();
}

void LobbyPanel::Refresh() {
    const eng::NetSession* session = Session();
    // A session that has started counts as in a room until it is offline again, shutting down included.
    const bool listening = session && session->IsRunning();
    const GameNetwork* network = GameNetwork::Instance();
    if (WorldText* line = status.Get(); line && network) {
        const ShardMatchmaker* matchmaker = ShardMatchmaker::Instance();
        // The room number is for a pure client that joined through the matchmaker; a host gets the
        // network's own status text. `listening` must be tested first, as it is true only when
        // there is a session for the later tests to read.
        std::string text =
            listening && session->IsConnectedClient() && !session->IsServer() && matchmaker && matchmaker->HasJoined()
                ? fmt::format("Room {}", matchmaker->Joined().shard)
                : network->Status();
        const AccountService* accounts = AccountService::Instance();
        if (accounts && accounts->Profile()) {
            text += fmt::format("  ·  {}  ·  {} coins", accounts->Profile()->displayName, accounts->Profile()->coins);
        }
        line->SetText(text, UiColors::Ink);
    }
    if (TouchButton* button = leaveButton.Get()) {
        button->SetInteractable(listening);
        button->SetLabel("Leave room");
    }
    if (TouchButton* button = goreButton.Get()) {
        button->SetSelected(GoreFX::LocalGoreEnabled);
        button->SetLabel(GoreFX::LocalGoreEnabled ? "Gore on" : "Gore off");
    }
    if (TouchButton* button = debugButton.Get()) {
        button->SetSelected(CombatDebugView::Enabled());
        button->SetLabel(CombatDebugView::Enabled() ? "Debug on" : "Debug off");
    }
    if (TouchButton* button = micButton.Get()) {
        const bool on = VoiceSettings::MicEnabled();
        button->SetSelected(on);
        button->SetLabel(on ? "Mic on" : "Mic off");
    }
    if (TouchButton* button = cameraButton.Get()) {
        // Asked again at each refresh, so the button follows the capture hook if its availability
        // changes.
        button->SetInteractable(CaptureHook::Available());
        button->SetSelected(CaptureHook::Shown());
        button->SetLabel("Camera");
    }
}

}  // namespace qm
