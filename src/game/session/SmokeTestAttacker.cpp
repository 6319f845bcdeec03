// The attacker's stages of the self-test: join the victim's room, kill it twice for the account
// service's reward, buy and equip the axe with the coins, come back armed with it, throw a crate at
// whoever is there, and leave with the progress kept.

#include <fmt/format.h>

#include "engine/replication/NetSession.h"
#include "game/accounts/AccountService.h"
#include "game/player/NetworkPlayer.h"
#include "game/player/ScriptedPoseSource.h"
#include "game/server/rulings/CombatNames.h"
#include "game/session/GameNetwork.h"
#include "game/session/ShardMatchmaker.h"
#include "game/session/SmokeTest.h"
#include "game/weapons/NetworkSword.h"

namespace qm {
namespace {

constexpr double k_JoinWait = 6.0;      // s in the lobby before joining, so the victim is in first
constexpr double k_IdleWait = 1.0;      // s standing still before leaving
constexpr double k_BackWait = 2.5;      // s after leaving before the lobby and the balance are judged
constexpr double k_ShopWait = 0.5;      // s before a purchase or an equip is judged
constexpr double k_RejoinLimit = 25.0;  // s for the rejoin to bring the purchased loadout
constexpr double k_LeaveWait = 2.0;     // s before leaving, and after it before the verdict
constexpr const char* k_Axe = "axe";

}  // namespace

// Runs once a frame and does at most one stage's work. A case returns to wait, calls Next to move
// on, or calls Finish to end the run. Stages 10 to 12 are handed to PropApproach, PropThrow and
// ThrowResult.
void SmokeTest::AttackerStages() {
    AccountService* accounts = AccountService::Instance();
    GameNetwork* network = GameNetwork::Instance();
    NetworkPlayer* local = NetworkPlayer::Local();
    // Past the sign-in every stage reads the account; a service that went away ends the run.
    if (m_Stage > 0 && !accounts) {
        Finish(false, "no AccountService in the scene");
        return;
    }
    switch (m_Stage) {
        case 0:
            ReadyStage("Smoke Attacker");
            return;
        case 1:
            if (InStage() < k_JoinWait) return;
            // The baseline is taken before the join, so awards counted earlier are not mistaken
            // for kills made in this room.
            m_AwardsAtStart = NetworkPlayer::AwardCount();
            if (network) network->JoinRoom(0);
            Next("quick-joining (fullest room)");
            return;
        case 2: {
            if (!local || !OtherPlayer()) return;
            const ShardMatchmaker* matchmaker = ShardMatchmaker::Instance();
            // The shard is only for the log line; 0 is printed when the matchmaker is absent or
            // has not joined.
            const int32_t shard = matchmaker && matchmaker->HasJoined() ? matchmaker->Joined().shard : 0;
            const NetworkSword* primary = local->Primary();
            Next(fmt::format("joined the victim's room {} with {}", shard, primary ? primary->WeaponId() : ""));
            return;
        }
        case 3:
        case 4: {
            // Both kills share this code. Stage 3 gives kill 1 and stage 4 gives kill 2, so with a
            // baseline of 0 they wait for award counts of 1 and 2.
            const int32_t kill = m_Stage - 2;
            if (NetworkPlayer::AwardCount() < m_AwardsAtStart + kill) {
                // This wait has no time limit of its own; only a lost client connection ends it
                // from here.
                const eng::NetSession* session = network ? network->Session() : nullptr;
                if (!session || !session->IsConnectedClient()) Finish(false, "disconnected before the kills");
                return;
            }
            // LastAward is the newest amount, not the amount of this particular kill. If two
            // awards arrive in one frame, stages 3 and 4 pass on successive frames and both check
            // the second one.
            if (NetworkPlayer::LastAward() != k_KillReward) {
                Finish(false, fmt::format("kill reward was {}, expected 20", NetworkPlayer::LastAward()));
                return;
            }
            const int32_t balance = accounts->Profile() ? accounts->Profile()->coins : 0;
            Next(fmt::format("kill {} rewarded by the backend: +{} coins, balance {}", kill, NetworkPlayer::LastAward(),
                             balance));
            return;
        }
        case 5:
            // Set on each frame of the wait, so a source that turns up only after the stage began
            // is stilled as well.
            if (ScriptedPoseSource* source = ScriptedOf(local)) source->SetMode(ScriptedPoseSource::Mode::Idle);
            if (InStage() < k_IdleWait) return;
            if (network) network->Leave();
            Next("leaving the room");
            return;
        case 6: {
            // The balance is read only once the account service is idle, so a request still under
            // way cannot be judged by its old profile.
            if (InStage() < k_BackWait || accounts->Busy()) return;
            if (!InLobbyRoom()) {
                Finish(false, "left the room but not back in the lobby room");
                return;
            }
            const int32_t coins = accounts->Profile() ? accounts->Profile()->coins : 0;
            // Two kills at 20 coins make 40. The test is for less than that, not for equality,
            // because an account that already held coins ends up with more.
            if (coins < k_TwoKillBalance) {
                Finish(false, fmt::format("backend balance {} after two kills (expected 40)", coins));
                return;
            }
            Next(fmt::format("back in the lobby room; backend balance {} coins", coins));
            // The purchase is only asked for here. Stage 7 judges it once half a second has passed
            // and the service is no longer busy, and then by ownership, not by the service's
            // message.
            accounts->Buy(k_Axe);
            return;
        }
        case 7: {
            if (InStage() < k_ShopWait || accounts->Busy()) return;
            if (!accounts->Owns(k_Axe)) {
                Finish(false, "axe purchase failed: " + accounts->Message());
                return;
            }
            // Turns the optional profile into a pointer that is null when there is none. The log
            // then shows a balance of 0 and the equip gets an empty secondary.
            const ProfileDto* profile = accounts->Profile() ? &*accounts->Profile() : nullptr;
            Next(fmt::format("bought the axe ({}); balance {}", accounts->Message(), profile ? profile->coins : 0));
            // Equip takes both slots at once, so the secondary the profile already names is passed
            // along with the axe.
            accounts->Equip(k_Axe, profile ? profile->secondary : std::string());
            return;
        }
        case 8: {
            if (InStage() < k_ShopWait || accounts->Busy()) return;
            const ProfileDto* profile = accounts->Profile() ? &*accounts->Profile() : nullptr;
            // The profile must name the axe as primary before the rejoin; otherwise stage 9 would
            // be judging a loadout that was never changed.
            if (!profile || profile->primary != k_Axe) {
                Finish(false, "equip failed: " + accounts->Message());
                return;
            }
            Next("equipped loadout " + profile->primary + "+" + profile->secondary + "; rejoining");
            if (network) network->JoinRoom(0);
            return;
        }
        case 9: {
            NetworkSword* primary = local ? local->Primary() : nullptr;
            NetworkSword* secondary = local ? local->Secondary() : nullptr;
            // Both weapons must be present before either is judged, as they need not appear in the
            // same frame. After 25 s without the pair the run fails.
            if (!primary || !secondary) {
                if (InStage() > k_RejoinLimit) Finish(false, "rejoin failed");
                return;
            }
            // Looks at the weapon held in the room, not at the profile, so it shows that the
            // purchase reached the match. A wrong kind fails at once, without using up the rejoin
            // limit.
            if (primary->kind != ItemKind::Axe) {
                Finish(false, fmt::format("rejoined with primary {}, expected the purchased axe",
                                          CombatNames::Of(primary->kind)));
                return;
            }
            // The cast gives null for a source that is not scripted, and the mode is then left
            // alone.
            if (auto* source = dynamic_cast<ScriptedPoseSource*>(SourceOf(primary))) {
                source->SetMode(ScriptedPoseSource::Mode::Idle);
            }
            Next("rejoined with the purchased loadout: " + primary->WeaponId() + " + " + secondary->WeaponId());
            return;
        }
        case 10:
            // PropApproach and PropThrow dereference the local player and read its display pose
            // unchecked, so this test is their precondition. Their time limits are checked inside
            // them, so they cannot fire while it is false, though the stage clock runs on.
            if (local && local->HasDisplayPose()) PropApproach();
            return;
        case 11:
            if (local && local->HasDisplayPose()) PropThrow();
            return;
        case 12:
            // Needs no such test, because it reads only the remembered target. It may set the
            // stage back to 11 for another throw.
            ThrowResult();
            return;
        case 13:
            if (InStage() < k_LeaveWait) return;
            if (network) network->Leave();
            Next("leaving");
            return;
        case 14: {
            if (InStage() < k_LeaveWait || accounts->Busy()) return;
            if (!InLobbyRoom()) {
                Finish(false, "not back in the lobby room");
                return;
            }
            const ProfileDto* profile = accounts->Profile() ? &*accounts->Profile() : nullptr;
            // Ownership and the equipped primary are checked separately: an axe that is still
            // owned but no longer equipped also counts as lost progress.
            if (!profile || !accounts->Owns(k_Axe) || profile->primary != k_Axe) {
                Finish(false, "progression lost after leaving");
                return;
            }
            Finish(true, fmt::format("attacker flow complete: {} coins, owns [{}], loadout {}+{}", profile->coins,
                                     Joined(profile->owned), profile->primary, profile->secondary));
            return;
        }
        default:
            return;
    }
}

}  // namespace qm
