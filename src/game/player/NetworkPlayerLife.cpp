/*
 * Carries a player from set-up through death and respawn. SetupOwner picks the pose source, either
 * the local rig or a scripted body, and ApplyLife compares each life state with the last one
 * applied to choose between OnDied and OnRespawned. Death has two steps: OnDied marks a corpse as
 * due, and FinishDeath lays it down once, which on a client may wait for a dismember change. What
 * a scripted body held before a knock-down or a cut is remembered in flags until the next life
 * gives it back.
 */
#include "engine/scene/GameObject.h"
#include "game/combat/WoundText.h"
#include "game/gore/GoreFX.h"
#include "game/phys/PhysProp.h"
#include "game/player/AvatarView.h"
#include "game/player/DeathBlackout.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/NetworkPlayer.h"
#include "game/player/ScriptedPoseSource.h"
#include "game/session/SmokeTest.h"
#include "game/ui/HealthBar.h"
#include "game/ui/WorldText.h"
#include "game/weapons/NetworkSword.h"

namespace qm {

namespace {

constexpr eng::Color k_BotNameColor{0.75f, 0.8f, 0.9f, 1.0f};
constexpr eng::Color k_HumanNameColor{1.0f, 1.0f, 1.0f, 1.0f};

}  // namespace

// A human drives the rig, while a bot or the self-test's player gets a scripted body. s_Local is
// set for the human and the self-test's player but not for a bot, so a bot never touches the rig
// through that test.
void NetworkPlayer::SetupOwner() {
    if (!IsBot.Value() && !SmokeTest::Active()) {
        LocalPlayerRig* rig = LocalPlayerRig::Instance();
        m_Source = rig;
        s_Local = this;
        if (rig != nullptr) HookRig(*rig);
        return;
    }
    // The dummy, or the player the self-test drives: a scripted body on this object.
    auto* scripted = Object().GetComponent<ScriptedPoseSource>();
    if (scripted == nullptr) scripted = &Object().AddComponent<ScriptedPoseSource>();
    // The provider asks its reference for the player on each call and gives no target when there
    // is none, instead of keeping a bare pointer.
    scripted->targetProvider = [self = eng::Ref<NetworkPlayer>(this)]() -> std::optional<eng::Vec3> {
        if (NetworkPlayer* player = self.Get()) return player->NearestOpponentHead();
        return std::nullopt;
    };
    m_Source = scripted;
    if (!IsBot.Value()) {
        SmokeTest::ConfigureLocalSource(*scripted);
        s_Local = this;
    }
}

void NetworkPlayer::HookRig(LocalPlayerRig& rig) {
    // Drops earlier subscriptions first, or a second hook would run each handler twice per event.
    // The handlers capture a bare this, so they must not outlive the player.
    UnhookRig();
    m_HookedRig = &rig;
    m_RigSubscriptions.push_back(rig.SuicideRequested.Subscribe([this]() { OnSuicideInput(); }));
    m_RigSubscriptions.push_back(rig.RigJumped.Subscribe([this](eng::Quat r, eng::Vec3 t) { OnRigJumped(r, t); }));
    m_RigSubscriptions.push_back(rig.RecallPressed.Subscribe([this](Hand hand) { OnRecallInput(hand); }));
}

void NetworkPlayer::UnhookRig() {
    m_RigSubscriptions.clear();
    m_HookedRig = nullptr;
}

void NetworkPlayer::OnSuicideInput() {
    if (!IsDead()) DebugSuicideRpc();
}

// The hand is ignored: a recall from either one goes to all items.
void NetworkPlayer::OnRecallInput(Hand) {
    if (IsDead()) return;
    // Walks a copy, so an item that leaves or joins m_Items during the call cannot break the loop.
    // The other item loops here do the same.
    for (NetworkSword* item : std::vector<NetworkSword*>(m_Items)) item->OwnerRecall();
}

void NetworkPlayer::OnRigJumped(const eng::Quat& rotation, eng::Vec3 translation) {
    // Drops what was gathered before the jump, so the shift of the whole rig is not mixed into it.
    if (m_Estimator) m_Estimator->Reset();
    // Held items jump with the hands.
    for (NetworkSword* item : std::vector<NetworkSword*>(m_Items)) item->OwnerRigJumped(rotation, translation);
}

void NetworkPlayer::OnLifeChanged(const PlayerLifeState&, const PlayerLifeState& current) { ApplyLife(current); }

// Relies on its own record, not on the previous value of the change, so applying the same state
// twice does nothing the second time.
void NetworkPlayer::ApplyLife(const PlayerLifeState& cur) {
    if (AvatarView* view = avatar.Get()) view->lifeId = cur.lifeId;
    const bool appliedBefore = m_LifeApplied;
    const PlayerLifeState before = m_AppliedLife;
    // Stored before the handlers run, because FinishDeath reads the wound from m_AppliedLife. The
    // old value has to be copied out first for the comparison below.
    m_AppliedLife = cur;
    m_LifeApplied = true;

    // The first state has nothing to compare with: a player first seen dead is a late join and is
    // laid down without a ragdoll.
    if (!appliedBefore) {
        if (cur.dead) {
            OnDied(cur, true);
        } else {
            OnRespawned(cur);
        }
        return;
    }
    if (!before.dead && cur.dead) {
        OnDied(cur, false);
    } else if (before.dead && !cur.dead) {
        OnRespawned(cur);
    } else if (!before.dead && !cur.dead && before.lifeId != cur.lifeId) {
        // A new life seen without its death in between.
        OnRespawned(cur);
    }
}

void NetworkPlayer::OnDied(const PlayerLifeState& cur, bool lateJoin) {
    // Stays null for other players, so their deaths leave the local screen, controls and hands
    // alone.
    LocalPlayerRig* rig = s_Local == this ? LocalPlayerRig::Instance() : nullptr;
    if (rig != nullptr) {
        if (DeathBlackout* blackout = rig->blackout.Get())
            blackout->Show(WoundText::DeathLine(cur.wound), cur.respawnTime);
        rig->SetControlsEnabled(false);
    }
    m_CorpseDue = true;
    if (lateJoin) {
        // A late joiner sees a body that is already down.
        m_CorpseRagdoll = false;
        FinishDeath();
    } else {
        // A ragdoll needs a pose to fall from; without one the body is only set dead.
        m_CorpseRagdoll = m_HasDisplayPose;
        // A client waits for a cut that may come with the death, so the body falls with it.
        if (IsServer()) FinishDeath();
    }
    if (rig != nullptr) {
        rig->DropGore(Hand::Left);
        rig->DropGore(Hand::Right);
        PhysProp::DropHeld(Hand::Left);
        PhysProp::DropHeld(Hand::Right);
    }
    m_OwnerKnocked = false;
    ResetInteractions();
    ApplyMoveScale();
    if (HealthBar* bar = overheadBar.Get()) bar->Object().SetActive(false);
    if (WorldText* label = nameLabel.Get()) label->Object().SetActive(false);
    if (IsOwner()) {
        for (NetworkSword* item : std::vector<NetworkSword*>(m_Items)) item->OwnerOnDeath();
    }
}

// The flag is cleared before anything else, so later cuts on the corpse cannot start a second
// ragdoll. For a living player the call does nothing, which lets OnDismemberChanged make it every
// time.
void NetworkPlayer::FinishDeath() {
    if (!m_CorpseDue) return;
    m_CorpseDue = false;
    AvatarView* view = avatar.Get();
    if (view == nullptr) return;
    if (m_CorpseRagdoll) view->BeginRagdoll(m_AppliedLife.wound, Dismember.Value());
    view->SetDead(true);
}

// Also runs for a first life and for one whose death was not seen, so no step may count on OnDied
// having run. The part up to the owner test is for every peer.
void NetworkPlayer::OnRespawned(const PlayerLifeState& cur) {
    // A corpse still waiting from the last life is called off, or the next dismember change would
    // lay the new body down.
    m_CorpseDue = false;
    m_Tilted = false;
    m_Remote.Clear();
    // Until the next Display, holsters and hips go by the spawn point instead of the old body's
    // last pose.
    m_HasDisplayPose = false;
    m_BleedHintShown = false;
    m_Pressing = {0.0f, 0.0f};
    // The scripted holds come back before the items go to their holsters, so the body takes them up.
    RestoreScriptedHolds();
    m_OwnerKnocked = false;

    ResetInteractions();
    GoreFX::ClearOwner(&Object());
    if (AvatarView* view = avatar.Get()) {
        view->SetDead(false);
        // The new body shows the cuts it has without any blood.
        view->ApplyDismember(DismemberState{}, Dismember.Value(), false, eng::Vec3(0.0f));
    }
    if (HealthBar* bar = overheadBar.Get()) bar->Object().SetActive(true);
    if (WorldText* label = nameLabel.Get()) label->Object().SetActive(true);

    if (!IsOwner()) return;
    if (m_Estimator) m_Estimator->Reset();
    if (m_LeftFilter) m_LeftFilter->Reset();
    if (m_RightFilter) m_RightFilter->Reset();
    m_HeadFilter.Reset();
    // The cast gives null when the source is the rig, which is teleported below instead.
    if (auto* scripted = dynamic_cast<ScriptedPoseSource*>(m_Source)) scripted->Place(cur.spawnPos, cur.spawnYaw);
    if (s_Local == this) {
        if (LocalPlayerRig* rig = LocalPlayerRig::Instance()) {
            rig->TeleportTo(cur.spawnPos, cur.spawnYaw);
            rig->SetHandUsable(Hand::Left, true);
            rig->SetHandUsable(Hand::Right, true);
            rig->SetMoveSpeedScale(1.0f);
            rig->SetControlsEnabled(true);
            if (DeathBlackout* blackout = rig->blackout.Get()) blackout->Hide();
        }
        // Without this the next ApplyMoveScale would bring back the slowness of the old body's
        // lost legs.
        m_LegMoveScale = 1.0f;
    }
    // Comes last, when the rig or scripted body already stands at the spawn.
    for (NetworkSword* item : std::vector<NetworkSword*>(m_Items)) item->OwnerReset();
}

// Holds are only ever switched on here. A sword lost with the right hand has holdSword false and
// m_CutHeldSword true, which gives true again. The flags are cleared in any case, so each counts
// for one life.
void NetworkPlayer::RestoreScriptedHolds() {
    auto* scripted = dynamic_cast<ScriptedPoseSource*>(m_Source);
    if (scripted != nullptr && IsOwner()) {
        // A knock-down that ended in death never gave its holds back; a lost hand kept its own.
        scripted->holdSword = scripted->holdSword || m_KnockHeldSword;
        scripted->holdShield = scripted->holdShield || m_KnockHeldShield;
        scripted->holdSword = scripted->holdSword || m_CutHeldSword;
        scripted->holdShield = scripted->holdShield || m_CutHeldShield;
    }
    m_KnockHeldSword = false;
    m_KnockHeldShield = false;
    m_CutHeldSword = false;
    m_CutHeldShield = false;
}

// The cut is applied to the avatar before FinishDeath, so a ragdoll that was waiting for it starts
// with the limb already off.
void NetworkPlayer::OnDismemberChanged(const DismemberState& previous, const DismemberState& current) {
    if (AvatarView* view = avatar.Get()) view->ApplyDismember(previous, current, true, LastHitBladeVelocity);
    ApplyDismemberConsequences(current);
    FinishDeath();
    // A new life: the gore of the old body goes with it.
    if (previous.Any() && !current.Any()) GoreFX::ClearOwner(&Object());
}

// Takes the whole current state, not the difference, and can be repeated: once a hold is off, a
// second call leaves its remembered flag as it is.
void NetworkPlayer::ApplyDismemberConsequences(const DismemberState& d) {
    if (!IsOwner()) return;
    for (NetworkSword* item : std::vector<NetworkSword*>(m_Items)) {
        const Hand held = item->OwnerHeldHand();
        // An item in a lost hand is treated as at its owner's death; items in a usable hand are
        // left alone.
        if (held != Hand::None && !d.HandUsable(held)) item->OwnerOnDeath();
    }
    if (auto* scripted = dynamic_cast<ScriptedPoseSource*>(m_Source)) {
        // Remember what a lost hand took, so the next life holds it again.
        if (!d.HandUsable(Hand::Right) && scripted->holdSword) {
            // The right hand stands for the sword and the left for the shield.
            scripted->holdSword = false;
            m_CutHeldSword = true;
        }
        if (!d.HandUsable(Hand::Left) && scripted->holdShield) {
            scripted->holdShield = false;
            m_CutHeldShield = true;
        }
    }
    if (s_Local == this) {
        if (LocalPlayerRig* rig = LocalPlayerRig::Instance()) {
            rig->SetHandUsable(Hand::Left, d.HandUsable(Hand::Left));
            rig->SetHandUsable(Hand::Right, d.HandUsable(Hand::Right));
            // No leg lost gives 1, one gives oneLegMoveScale, two give bothLegsMoveScale. The case
            // of 1 also restores full speed when the legs are back.
            const int legs = d.LegsLost();
            m_LegMoveScale =
                legs >= 2 ? m_Cfg.anatomy.bothLegsMoveScale : (legs == 1 ? m_Cfg.anatomy.oneLegMoveScale : 1.0f);
            ApplyMoveScale();
        }
    }
}

void NetworkPlayer::OnNameChanged(const PlayerName&, const PlayerName& current) {
    WorldText* label = nameLabel.Get();
    if (label == nullptr) return;
    // A name is drawn as it stands, never read as rich text.
    label->SetText(WorldText::Literal(current.Text()), IsBot.Value() ? k_BotNameColor : k_HumanNameColor);
}

void NetworkPlayer::OnBodyChanged(const uint8_t&, const uint8_t& current) {
    if (AvatarView* view = avatar.Get()) view->SetBodyType(static_cast<BodyType>(current));
}

}  // namespace qm
