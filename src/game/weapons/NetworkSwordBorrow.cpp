// Pulling a weapon out of one's own body. The victim's client asks; the server lends the item to
// the victim for a short hold, moving its ownership to the victim's client; the victim holds and
// draws it out; the item goes back to its owner when the victim lets go, the hold ends, or the
// victim is gone. A lent item outlives its owner's departure until the loan ends.

#include <string>

#include "engine/interaction/GrabInteractable.h"
#include "engine/interaction/GrabInteractor.h"
#include "engine/physics/Rigidbody.h"
#include "engine/replication/NetEntity.h"
#include "engine/replication/NetSession.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Log.h"
#include "engine/system/Time.h"
#include "game/feedback/ImpactAudio.h"
#include "game/player/IPoseSource.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/ServerCombat.h"
#include "game/server/rulings/CombatNames.h"
#include "game/weapons/NetworkSword.h"

namespace qm {

namespace {

constexpr float k_LoanWait = 1.0f;             // s the victim's client waits for a loan it asked for
constexpr float k_LoanSlack = 1.0f;            // s past the hold time at which the server ends a loan
constexpr float k_PullSound = 0.9f;            // intensity of the squelch as the victim takes hold
constexpr float k_PullHaptic = 0.8f;           // amplitude
constexpr float k_PullHapticTime = 0.12f;      // s
constexpr float k_HoldOverHaptic = 0.5f;       // amplitude when the hold time ends the pull
constexpr float k_HoldOverHapticTime = 0.08f;  // s

float GameNow() { return static_cast<float>(eng::Time::Now()); }

// The item is held by the local player's hand while lent, so the pulses go to the local player.
void LocalHaptic(Hand hand, float amplitude, float seconds) {
    const NetworkPlayer* local = NetworkPlayer::Local();
    if (hand == Hand::None || !local) return;
    if (IPoseSource* source = local->Source()) source->SendHaptic(hand, amplitude, seconds);
}

bool LocalHandUsable(Hand hand) {
    const NetworkPlayer* local = NetworkPlayer::Local();
    return local && !local->IsDead() && local->Dismember->HandUsable(hand);
}

}  // namespace

bool NetworkSword::BorrowedByLocal() const {
    const NetworkPlayer* local = NetworkPlayer::Local();
    return Borrowed() && local && Borrower.Value() == local->NetId();
}

bool NetworkSword::CanPullLocally() const {
    if (!IsSpawned() || IsOwner() || Borrowed() || !Strikes()) return false;
    if (!m_ViewLodged || m_ViewBone == BladeSample::NoBone) return false;
    const NetworkPlayer* local = NetworkPlayer::Local();
    return local && local->IsLocalHuman() && !local->IsDead() && m_ViewTarget == local->NetId();
}

void NetworkSword::RequestPull(eng::GrabInteractor& interactor, Hand hand) {
    LocalPlayerRig* rig = LocalPlayerRig::Instance();
    if (!rig || hand == Hand::None || !CanPullLocally() || !LocalHandUsable(hand)) return;
    eng::Transform* attach = interactor.HasAttachTransform() ? &interactor.AttachTransform() : rig->GetHandAttach(hand);
    m_PullHand = hand;
    m_PullAttach = attach ? &attach->Object() : nullptr;
    m_PullRequested = GameNow();
    RequestPullRpc(WireHand{hand});
}

void NetworkSword::OnRequestPull(const WireHand& hand) {
    if (hand.value == Hand::None) return;
    if (ServerCombat* combat = ServerCombat::Instance()) combat->HandlePullRequest(*this, CallSender(), hand.value);
}

void NetworkSword::OnReturnBorrow() { ServerEndBorrow("let go"); }

void NetworkSword::ServerBeginBorrow(NetworkPlayer& victim) {
    eng::NetEntity* entity = Entity();
    eng::NetSession* session = Session();
    if (!IsServer() || Borrowed() || !entity || !session) return;
    // The item must outlive its owner's departure while it is lent.
    m_ServerDestroyWithOwner = entity->DestroyWithOwner();
    entity->SetDestroyWithOwner(false);
    Borrower.Set(victim.NetId());
    BorrowedAt.Set(ServerCombat::ServerNow());
    session->ChangeOwnership(*entity, victim.OwnerClientId());
}

void NetworkSword::ServerEndBorrow(std::string_view why) {
    eng::NetEntity* entity = Entity();
    eng::NetSession* session = Session();
    if (!IsServer() || !Borrowed() || !entity || !session) return;
    Borrower.Set(0);
    entity->SetDestroyWithOwner(m_ServerDestroyWithOwner);
    NetworkPlayer* player = Player();
    if (m_Cfg.logHitsToConsole) {
        eng::LogInfo("[Quillmarch] {0}'s {1} back to its owner ({2})", player ? player->Object().Name() : std::string(),
                     CombatNames::Of(kind), why);
    }
    if (!player || !player->IsSpawned()) {
        session->Despawn(*entity, true);
        return;
    }
    if (OwnerClientId() != player->OwnerClientId()) session->ChangeOwnership(*entity, player->OwnerClientId());
}

void NetworkSword::ServerBorrowWatch() {
    if (!IsServer() || !Borrowed()) return;
    const eng::NetSession* session = Session();
    if (!session) return;
    const float hold = m_Cfg.handling.pulledOutHoldTime;
    if (ServerCombat::ServerNow() - BorrowedAt.Value() > static_cast<double>(hold + k_LoanSlack)) {
        ServerEndBorrow("hold time over");
        return;
    }
    const eng::NetEntity* entity = session->FindObject(Borrower.Value());
    const NetworkPlayer* victim = entity ? entity->Object().GetComponent<NetworkPlayer>() : nullptr;
    if (!victim || victim->IsDead() || victim->OwnerClientId() != OwnerClientId()) ServerEndBorrow("victim gone");
}

void NetworkSword::ReturnToOwner() {
    if (m_ReturnSent) return;
    m_ReturnSent = true;
    ReturnBorrowRpc();
}

void NetworkSword::BorrowerUpdate() {
    SwordPhysicsFollower* f = follower.Get();
    if (f) f->TrackTarget();
    const float now = GameNow();
    if (m_PullRequested > 0.0f) {
        if (BorrowedByLocal()) {
            m_PullRequested = -1.0f;
            m_ReturnSent = false;
            const eng::GrabInteractable* grab = interactable.Get();
            const NetworkPlayer* local = NetworkPlayer::Local();
            eng::GameObject* attach = m_PullAttach.Get();
            eng::Rigidbody* b = body.Get();
            if (grab && grab->IsSelected() && local && !local->IsDead() && f && b) {
                b->SetKinematic(false);
                b->SetUseGravity(true);
                b->SetPose(GetTransform().Position(), GetTransform().Rotation());
                f->ResetGripShift();
                f->Hold(attach ? &attach->GetTransform() : nullptr, m_PullHand);
                m_PullStart = now;
                ImpactAudio::Play(ImpactSound::Squelch, GetTransform().Position(), k_PullSound);
                LocalHaptic(m_PullHand, k_PullHaptic, k_PullHapticTime);
            } else {
                ReturnToOwner();
            }
        } else if (now - m_PullRequested > k_LoanWait) {
            m_PullRequested = -1.0f;
            ReturnToOwner();
        }
        return;
    }
    if (!Borrowed() || !f || !f->IsHeld()) return;
    const bool holdOver = now >= m_PullStart + m_Cfg.handling.pulledOutHoldTime;
    if (!holdOver && LocalHandUsable(f->HeldHand())) return;
    const Hand hand = f->HeldHand();
    CancelSelection();
    f->Release();
    ReturnToOwner();
    if (holdOver) LocalHaptic(hand, k_HoldOverHaptic, k_HoldOverHapticTime);
}

void NetworkSword::ResumeAfterBorrow() {
    m_ReturnSent = false;
    m_LostOwnership = false;
    NetworkPlayer* player = Player();
    if (!player) return;
    if (eng::Rigidbody* b = body.Get()) {
        b->SetKinematic(false);
        b->SetUseGravity(true);
        b->SetPose(GetTransform().Position(), GetTransform().Rotation());
    }
    if (player->IsDead()) {
        OwnerOnDeath();
    } else if (ScriptedSource()) {
        OwnerReset();
    }
}

}  // namespace qm
