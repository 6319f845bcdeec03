#pragma once
// The replicated object of one held item of a player: a melee weapon, a shield, a bow or a
// crossbow. The server spawns one per loadout slot, owned by the player's client. Only the owning
// peer simulates the item's body, driven by its physics follower toward the holding hand or resting
// in its holster; it samples the body every physics step and sends the samples in batches of at
// most six once per network tick. The server checks them, keeps them and relays them; every other
// peer moves a kinematic copy to the samples interpolated at its render time.
//
// Lists: All holds raw pointers that spawn adds and despawn removes; walk a copy when the walk may
// spawn or despawn.
//
// Sources: NetworkSword.cpp (creation, spawn, despawn, player resolution, authority, per-frame
// work), NetworkSwordHold.cpp (grabbing, support, letting go, throwing, disarm, parry stun, recall,
// scripted grabs), NetworkSwordStream.cpp (physics-step sampling, batching, sending, relay,
// proxy display, trail), NetworkSwordGrips.cpp (the grips the hand display asks for),
// NetworkSwordLodge.cpp (the lodging view every peer shows, anchors, entry points),
// NetworkSwordBorrow.cpp (pulling out of one's own body: requests, loans, the borrower's upkeep,
// returns, the server's watch), NetworkSwordSounds.cpp (drawing, sheathing and swing sounds),
// NetworkSwordGone.cpp (hiding a dead bot's items).

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/replication/NetCall.h"
#include "engine/replication/NetComponent.h"
#include "engine/replication/NetVar.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "game/config/GameConfig.h"
#include "game/config/SwordDefinition.h"
#include "game/core/Enums.h"
#include "game/net/SnapshotBuffer.h"
#include "game/net/records/BladeSample.h"
#include "game/net/records/BladeSampleBatch.h"
#include "game/net/records/PoseSnapshot.h"
#include "game/net/records/WireHand.h"
#include "game/weapons/SwordPhysicsFollower.h"
#include "game/weapons/rulings/HeldItemRules.h"

namespace eng {
class Collider;
class GameObject;
class GrabInteractable;
class GrabInteractor;
class Renderer;
class Rigidbody;
class Transform;
struct Collision;
}  // namespace eng

namespace qm {

class NetworkPlayer;
class ScriptedPoseSource;
class SwordCollisionGuard;
class SwordLocalFeedback;
class SwordLodge;

class NetworkSword final : public eng::NetComponent {
public:
    static constexpr size_t k_SampleBufferCapacity = 160;
    static constexpr size_t k_TrailLength = 40;
    static constexpr float k_SupportHaptic = 0.3f;          // amplitude when a second hand takes hold
    static constexpr float k_SupportHapticTime = 0.04f;     // s
    static constexpr float k_PullTimeout = 1.5f;            // s a pull request waits for its answer
    static constexpr float k_MinParryDirection = 0.00001f;  // m/s below which a parry pushes nowhere
    static constexpr float k_ShieldRestoreDelay = 0.3f;     // s after a shield lodging ends

    // One recent blade-tip position and its speed, m/s.
    struct TrailPoint {
        eng::Vec3 tip;
        float speed = 0.0f;
    };

    NetworkSword();
    // Leaves the list of all items however it goes, also with a scene dropped without its
    // callbacks, so that nothing reads an item that is gone.
    ~NetworkSword() override;

    static const std::vector<NetworkSword*>& All() { return s_All; }

    // Settings of the item template.
    ItemKind kind = ItemKind::Sword;
    std::optional<SwordDefinition> definition;
    eng::Ref<eng::Rigidbody> body;
    eng::Ref<SwordPhysicsFollower> follower;
    eng::Ref<eng::GrabInteractable> interactable;
    // The owner's blade physics beside the follower; each may be missing.
    eng::Ref<SwordCollisionGuard> guard;
    eng::Ref<SwordLocalFeedback> feedback;
    eng::Ref<SwordLodge> lodge;

    // Replicated state; the server writes all of it.
    eng::NetVar<uint64_t> PlayerObjectId{this, eng::NetWrite::Server};
    eng::NetVar<uint8_t> Slot{this, eng::NetWrite::Server};  // a LoadoutSlot
    eng::NetVar<uint64_t> Borrower{this, eng::NetWrite::Server};
    eng::NetVar<double> BorrowedAt{this, eng::NetWrite::Server};

    SnapshotBuffer<BladeSample> Remote{k_SampleBufferCapacity};
    std::deque<TrailPoint> Trail;  // oldest first, read by the combat debug view

    // Properties.
    NetworkPlayer* Player() const;
    bool IsShield() const { return kind == ItemKind::Shield; }
    bool IsRanged() const;
    bool Strikes() const;
    LoadoutSlot GetLoadoutSlot() const { return static_cast<LoadoutSlot>(Slot.Value()); }
    const SwordDefinition& Def() const;
    std::string WeaponId() const;
    int32_t CombatId() const { return static_cast<int32_t>(static_cast<uint32_t>(NetId())); }
    Hand OwnerHeldHand() const;
    Hand OwnerSupportHand() const;
    float OwnerSeparation() const;
    bool OwnerThrown() const { return m_Throw.thrown; }
    const GripPose& GripOffset() const;
    const std::vector<eng::Ref<eng::Collider>>& Colliders() const { return m_Colliders; }
    ItemPose Holster() const;
    Hand ViewHeldHand() const;
    bool Borrowed() const { return Borrower.Value() != 0; }
    bool ViewLodged() const { return m_ViewLodged; }
    eng::Transform* ViewAnchor() const;
    // Lent to this peer's local player (NetworkSwordBorrow.cpp).
    bool BorrowedByLocal() const;
    // This peer may try to pull the item out of its own local player (NetworkSwordBorrow.cpp).
    bool CanPullLocally() const;

    // Owner operations (ignored elsewhere).
    void OwnerReset();
    void OwnerRecall();
    void OwnerOnDeath();
    void OwnerRigJumped(const eng::Quat& r, eng::Vec3 t);
    void OwnerParryStun(eng::Vec3 dir);
    void OwnerDisarm(Hand struck, eng::Vec3 blow);
    void OwnerHeldBy(eng::Vec3 anchor, std::optional<float> localY, float force);
    void SetCollisionWith(NetworkSword* other, bool collide);

    // The hand display's grips.
    bool TryGetDisplayGrip(ItemPose& pose, Hand& hand) const;
    bool TryGetSupportGrip(const PoseSnapshot& raw, ItemPose& pose, Hand& hand) const;

    // Server: keeps a checked batch and relays it to everyone but the owner.
    void ServerAcceptSamples(const BladeSampleBatch& accepted);

    // The lodging view (NetworkSwordLodge.cpp): what this peer shows of the item stuck in a body
    // (bone 0..15) or a shield (bone 255); a change shows the coming out of the old lodging first.
    void ObserveLodge(bool lodged, uint64_t target, uint8_t bone, bool ripped, eng::Transform* anchor);
    // The transform a lodged item hangs from on this peer; none when it cannot be found here.
    eng::Transform* ResolveAnchor(uint64_t target, uint8_t bone) const;
    // The owner's physics step after the follower's: the lodge's step and the lodging view it
    // gives (no lodging while lent).
    void OwnerLodgeStep(float step);
    // Collision with a shield the blade bit into returns a moment after the bite ends, whether or
    // not the lodging view ever showed it (NetworkSwordLodge.cpp).
    void ScheduleShieldRestore(NetworkSword& shield);

    // Drawing, sheathing and swing sounds, each physics step of a striking item (NetworkSwordSounds.cpp).
    void WeaponSounds(float tipSpeed);

    // Loans of a weapon pulled out of a body (NetworkSwordBorrow.cpp). Server only.
    void ServerBeginBorrow(NetworkPlayer& victim);
    void ServerEndBorrow(std::string_view why);
    // The borrower gives the item back, once per loan.
    void ReturnToOwner();

    // Remote calls.
    void OnSubmitSamples(const BladeSampleBatch& batch);
    void OnRelaySamples(const BladeSampleBatch& batch);
    // A hand byte that is none of Hand's values drops the call; hand None is ignored
    // (NetworkSwordBorrow.cpp).
    void OnRequestPull(const WireHand& hand);
    void OnReturnBorrow();

    eng::NetCall<&NetworkSword::OnSubmitSamples> SubmitSamplesRpc{this, eng::CallTarget::Server,
                                                                  eng::Delivery::Unreliable};
    eng::NetCall<&NetworkSword::OnRelaySamples> RelaySamplesRpc{this, eng::CallTarget::List, eng::Delivery::Unreliable};
    eng::NetCall<&NetworkSword::OnRequestPull> RequestPullRpc{this, eng::CallTarget::ServerFromAnyone};
    eng::NetCall<&NetworkSword::OnReturnBorrow> ReturnBorrowRpc{this, eng::CallTarget::Server};

protected:
    void OnCreate() override;
    void OnSpawned() override;
    void OnDespawned() override;
    void OnOwnershipGained() override;
    void OnOwnershipLost() override;
    void OnFrame() override;
    void OnLateFrame() override;
    void OnPhysicsStep() override;

private:
    // Resolution and authority.
    bool TryResolvePlayer();
    void ConfigureAuthority();
    bool InteractableWanted() const;
    // The owner's own reasons to offer the grab, pulling out aside.
    bool OwnInteractableWanted() const;
    void CancelSelection();

    // Holding.
    void OwnerUpdate(float dt);
    void OnSelectEntered(eng::GrabInteractor& interactor);
    void OnSelectExited(eng::GrabInteractor& interactor);
    void OwnerGrab(eng::Transform* attach, Hand hand);
    void OwnerSupport(eng::Transform* attach, Hand hand);
    void OwnerLetGo();
    void TryScriptedGrab(ScriptedPoseSource& source);
    ScriptedPoseSource* ScriptedSource() const;
    bool HandUsable(Hand hand) const;
    void OnContact(const eng::Collision& collision);
    void Haptic(Hand hand, float amplitude, float seconds) const;

    // Streaming.
    void SendQueued();
    void Flush();
    void OwnerFixedStep(float step);
    void ProxyFixedStep();
    void RecordTrail(float step);
    // Adds the batch's samples to Remote, feeds the clock and prunes.
    void TakeSamples(const BladeSampleBatch& batch);
    std::vector<eng::ClientId> RelayTargets() const;

    // The lodging view's pieces (NetworkSwordLodge.cpp).
    void OnLodged(uint64_t target, uint8_t bone, eng::Transform* anchor);
    void OnUnlodged(bool ripped);
    // Ends the drip that runs from the entry while the blade stays in.
    void StopDrip();
    // Where the blade enters the victim's body now, and the outward direction there.
    eng::Vec3 EntryPoint(NetworkPlayer* victim, eng::Vec3& outward);

    // Loans (NetworkSwordBorrow.cpp).
    void ServerBorrowWatch();
    void BorrowerUpdate();
    void ResumeAfterBorrow();
    // The victim's client: a local hand grabbed the item while it may be pulled out.
    void RequestPull(eng::GrabInteractor& interactor, Hand hand);

    // Hiding a dead bot's items (NetworkSwordGone.cpp).
    void UpdateGone();

    static inline std::vector<NetworkSword*> s_All;

    eng::Ref<NetworkPlayer> m_Player;
    GameConfig m_Cfg;
    BladeSampleBatch m_Batch = BladeSampleBatch::Create();
    std::vector<eng::Ref<eng::Collider>> m_Colliders;
    int32_t m_LastSentTick = -1;
    bool m_Registered = false;
    Hand m_RemoteHeld = Hand::None;
    eng::Vec3 m_LastTip{0.0f};
    bool m_HasLastTip = false;
    BladeSample m_PrevOwnSample;
    bool m_HasPrevOwnSample = false;
    ThrowWatch m_Throw;  // m_Thrown, m_ThrownSince and m_RestTimer together

    // Pulling out and lending.
    Hand m_PullHand = Hand::None;
    eng::Ref<eng::GameObject> m_PullAttach;  // the pulling hand's attach point
    float m_PullRequested = -1.0f;           // game time of a pending pull request; below 0 none
    float m_PullStart = 0.0f;
    bool m_ReturnSent = false;
    bool m_LostOwnership = false;
    bool m_ServerDestroyWithOwner = true;

    // The lodging view.
    bool m_ViewLodged = false;
    uint64_t m_ViewTarget = 0;
    uint8_t m_ViewBone = 0;
    eng::Ref<eng::GameObject> m_ViewAnchor;  // its transform is the anchor
    eng::Vec3 m_ViewWoundL{0.0f};
    eng::Vec3 m_ViewOutL{0.0f};
    eng::Ref<eng::GameObject> m_LodgeDrip;
    eng::Ref<NetworkSword> m_IgnoredShield;
    float m_RestoreShieldAt = -1.0f;

    // What the last received sample said (other peers).
    bool m_ProxyLodged = false;
    eng::Ref<eng::GameObject> m_ProxyAnchor;
    bool m_RemoteHolstered = false;
    bool m_RemoteThrown = false;
    int32_t m_HolsterSkip = 0;

    // Weapon sounds.
    float m_TipSpeed = 0.0f;
    float m_LastSwing = 0.0f;
    bool m_SwingArmed = true;
    int8_t m_HolsterState = -1;

    // A dead bot's items hidden.
    bool m_Gone = false;
    std::vector<eng::Ref<eng::Renderer>> m_GoneRenderers;
    std::vector<eng::Ref<eng::Collider>> m_GoneColliders;

    float m_NoGripUntil = 0.0f;  // game time before which a disarmed hand cannot grab again

    std::vector<eng::Subscription> m_Subscriptions;  // select handlers, while spawned
    eng::Subscription m_Contact;                     // the body's contacts, for the end of a throw
};

}  // namespace qm
