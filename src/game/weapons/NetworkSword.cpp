// Creation, spawn and despawn of a held item, the resolution of its player, who simulates it, and
// its work each frame.

#include "game/weapons/NetworkSword.h"

#include <algorithm>

#include "engine/interaction/GrabInteractable.h"
#include "engine/interaction/GrabInteractor.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/replication/NetEntity.h"
#include "engine/replication/NetSession.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"
#include "game/core/BodyTables.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/ServerCombat.h"
#include "game/weapons/SwordLodge.h"

namespace qm {

NetworkSword::NetworkSword() = default;
// OnDespawned takes the item off the list as well. This covers one destroyed while still listed,
// and erasing an absent item does nothing.
NetworkSword::~NetworkSword() { std::erase(s_All, this); }

NetworkPlayer* NetworkSword::Player() const { return m_Player.Get(); }

bool NetworkSword::IsRanged() const { return ItemKinds::IsRanged(kind); }

bool NetworkSword::Strikes() const { return ItemKinds::Strikes(kind); }

const SwordDefinition& NetworkSword::Def() const { return definition ? *definition : m_Cfg.sword; }

// A shield is named here because Def() would otherwise answer with a sword's definition.
std::string NetworkSword::WeaponId() const { return IsShield() ? std::string("shield") : Def().weaponId; }

// Only the owner's follower knows the hand, so other peers get None here. ViewHeldHand is the one
// that also answers for remote items.
Hand NetworkSword::OwnerHeldHand() const {
    const SwordPhysicsFollower* f = follower.Get();
    return IsOwner() && f ? f->HeldHand() : Hand::None;
}

Hand NetworkSword::OwnerSupportHand() const {
    const SwordPhysicsFollower* f = follower.Get();
    return IsOwner() && f && f->TwoHanded() ? f->SupportHand() : Hand::None;
}

float NetworkSword::OwnerSeparation() const {
    const SwordPhysicsFollower* f = follower.Get();
    return IsOwner() && f && f->IsHeld() ? f->Separation() : 0.0f;
}

const GripPose& NetworkSword::GripOffset() const {
    // Returned by reference, so the empty pose has to outlive the call.
    static const GripPose s_None;
    const SwordPhysicsFollower* f = follower.Get();
    return f ? f->GripOffset() : s_None;
}

// An item with no player yet answers with its own place, so a caller that moves it to its holster
// leaves it where it is.
ItemPose NetworkSword::Holster() const {
    const NetworkPlayer* player = Player();
    if (player) return player->HolsterPose(this);
    return ItemPose{GetTransform().Position(), GetTransform().Rotation()};
}

Hand NetworkSword::ViewHeldHand() const {
    // Tested before ownership, so a lent item shows in no hand through this call, even on the peer
    // that owns it.
    if (Borrowed()) return Hand::None;
    if (IsOwner()) {
        const SwordPhysicsFollower* f = follower.Get();
        return f ? f->HeldHand() : Hand::None;
    }
    return m_RemoteHeld;
}

eng::Transform* NetworkSword::ViewAnchor() const {
    eng::GameObject* anchor = m_ViewAnchor.Get();
    return anchor ? &anchor->GetTransform() : nullptr;
}

void NetworkSword::OnCreate() {
    // Has to come first: Def() falls back on m_Cfg.sword, and the follower's Init below takes its
    // figures from m_Cfg.
    m_Cfg = GameConfig::Instance();
    m_Batch = BladeSampleBatch::Create();
    if (!body) body = GetComponent<eng::Rigidbody>();
    if (!follower) follower = GetComponent<SwordPhysicsFollower>();
    eng::Rigidbody* b = body.Get();
    if (SwordPhysicsFollower* f = follower.Get()) {
        // The follower gets the body before Init, including one that was only just looked up
        // above.
        f->body = body;
        if (IsShield()) {
            f->Init(m_Cfg.handling, m_Cfg.shield);
        } else {
            f->Init(m_Cfg.handling, Def());
        }
    }
    if (b) {
        b->SetKinematic(true);
        m_Contact = b->Contacts().began.Subscribe([this](const eng::Collision& collision) { OnContact(collision); });
    }
    // Gathered once here for SetCollisionWith, which pairs these with another item's colliders.
    m_Colliders.clear();
    for (eng::Collider* collider : Object().GetComponentsInChildren<eng::Collider>(true)) {
        m_Colliders.emplace_back(collider);
    }
}

void NetworkSword::OnSpawned() {
    s_All.push_back(this);
    if (eng::GrabInteractable* grab = interactable.Get()) {
        m_Subscriptions.push_back(
            grab->selectEntered.Subscribe([this](eng::GrabInteractor& interactor) { OnSelectEntered(interactor); }));
        m_Subscriptions.push_back(
            grab->selectExited.Subscribe([this](eng::GrabInteractor& interactor) { OnSelectExited(interactor); }));
    }
    // The player's object may not have reached this peer yet. The result can be ignored because
    // OnFrame tries again until it is found.
    TryResolvePlayer();
    // Called here as well, because TryResolvePlayer reaches its own call only when it finds the
    // player.
    ConfigureAuthority();
}

void NetworkSword::OnDespawned() {
    std::erase(s_All, this);
    StopDrip();
    m_Subscriptions.clear();
    // m_Registered makes sure that only an item that was entered is taken out. It is cleared even
    // when the combat object has already gone.
    if (IsServer() && m_Registered) {
        if (ServerCombat* combat = ServerCombat::Instance()) combat->UnregisterSword(*this);
        m_Registered = false;
    }
    if (NetworkPlayer* player = Player()) player->RemoveItem(this);
}

bool NetworkSword::TryResolvePlayer() {
    // Once the link stands this returns at once, so the steps below run once for each link, not
    // each frame.
    if (Player()) return true;
    const eng::NetSession* session = Session();
    if (!session) return false;
    const eng::NetEntity* entity = session->FindObject(PlayerObjectId.Value());
    NetworkPlayer* player = entity ? entity->Object().GetComponent<NetworkPlayer>() : nullptr;
    if (!player) return false;
    m_Player = player;
    player->AddItem(this);
    if (IsServer() && !m_Registered) {
        if (ServerCombat* combat = ServerCombat::Instance()) {
            combat->RegisterSword(*this);
            m_Registered = true;
        }
    }
    // The grab depends on whose item this is, so it is worked out again now that the player is
    // known. OwnerReset follows, when the player link is already in place.
    ConfigureAuthority();
    if (IsOwner()) OwnerReset();
    return true;
}

bool NetworkSword::OwnInteractableWanted() const {
    if (!IsSpawned() || !IsOwner()) return false;
    const NetworkPlayer* player = Player();
    if (!player) return false;
    const NetworkPlayer* local = NetworkPlayer::Local();
    const bool lentToLocal = Borrowed() && local && Borrower.Value() == local->NetId();
    // Owning the item is not enough, since this peer may also own the items of players who are not
    // its local human. Such an item can be grabbed only while it is lent to the local player.
    return player->IsLocalHuman() || lentToLocal;
}

// A pending pull keeps the grab offered: the loan and the ownership that comes with it may reach
// this peer in different frames, and a grab switched off between them would drop the pull.
bool NetworkSword::InteractableWanted() const {
    // m_PullRequested holds the time at which a pull was asked for. A positive value means that
    // one is pending, and -1 that there is none.
    return OwnInteractableWanted() || CanPullLocally() || m_PullRequested > 0.0f;
}

void NetworkSword::ConfigureAuthority() {
    // Works in one direction only: a peer that does not simulate the item has its body made
    // kinematic, while an owner's body is left as it is.
    if (!IsSpawned() || !IsOwner()) {
        if (eng::Rigidbody* b = body.Get()) b->SetKinematic(true);
    }
    if (eng::GrabInteractable* grab = interactable.Get()) {
        const bool wanted = InteractableWanted();
        if (grab->Enabled() != wanted) grab->SetEnabled(wanted);
    }
}

void NetworkSword::CancelSelection() {
    eng::GrabInteractable* grab = interactable.Get();
    if (grab && grab->IsSelected()) grab->CancelSelections();
}

// The grab is cancelled before the follower is released, and the follower is asked again whether
// it still holds, since the cancelled selection may already have let go. The throw and the lodge
// are cleared too, so no owner's state lives on under the new owner.
void NetworkSword::OnOwnershipLost() {
    CancelSelection();
    if (SwordPhysicsFollower* f = follower.Get(); f && f->IsHeld()) f->Release();
    m_Throw.thrown = false;
    if (SwordLodge* l = lodge.Get()) l->Release(false);
    // Remembered for OnFrame, which calls ResumeAfterBorrow once this peer owns the item again and
    // the loan is over.
    m_LostOwnership = true;
    ConfigureAuthority();
}

void NetworkSword::OnOwnershipGained() { ConfigureAuthority(); }

void NetworkSword::OnFrame() {
    if (!IsSpawned()) return;
    // The loan is watched before anything else: a lender who left can no longer be resolved, and
    // the loan must still end.
    if (IsServer()) ServerBorrowWatch();
    // An item whose player cannot be found does nothing more this frame. Everything below may
    // count on Player().
    if (!Player() && !TryResolvePlayer()) return;
    UpdateGone();
    if (eng::GrabInteractable* grab = interactable.Get()) {
        const bool wanted = InteractableWanted();
        // Checked each frame, because a loan, a pull in reach or a pull timing out can change the
        // answer without any change of ownership.
        if (grab->Enabled() != wanted) grab->SetEnabled(wanted);
    }
    const float now = static_cast<float>(eng::Time::Now());
    if (!IsOwner()) {
        // A pull that is not answered within k_PullTimeout is given up, which also lets the grab
        // be switched off again.
        if (m_PullRequested > 0.0f && now - m_PullRequested > k_PullTimeout) m_PullRequested = -1.0f;
        return;
    }
    // Waits until the loan has ended and no pull is pending, so that the owner's state is not
    // restored in the middle of a handover.
    if (m_LostOwnership && !Borrowed() && m_PullRequested < 0.0f) ResumeAfterBorrow();
    // A pending pull counts as borrowing too: ownership can arrive a frame before the loan does,
    // and OwnerUpdate would then treat the item as this player's own.
    if (Borrowed() || m_PullRequested > 0.0f) {
        BorrowerUpdate();
    } else {
        OwnerUpdate(eng::Time::Delta());
    }
    // Only the owner gets this far, after its update for the frame has run.
    SendQueued();
}

void NetworkSword::SetCollisionWith(NetworkSword* other, bool collide) {
    if (!other || other == this) return;
    // The setting is made for each pair of colliders, so 3 on this item and 4 on the other take 12
    // calls. Colliders that no longer exist are passed over.
    for (const eng::Ref<eng::Collider>& mine : m_Colliders) {
        const eng::Collider* a = mine.Get();
        if (!a) continue;
        for (const eng::Ref<eng::Collider>& theirs : other->m_Colliders) {
            // The engine asks whether to ignore the pair, hence the inverted flag.
            if (const eng::Collider* b = theirs.Get()) eng::Physics::IgnoreCollision(*a, *b, !collide);
        }
    }
}

}  // namespace qm
