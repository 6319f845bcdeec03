/*
 * Reacts to events on a networked player: knock-downs, hits, clashes, parry stuns, coin awards,
 * player reports and a debug death. Ownership decides who loses or regains a grip on items, while
 * s_Local decides who sees toasts and feels haptics. A knock-down records the scripted holds and
 * switches controls off, and RecoverFromKnock undoes both, so the two must be kept in step. Loops
 * that call into the items walk a copy of m_Items, so a call that alters the list cannot
 * invalidate the iteration.
 */
#include <fmt/format.h>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Log.h"
#include "game/accounts/AccountService.h"
#include "game/core/BodyTables.h"
#include "game/debugging/CombatDebugView.h"
#include "game/feedback/ImpactAudio.h"
#include "game/net/NetClock.h"
#include "game/phys/PhysProp.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/NetworkPlayer.h"
#include "game/player/ScriptedPoseSource.h"
#include "game/server/ServerModeration.h"
#include "game/server/rulings/ModerationRules.h"
#include "game/session/DedicatedServer.h"
#include "game/session/GameSession.h"
#include "game/weapons/NetworkSword.h"

namespace qm {

namespace {

constexpr float k_FallIntensity = 0.9f;
constexpr float k_KnockPulse = 1.0f;
constexpr float k_KnockPulseTime = 0.25f;    // s
constexpr float k_MinBlowSquared = 0.0001f;  // (m/s)^2; slower blades give the way in instead

}  // namespace

void NetworkPlayer::OnKnockChanged(const KnockState& previous, const KnockState& current) {
    // Not a knock-down, the same one again, one of an earlier life, or a body already dead.
    if (current.start <= 0.0 || current.start == previous.start || current.lifeId != Life->lifeId || IsDead()) return;
    if (!DedicatedServer::Active()) {
        // The displayed pelvis is where the body is seen to fall; the object's own position stands
        // in until a display pose exists.
        const eng::Vec3 at = m_HasDisplayPose ? m_DisplayPose.pelvisPos : GetTransform().Position();
        ImpactAudio::Play(ImpactSound::Fall, at, k_FallIntensity);
    }
    if (IsOwner()) {
        m_OwnerKnocked = true;
        for (NetworkSword* item : std::vector<NetworkSword*>(m_Items)) item->OwnerOnDeath();
        // Only a scripted source has hold flags to save; for any other source the cast gives null
        // and nothing is recorded.
        if (auto* scripted = dynamic_cast<ScriptedPoseSource*>(m_Source)) {
            // Kept until the knock-down ends, or until the next life if it ends in death.
            m_KnockHeldSword = m_KnockHeldSword || scripted->holdSword;
            // The OR matters when a second knock-down arrives before recovery: holdShield is
            // already false by then, and a plain assignment would forget the shield.
            m_KnockHeldShield = m_KnockHeldShield || scripted->holdShield;
            scripted->holdSword = false;
            scripted->holdShield = false;
        }
    }
    if (s_Local == this && IsLocalHuman()) {
        if (LocalPlayerRig* rig = LocalPlayerRig::Instance()) {
            PhysProp::DropHeld(Hand::Left);
            PhysProp::DropHeld(Hand::Right);
            rig->SetControlsEnabled(false);
            rig->SendHaptic(Hand::Left, k_KnockPulse, k_KnockPulseTime);
            rig->SendHaptic(Hand::Right, k_KnockPulse, k_KnockPulseTime);
            Toast("Knocked down", current.downFor + k_KnockToastExtra);
        }
    }
}

// For a dead player only m_OwnerKnocked is cleared; the recorded holds stay as they are and the
// controls are not switched back on here.
void NetworkPlayer::RecoverFromKnock() {
    m_OwnerKnocked = false;
    if (IsDead()) return;
    if (auto* scripted = dynamic_cast<ScriptedPoseSource*>(m_Source)) {
        // A hold returns only if it was recorded and its hand still works. With sword and shield
        // both recorded and the left hand lost, holdSword becomes true, holdShield stays false and
        // m_CutHeldShield becomes true.
        scripted->holdSword = m_KnockHeldSword && Dismember->HandUsable(Hand::Right);
        scripted->holdShield = m_KnockHeldShield && Dismember->HandUsable(Hand::Left);
        // A hold that a lost hand keeps from coming back is the cut's to return at the next life.
        m_CutHeldSword = m_CutHeldSword || (m_KnockHeldSword && !scripted->holdSword);
        m_CutHeldShield = m_CutHeldShield || (m_KnockHeldShield && !scripted->holdShield);
        // Cleared only after the cut flags have read them, and needed because the next knock-down
        // ORs into these values.
        m_KnockHeldSword = false;
        m_KnockHeldShield = false;
    }
    if (s_Local == this && IsLocalHuman()) {
        if (LocalPlayerRig* rig = LocalPlayerRig::Instance()) rig->SetControlsEnabled(true);
    }
    for (NetworkSword* item : std::vector<NetworkSword*>(m_Items)) item->OwnerRecall();
}

// Decides whether a hit that was not blocked knows a hand to disarm, then passes that hand and the
// blow's direction to the items.
void NetworkPlayer::OwnerStruck(const HitReport& r) {
    if (!IsOwner() || IsDead() || r.blocked) return;
    const auto& volumes = m_Cfg.anatomy.volumes;
    // The volume index comes from the report, so it is checked before it is used on this peer's
    // own table.
    if (r.volume >= volumes.size()) return;
    const Bone bone = volumes[r.volume].bone;
    const int limb = Limbs::Of(bone);
    const float armImpairment = (limb == Limbs::ArmL || limb == Limbs::ArmR) ? Health->Impairment(limb) : 0.0f;
    const Hand struck = PlayerVitals::DisarmedHand(bone, r.damage, m_Cfg.handling.disarmDamage, armImpairment);
    if (struck == Hand::None) return;
    // The limit is a squared speed, so it stands for 0.01 m/s. A blade at 0.005 m/s gives 0.000025
    // and falls back to penetrationDir.
    const eng::Vec3 blow = eng::LengthSquared(r.bladeVelocity) > k_MinBlowSquared ? r.bladeVelocity : r.penetrationDir;
    for (NetworkSword* item : std::vector<NetworkSword*>(m_Items)) item->OwnerDisarm(struck, blow);
}

void NetworkPlayer::OnHitReport(const HitReport& r) {
    if (CombatDebugView* view = CombatDebugView::Instance()) view->AddHit(r);
    // The combat feedback shows hits once it exists; the local victim may still lose its grip.
    if (s_Local == this && r.victimObjectId == NetId()) OwnerStruck(r);
}

void NetworkPlayer::OnClashReport(const ClashReport& r) {
    if (CombatDebugView* view = CombatDebugView::Instance()) view->AddClash(r);
}

void NetworkPlayer::OnParryStun(const eng::Vec3& impulseDir, const uint64_t& itemObjectId) {
    for (NetworkSword* item : std::vector<NetworkSword*>(m_Items)) {
        if (item->NetId() == itemObjectId) item->OwnerParryStun(impulseDir);
    }
}

// The shared award statics and the account are updated whichever player the call arrives on; only
// the toast needs the local one.
void NetworkPlayer::OnCoinsAwarded(const int32_t& amount, const int32_t& balance) {
    s_LastAward = amount;
    s_AwardCount += 1;
    if (AccountService* accounts = AccountService::Instance()) accounts->ApplyAward(amount, balance);
    if (s_Local == this) Toast(fmt::format("+{0} coins  (balance {1})", amount, balance), k_ToastSeconds);
    eng::LogInfo("[Quillmarch] +{0} coins for a kill (balance {1})", amount, balance);
}

void NetworkPlayer::OnReportPlayer(const uint64_t& targetObjectId) {
    // The outcome travels as a byte that OnReportResult casts back, so both ends must agree on the
    // values of ReportOutcome.
    ReportResultRpc(static_cast<uint8_t>(ServerModeration::Instance().PlayerReport(this, targetObjectId)));
}

void NetworkPlayer::OnReportResult(const uint8_t& outcome) {
    if (s_Local != this) return;
    switch (static_cast<ReportOutcome>(outcome)) {
        case ReportOutcome::Sent:
            Toast("Report sent. Thank you.", k_ToastSeconds);
            break;
        case ReportOutcome::TooSoon:
            Toast("You reported someone a moment ago: wait a little.", k_ToastSeconds);
            break;
        // Also catches a byte that matches no known outcome.
        default:
            Toast("That player cannot be reported.", k_ToastSeconds);
            break;
    }
}

void NetworkPlayer::OnDebugSuicide() {
    GameSession* session = GameSession::Instance();
    if (session == nullptr) return;
    FatalWound wound = FatalWound::From(DeathCause::Debug);
    wound.flags = wound.flags | WoundFlags::Self;
    session->Kill(this, wound);
}

}  // namespace qm
