// The victim's stages of the self-test, and the host's: join, take damage, die twice at the
// attacker's hand and come back each time, kill itself, and leave without having been paid.

#include <fmt/format.h>

#include "engine/render/Camera.h"
#include "engine/system/Log.h"
#include "game/combat/WoundText.h"
#include "game/core/CommandLine.h"
#include "game/core/Layers.h"
#include "game/gore/Corpse.h"
#include "game/player/DeathBlackout.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/NetworkPlayer.h"
#include "game/session/GameNetwork.h"
#include "game/session/ShardStatus.h"
#include "game/session/SmokeTest.h"
#include "game/session/rulings/SpawnRules.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/SwordPhysicsFollower.h"

namespace qm {
namespace {

constexpr double k_RestoreWait = 1.2;   // s after a respawn before its state is judged
constexpr double k_SuicideWait = 2.0;   // s alive before the self-kill is asked for
constexpr double k_RespawnLimit = 7.0;  // s dead before a missing respawn fails
constexpr double k_LeaveWait = 1.5;     // s after leaving before the lobby is judged
// With a full health of 100, 99.4 counts as damage and 99.8 does not.
constexpr float k_DamageMargin = 0.5f;  // points below full health that count as damage
constexpr float k_FullMargin = 0.01f;   // points below full health that still count as full
constexpr float k_TextShown = 0.95f;    // alpha of a death line that counts as faded in
constexpr size_t k_LoadoutItems = 2;

// Culling mask of a camera that shows the overlay and nothing else.
uint32_t OverlayOnly() { return static_cast<uint32_t>(Layers::Mask(Layers::Overlay)); }

// None when there is no rig or it has no camera; both callers treat that as a failed check.
const eng::Camera* HeadCamera() {
    const LocalPlayerRig* rig = LocalPlayerRig::Instance();
    return rig ? rig->headCamera.Get() : nullptr;
}

// A missing blackout is read differently by its callers: RespawnStage skips the screen check for
// that frame, while RestoredCheck takes the view to be still black.
const DeathBlackout* Blackout() {
    const LocalPlayerRig* rig = LocalPlayerRig::Instance();
    return rig ? rig->blackout.Get() : nullptr;
}

std::string WeaponIdOf(const NetworkSword* item) { return item ? item->WeaponId() : std::string(); }

}  // namespace

// The two deaths run through the same code: stages 4 to 6 for the first and 7 to 9 for the second,
// each as death, respawn and restored state. The self-kill, the return from it and the leaving
// follow in 10 to 12.
void SmokeTest::VictimStages() {
    // The host differs from the victim only in stages 0 and 1; from stage 2 on both take the same
    // path.
    const bool host = SmokeRules::RoleOf(s_Role) == SmokeRole::Host;
    NetworkPlayer* local = NetworkPlayer::Local();
    switch (m_Stage) {
        case 0:
            if (!host) {
                ReadyStage("Smoke Victim");
            } else if (local) {
                Next("host up");
            }
            return;
        case 1:
            // The host's own room is the room it plays in; only a victim has one to join.
            if (!host) {
                // Text that does not parse as a number becomes room 0, the same request the
                // attacker makes for its quick join.
                const std::optional<int32_t> room = ShardStatus::ParseInt32(CommandLine::Get("-room", ""));
                if (GameNetwork* network = GameNetwork::Instance()) network->JoinRoom(room.value_or(0));
            }
            // Stage 11 compares against this count, so it has to be taken before the fighting
            // starts.
            m_AwardsAtStart = NetworkPlayer::AwardCount();
            Next("joining a room");
            return;
        case 2:
            if (!local || !OtherPlayer() || local->IsDead()) return;
            // By now another player is in view, so still being in the lobby room is a failure and
            // not a reason to wait.
            if (InLobbyRoom()) {
                Finish(false, "joined a room but still in the lobby room");
                return;
            }
            Next("both players in the room (moved to the battleground; primary " + WeaponIdOf(local->Primary()) +
                 ", secondary " + WeaponIdOf(local->Secondary()) + ")");
            return;
        case 3:
            if (local && local->Health->maxHealth - local->Health->health > k_DamageMargin) {
                Next(fmt::format("took server-confirmed damage, health {:.1f}", local->Health->health));
            }
            return;
        case 4:
        case 7:
            // DeathRecord dereferences the local player, so the null test here protects it as
            // well.
            if (local && local->IsDead() && DeathScreenOk()) DeathRecord();
            return;
        case 5:
        case 8:
            RespawnStage();
            return;
        case 6:
        case 9:
            // RestoredCheck gives its verdict on its first call, so the view must have had this
            // time to fade back in.
            if (InStage() >= k_RestoreWait) RestoredCheck();
            return;
        case 10:
            SelfKill();
            return;
        case 11:
            if (!local || local->IsDead()) return;
            // Any change fails, so neither the fight nor the self-kill may have paid this player.
            if (NetworkPlayer::AwardCount() != m_AwardsAtStart) {
                Finish(false, "the victim received coins");
                return;
            }
            if (GameNetwork* network = GameNetwork::Instance()) network->Leave();
            Next("respawned after the self-kill; the victim never received coins; leaving the room");
            return;
        case 12:
            if (InStage() < k_LeaveWait) return;
            if (InLobbyRoom()) {
                Finish(true, "victim flow complete (back in the lobby room)");
            } else {
                Finish(false, "left the room but not back in the lobby room");
            }
            return;
        default:
            return;
    }
}

// Runs once for each of the two deaths, since it either ends the run or moves on to RespawnStage.
// The self-kill does not pass through here.
void SmokeTest::DeathRecord() {
    const NetworkPlayer& local = *NetworkPlayer::Local();
    const PlayerLifeState& life = local.Life.Value();
    ++m_Deaths;
    // This is when the death was noticed here, not the server's death time. RespawnStage measures
    // the player's wait from it.
    m_DeathSeenAt = Now();
    // The death screen's line is looked for afresh: the account's line is no death line.
    m_LastLine.clear();
    // Both times come from the same life record, so a late arrival of the news does not affect the
    // check.
    if (!SmokeRules::RespawnScheduledRight(life.deathTime, life.respawnTime)) {
        Finish(false,
               fmt::format("respawn scheduled {:.2f} s after death, expected 5", life.respawnTime - life.deathTime));
        return;
    }
    Next(fmt::format("death {} confirmed ({}, wound: {}); view fading to black; controls locked; ", m_Deaths,
                     SpawnRules::CauseName(life.cause), WoundText::Describe(life.wound)) +
         fmt::format("ragdoll corpses here: {}", Corpse::Count()) +
         (local.Dismember->Any() ? "; body was dismembered" : ""));
}

// Has two halves. While the player is dead it looks for the death line and checks the black
// screen; once the player is alive it judges whether the line was seen and the timing was right.
// m_LastLine carries the evidence from one half to the other.
void SmokeTest::RespawnStage() {
    const NetworkPlayer* local = NetworkPlayer::Local();
    if (!local) return;
    if (local->IsDead()) {
        const DeathBlackout* blackout = Blackout();
        // The line is taken only when the view is fully black and the text nearly opaque.
        // Comparing it with the last one checks and logs a line once, not on every frame it stays
        // up.
        if (blackout && blackout->FullyBlack() && blackout->TextAlpha() > k_TextShown &&
            blackout->Line() != m_LastLine) {
            m_LastLine = blackout->Line();
            if (!SmokeRules::DeathLineRight(m_LastLine)) {
                Finish(false, "death text wrong: \"" + m_LastLine + "\"");
                return;
            }
            const eng::Camera* head = HeadCamera();
            // A black view must also have stopped drawing the scene: the head camera's mask has to
            // be exactly the overlay layer. A missing camera fails too.
            if (!head || head->CullingMask() != OverlayOnly()) {
                Finish(false, "fully black but the scene still renders");
                return;
            }
            eng::LogInfo(
                "SMOKE: death screen shows \"{}\" (white, faded in) with countdown {}; only the overlay renders",
                m_LastLine, blackout->SecondsLeft());
        }
        // Counted from the start of this stage, just after the death was recorded, so a respawn
        // due at 5 s has about 2 s to spare.
        if (InStage() > k_RespawnLimit) Finish(false, "no respawn within 7 s of death");
        return;
    }
    // Empty here means that no frame of this death met the conditions above, because DeathRecord
    // cleared the line when the death began.
    if (m_LastLine.empty()) {
        Finish(false, "death screen text never fully faded in");
        return;
    }
    const double t = Now() - m_DeathSeenAt;
    if (!SmokeRules::RespawnedInTime(t)) {
        Finish(false, fmt::format("respawned {:.1f} s after death (expected ~5)", t));
        return;
    }
    m_LastLine.clear();
    Next(fmt::format("respawned automatically {:.1f} s after death (life {})", t, local->Life->lifeId));
}

// Judges a single frame, with no second try: whatever is not yet restored when it is called fails
// the run.
void SmokeTest::RestoredCheck() {
    const NetworkPlayer* local = NetworkPlayer::Local();
    const LocalPlayerRig* rig = LocalPlayerRig::Instance();
    const DeathBlackout* blackout = Blackout();
    const eng::Camera* head = HeadCamera();
    // Stays true for an empty loadout, which is why the number of items is tested separately
    // below.
    bool holstered = true;
    size_t items = 0;
    if (local) {
        for (const NetworkSword* item : local->Items()) {
            // An item that is missing, or has no follower, counts as not holstered.
            const SwordPhysicsFollower* follower = item ? item->follower.Get() : nullptr;
            if (!follower || follower->CurrentMode() != SwordPhysicsFollower::Mode::Holstered) holstered = false;
        }
        items = local->Items().size();
    }
    // The default state only fills in the failure message; without a local player the check below
    // is already false.
    const HealthState health = local ? local->Health.Value() : HealthState{};
    const bool black = !blackout || blackout->IsBlack();
    // The small margin lets health fall short of full by a rounding error: of 100, 99.995 passes
    // and 99.9 does not. Bleeding must have stopped as well, or the health would not stay full.
    const bool restored = local && !local->IsDead() && health.health >= health.maxHealth - k_FullMargin &&
                          health.bleedRate <= 0.0f && holstered && !local->Dismember->Any() && !black && head &&
                          head->CullingMask() != OverlayOnly() && rig && rig->ControlsEnabled() &&
                          items == k_LoadoutItems;
    if (restored) {
        Next("respawn restored full health, limbs, view (faded back in), controls and the holstered loadout");
        return;
    }
    Finish(false,
           fmt::format("respawn did not restore health/limbs/view/controls/loadout (hp {:.0f}, items {}, black {})",
                       health.health, items, black));
}

// Asks for the player's own death once, then waits to see it. The flag tells a death that followed
// the request from one that came before it.
void SmokeTest::SelfKill() {
    NetworkPlayer* local = NetworkPlayer::Local();
    if (!local) return;
    if (!local->IsDead()) {
        // The 2 s run from the start of the stage, not from a respawn. After another death has
        // intervened they have usually passed already, so the request goes out as soon as the
        // player is alive again.
        if (!m_SuicideSent && InStage() > k_SuicideWait) {
            local->DebugSuicideRpc();
            m_SuicideSent = true;
        }
        return;
    }
    // Killed before asking: wait for the respawn, after which the request is sent.
    if (!m_SuicideSent) return;
    const PlayerLifeState& life = local->Life.Value();
    // A request having been sent does not prove that it caused the death, since a blow may have
    // landed first. The recorded cause decides.
    if (life.cause == DeathCause::Debug) {
        Next("self-kill: \"" + WoundText::DeathLine(life.wound) + "\"");
    } else {
        // Another death came first: ask again once alive.
        m_SuicideSent = false;
    }
}

}  // namespace qm
