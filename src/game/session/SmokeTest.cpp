/*
 * Plays one scripted role of an automated test run and ends the process with an exit code that
 * tells whether it passed. Detect reads the role from the command line and creates the component;
 * Begin then starts the server, host or client that the role calls for. From there OnFrame runs
 * the role's stage function once a frame, and Next moves on to the following stage. Finish records
 * the first verdict, stops the stages and leaves the shutdown to Quit.
 */
#include "game/session/SmokeTest.h"

#include <fmt/format.h>

#include "engine/render/Camera.h"
#include "engine/replication/NetSession.h"
#include "engine/scene/Application.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/system/Log.h"
#include "engine/system/Time.h"
#include "game/accounts/AccountStateName.h"
#include "game/core/CommandLine.h"
#include "game/player/DeathBlackout.h"
#include "game/player/LobbyRoom.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/NetworkPlayer.h"
#include "game/player/ScriptedPoseSource.h"
#include "game/session/GameNetwork.h"
#include "game/session/ShardStatus.h"
#include "game/weapons/NetworkSword.h"

namespace qm {
namespace {

constexpr int k_ExitPass = 0;
constexpr int k_ExitFail = 1;
constexpr double k_QuitPause = 0.5;  // s of real time before and after the session goes

}  // namespace

// Without the switch, or with an empty value, no object is created and the game runs as usual.
void SmokeTest::Detect() {
    s_Role = CommandLine::Get("-smoketest", "");
    s_Active = !s_Role.empty();
    if (!s_Active) return;
    eng::Scene::CreateObject(k_ObjectName).AddComponent<SmokeTest>();
    eng::LogInfo("SMOKE: role {}", s_Role);
}

// The two sides must differ for a fight to come about: the victim stands idle and unarmed, while
// the other roles hold a sword and walk up to their target.
void SmokeTest::ConfigureLocalSource(ScriptedPoseSource& source) {
    if (Victim()) {
        source.SetMode(ScriptedPoseSource::Mode::Idle);
        source.holdSword = false;
        source.approachTarget = false;
        return;
    }
    source.SetMode(ScriptedPoseSource::Mode::Attack);
    source.holdSword = true;
    source.approachTarget = true;
    source.approachDistance = k_AttackerApproach;
}

IPoseSource* SmokeTest::SourceOf(const NetworkSword* item) {
    const NetworkPlayer* player = item ? item->Player() : nullptr;
    return player ? player->Source() : nullptr;
}

// Null also when the player's source is of another kind or not there at all, so callers need only
// one check.
ScriptedPoseSource* SmokeTest::ScriptedOf(const NetworkPlayer* player) {
    return player ? dynamic_cast<ScriptedPoseSource*>(player->Source()) : nullptr;
}

std::string SmokeTest::Joined(const std::vector<std::string>& ids) {
    std::string text;
    for (const std::string& id : ids) text += (text.empty() ? "" : ",") + id;
    return text;
}

double SmokeTest::Now() const { return eng::Time::RealNow(); }

void SmokeTest::OnStart() { StartRoutine(Begin()); }

// The clock starts on the last line, so neither the wait for GameNetwork nor the client's start
// delay counts against the time limit. OnFrame does nothing while m_Start is not positive.
eng::Routine SmokeTest::Begin() {
    if (CommandLine::Has("-smoketimeout")) m_Timeout = SmokeRules::ParseTimeout(CommandLine::Get("-smoketimeout", ""));
    // A missing or unreadable value leaves m_Expect as it was.
    if (const std::optional<int32_t> expect = ShardStatus::ParseInt32(CommandLine::Get("-smokeexpect", ""))) {
        m_Expect = *expect;
    }
    while (!GameNetwork::Instance()) co_await eng::NextFrame();
    GameNetwork& network = *GameNetwork::Instance();
    switch (SmokeRules::RoleOf(s_Role)) {
        case SmokeRole::Server:
            network.StartServer();
            if (eng::NetSession* session = network.Session()) {
                m_Subscriptions.push_back(session->ClientConnected().Subscribe([this](eng::ClientId client) {
                    if (client != 0) ++m_Connections;
                }));
            }
            break;
        case SmokeRole::Host:
            network.StartHost();
            break;
        case SmokeRole::Client:
            co_await eng::RealSeconds(k_ClientStartDelay);
            // Looked up again because the network object may have gone during the delay; the
            // reference taken before it is not used here.
            if (GameNetwork* still = GameNetwork::Instance()) {
                still->StartClient(CommandLine::Get("-connect", "127.0.0.1"), still->Port());
            }
            break;
        case SmokeRole::Fighter:
            network.StartClient(CommandLine::Get("-connect", ""), 0);
            break;
        // These roles open no connection here.
        case SmokeRole::Victim:
        case SmokeRole::Returning:
        case SmokeRole::Attacker:
            break;
    }
    m_Start = m_StageTime = Now();
}

void SmokeTest::OnFrame() {
    if (m_Start <= 0.0 || m_Done) return;
    const SmokeRole role = SmokeRules::RoleOf(s_Role);
    // A fighter that got into the room has done its part when its time is up.
    if (role == SmokeRole::Fighter && m_Stage > 0 && Now() - m_Start > m_Timeout) {
        Finish(true, fmt::format("fought for {:.0f} s", Now() - m_Start));
        return;
    }
    // A fighter still in stage 0 when its time is up fails here like the other roles. The passing
    // case has to be tested first, since both use the same limit.
    if (Now() - m_Start > m_Timeout) {
        Finish(false, fmt::format("timeout in stage {} ({})", m_Stage, m_LastLine));
        return;
    }
    switch (role) {
        case SmokeRole::Server:
            ServerStages();
            break;
        case SmokeRole::Returning:
            ReturningStages();
            break;
        // Host and victim go through the same stages; they part only in Begin, where the host also
        // opens a session.
        case SmokeRole::Host:
        case SmokeRole::Victim:
            VictimStages();
            break;
        case SmokeRole::Client:
        case SmokeRole::Attacker:
            AttackerStages();
            break;
        case SmokeRole::Fighter:
            FighterStages();
            break;
    }
}

void SmokeTest::Next(const std::string& text) {
    eng::LogInfo("SMOKE: {}", text);
    ++m_Stage;
    m_StageTime = Now();
}

// Only the first verdict counts. Later calls return at once, so a failure cannot turn into a pass,
// and Quit is started just once.
void SmokeTest::Finish(bool pass, const std::string& text) {
    if (m_Done) return;
    m_Done = true;
    if (pass) {
        eng::LogInfo("SMOKE PASS: {}", text);
    } else {
        eng::LogError("SMOKE FAIL: {}", text);
    }
    StartRoutine(Quit(pass));
}

// The session is shut down before the process ends, with half a second on either side, so a
// verdict takes about 1 s of real time to become an exit code.
eng::Routine SmokeTest::Quit(bool pass) {
    co_await eng::RealSeconds(k_QuitPause);
    if (GameNetwork* network = GameNetwork::Instance()) {
        if (eng::NetSession* session = network->Session()) session->Shutdown();
    }
    co_await eng::RealSeconds(k_QuitPause);
    eng::Application::Quit(pass ? k_ExitPass : k_ExitFail);
}

// Asked again on later frames until it holds. False means either not ready yet or already failed
// through Finish, so the caller simply returns in both cases.
bool SmokeTest::AccountReady(std::string_view name) {
    AccountService* accounts = AccountService::Instance();
    if (!accounts) {
        Finish(false, "no AccountService in the scene");
        return false;
    }
    // Kept for the timeout message, which then shows where the sign-in was stuck.
    m_LastLine = fmt::format("account {}: {}", AccountStateName(accounts->Current()), accounts->Message());
    switch (accounts->Current()) {
        case AccountService::State::NeedsOnboarding:
            // While the service is busy nothing is sent, so a request under way is not repeated on
            // every frame.
            if (!accounts->Busy()) {
                if (!m_OnboardingLogged) {
                    eng::LogInfo("SMOKE: first launch shows onboarding (new account)");
                    m_OnboardingLogged = true;
                }
                m_WasOnboarding = true;
                accounts->CompleteOnboarding(std::string(name), "snap45", "male");
            }
            return false;
        case AccountService::State::Offline:
            Finish(false, "account backend unreachable: " + accounts->Message());
            return false;
        case AccountService::State::Ready:
            // The Ready state alone is not enough: ReadyStage dereferences the profile straight
            // after this, so it must be there and onboarded.
            return !accounts->Busy() && accounts->Profile() && accounts->Profile()->onboarded;
        case AccountService::State::Idle:
        case AccountService::State::SigningIn:
            return false;
    }
    return false;
}

// Being in the lobby by state does not suffice; the head camera must also stand inside the room's
// bounds. A missing lobby, rig or camera counts as not there.
bool SmokeTest::InLobbyRoom() const {
    const LobbyRoom* lobby = LobbyRoom::Instance();
    const LocalPlayerRig* rig = LocalPlayerRig::Instance();
    if (!LobbyRoom::InLobby() || !lobby || !rig) return false;
    const eng::Camera* head = rig->headCamera.Get();
    return head && lobby->Contains(head->GetTransform().Position());
}

void SmokeTest::ReadyStage(std::string_view name) {
    if (!AccountReady(name)) return;
    // A connection still being made (the client role's own, at its fixed time) has the player
    // neither in the lobby nor in a room yet; the lobby is judged once it is answered either way.
    const GameNetwork* network = GameNetwork::Instance();
    const eng::NetSession* session = network ? network->Session() : nullptr;
    if (session && session->IsRunning() && !session->IsConnectedClient()) return;
    if (!InLobbyRoom()) {
        Finish(false, "signed in but the player is not in the lobby room");
        return;
    }
    // The profile can be dereferenced because AccountReady returned true earlier in this same
    // call.
    const ProfileDto& profile = *AccountService::Instance()->Profile();
    Next(fmt::format("account ready ({}): {}, {} coins, ", m_WasOnboarding ? "first-time setup completed" : "returning",
                     profile.displayName, profile.coins) +
         "owns [" + Joined(profile.owned) + "], loadout " + profile.primary + "+" + profile.secondary +
         "; player is in the lobby room");
}

bool SmokeTest::DeathScreenOk() {
    const LocalPlayerRig* rig = LocalPlayerRig::Instance();
    const DeathBlackout* blackout = rig ? rig->blackout.Get() : nullptr;
    if (!blackout || !blackout->IsBlack()) {
        Finish(false, "death confirmed but the view is not fading to black");
        return false;
    }
    // The rig is not null here, since a blackout can only have come from one.
    if (rig->ControlsEnabled()) {
        Finish(false, "death confirmed but controls still enabled");
        return false;
    }
    return true;
}

// Gives the first remote human in the list, or null when there are only bots and the local player;
// with several, the list's order decides.
NetworkPlayer* SmokeTest::OtherPlayer() const {
    for (NetworkPlayer* player : NetworkPlayer::All()) {
        if (player && !player->IsOwner() && !player->IsBot.Value()) return player;
    }
    return nullptr;
}

}  // namespace qm
