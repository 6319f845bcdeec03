#pragma once
// The replicated object of one player in a room: one per connected human and one for the training
// dummy. The server's game rules create it, hand it to the connecting client as owner (the dummy
// stays the server's) and write its life, health, name and body; the server's combat authority
// writes its health, cuts and knock-downs. The owner drives the body from a pose source (the headset
// rig, or a scripted body for bots and the self-test), streams one pose per network tick and feels
// its injuries; every other peer shows the player from the received poses.
//
// Lists: All holds raw pointers that spawn adds and despawn removes. A caller that may spawn or
// despawn objects while it walks All or Items() walks a copy.
//
// Sources: NetworkPlayer.cpp (creation, spawn, despawn, accessors, item registry),
// NetworkPlayerLife.cpp (rig hooks, life, death, respawn, cuts, name and body),
// NetworkPlayerPose.cpp (late-frame step, owner pose building and sending, received poses),
// NetworkPlayerDisplay.cpp (showing a pose, hit volumes, holsters, the nearest opponent),
// NetworkPlayerInjury.cpp (health, injuries, movement, breath, vitals, impalement),
// NetworkPlayerCalls.cpp (knock-downs, struck hands, reports, coins, self-kill),
// NetworkPlayerTreatment.cpp (the hands' per-frame work, pouches and supplies, pressing wounds,
// bandages), NetworkPlayerGrapples.cpp (grapple attempts and their answers, holds on this player).

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/replication/NetCall.h"
#include "engine/replication/NetComponent.h"
#include "engine/replication/NetVar.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "game/body/pose/BodyStateEstimator.h"
#include "game/body/pose/Skeleton.h"
#include "game/combat/BodyVolumes.h"
#include "game/combat/HealthModel.h"
#include "game/config/GameConfig.h"
#include "game/core/DismemberState.h"
#include "game/core/Enums.h"
#include "game/net/SnapshotBuffer.h"
#include "game/net/records/HealthState.h"
#include "game/net/records/KnockState.h"
#include "game/net/records/PlayerLifeState.h"
#include "game/net/records/PlayerName.h"
#include "game/net/records/PoseSnapshot.h"
#include "game/net/records/Reports.h"
#include "game/net/records/WireHand.h"
#include "game/net/records/WireSupply.h"
#include "game/net/tracking/HandTrackingFilter.h"
#include "game/net/tracking/HeadTrackingFilter.h"
#include "game/player/rulings/PlayerVitals.h"
#include "game/weapons/SwordPhysicsFollower.h"

namespace eng {
class Joint;
class Rigidbody;
class Transform;
}  // namespace eng

namespace qm {

class AvatarView;
class HealthBar;
class IPoseSource;
class LocalPlayerRig;
class NetworkSword;
class WorldText;

class NetworkPlayer final : public eng::NetComponent {
public:
    static constexpr size_t k_PoseBufferCapacity = 160;
    static constexpr float k_ImpaledFor = 0.15f;        // s an item shown stuck in the body counts as impaling
    static constexpr float k_ImpaleHapticEvery = 0.3f;  // s
    static constexpr float k_ToastSeconds = 2.5f;       // s of a coin or report toast
    static constexpr float k_KnockToastExtra = 0.45f;   // s: the fall, added to the time down
    static constexpr float k_GutsHapticEvery = 1.1f;    // s
    static constexpr float k_GaspMin = 1.3f;            // s between gasps
    static constexpr float k_GaspMax = 2.1f;

    // Self-treatment and grapples (NetworkPlayerTreatment.cpp, NetworkPlayerGrapples.cpp).
    static constexpr float k_GripUpToDown = 0.65f;      // grip value that closes an open hand
    static constexpr float k_GripDownToUp = 0.3f;       // a closed hand opens at or below it
    static constexpr float k_ClaimFor = 0.35f;          // s a hand that reached for a pouch or a grab stays occupied
    static constexpr float k_SupplyAskedFor = 1.0f;     // s after asking that a release still stows
    static constexpr float k_GrabWait = 0.7f;           // s an unconfirmed grab waits
    static constexpr float k_PressGrip = 0.55f;         // grip value of a hand that presses
    static constexpr float k_PressEvery = 0.18f;        // s between press requests of a hand
    static constexpr float k_BleedHintRate = 0.8f;      // HP/s of bleeding that earns the hint
    static constexpr float k_NoBleedRate = 0.02f;       // HP/s at or below which nothing is pressed
    static constexpr float k_BareHandHintAfter = 3.0f;  // s of bare pressing before the hint
    static constexpr float k_HoldHapticEvery = 0.25f;   // s

    // A hand's grapple attempt by the owner.
    struct Grab {
        eng::Ref<NetworkPlayer> target;
        eng::Ref<NetworkSword> weapon;  // none for a bare hand
        Hand targetHand = Hand::None;
        bool confirmed = false;  // the server accepted it
        float since = 0.0f;      // game time of the attempt
    };

    // A hold that one grabber hand has on this player.
    struct Hold {
        uint64_t grabberId = 0;  // the grabbing player's object
        Hand grabberHand = Hand::None;
        Hand hand = Hand::None;         // this player's hand that is held
        eng::Ref<NetworkSword> weapon;  // this player's item that is held, or none
        float localY = 0.0f;            // where along that item, in its frame
    };

    // A gore piece carried in one hand as another peer shows it.
    struct Carried {
        eng::Ref<eng::Rigidbody> body;
        eng::Vec3 localPos{0.0f};
        eng::Quat localRot = eng::Quat::Identity();
        bool heavy = false;
        eng::Ref<eng::Rigidbody> anchor;  // heavy pieces only
        eng::Ref<eng::Joint> joint;       // heavy pieces only
    };

    NetworkPlayer();
    ~NetworkPlayer() override;

    // Every player spawned on this peer, in spawn order.
    static const std::vector<NetworkPlayer*>& All() { return s_All; }
    // The player this peer drives as its own human (or the self-test's); none when there is none.
    static NetworkPlayer* Local() { return s_Local; }
    // The first spawned human (not a bot) owned by that client; none when it has none.
    static NetworkPlayer* HumanOf(eng::ClientId client);
    static int32_t LastAward() { return s_LastAward; }
    static int32_t AwardCount() { return s_AwardCount; }
    // 0 for Left, 1 for any other value.
    static int Index(Hand hand) { return HandIndex(hand); }
    // A headset display device is active (false on the desktop).
    static bool XRActive();

    // Set in the editor; each may be missing.
    eng::Ref<AvatarView> avatar;
    eng::Ref<HealthBar> overheadBar;
    eng::Ref<HealthBar> wristBar;
    eng::Ref<WorldText> nameLabel;

    // Replicated state; the server writes all of it.
    eng::NetVar<PlayerLifeState> Life{this, eng::NetWrite::Server};
    eng::NetVar<HealthState> Health{this, eng::NetWrite::Server};
    eng::NetVar<bool> IsBot{this, eng::NetWrite::Server};
    eng::NetVar<DismemberState> Dismember{this, eng::NetWrite::Server};
    eng::NetVar<PlayerName> DisplayName{this, eng::NetWrite::Server};
    eng::NetVar<uint8_t> Body{this, eng::NetWrite::Server};  // a BodyType
    eng::NetVar<KnockState> Knock{this, eng::NetWrite::Server};

    // Blade velocity of the last unblocked hit of 0.5 or more on this player; severed parts fly
    // along it.
    eng::Vec3 LastHitBladeVelocity{0.0f};
    int32_t ServerSlot = 0;  // the spawn slot the game rules gave this player

    // Identity and state.
    int32_t CombatId() const { return static_cast<int32_t>(static_cast<uint32_t>(NetId())); }
    std::string Name() const;
    bool IsDead() const { return Life->dead; }
    bool IsLocalHuman() const;
    KnockState LiveKnock() const;
    bool Knocked() const;
    IPoseSource* Source() const { return m_Source; }
    const PoseSnapshot& DisplayPose() const { return m_DisplayPose; }
    bool HasDisplayPose() const { return m_HasDisplayPose; }
    eng::Transform* HandBone(int index) const;

    // Item registry: the items call these when they find their player and when they despawn.
    void AddItem(NetworkSword* item);
    void RemoveItem(NetworkSword* item);
    NetworkSword* ItemIn(LoadoutSlot slot) const;
    const std::vector<NetworkSword*>& Items() const { return m_Items; }
    NetworkSword* Primary() const { return ItemIn(LoadoutSlot::Primary); }
    NetworkSword* Secondary() const { return ItemIn(LoadoutSlot::Secondary); }

    // Pose streaming and display.
    void ServerAcceptPose(const PoseSnapshot& s);
    static bool Lags(const NetworkSword* item, Hand hand, float distance);
    bool HandTrusted(Hand hand) const;
    const BodyVolumes* GetDisplayVolumes();
    void HipFrame(eng::Vec3& pelvis, eng::Quat& yawRot) const;
    ItemPose HolsterPose(const NetworkSword* item) const;
    ItemPose HolsterPose(const NetworkSword* item, LoadoutSlot slot) const;
    ItemPose StandingHolsterPose(const NetworkSword* item, LoadoutSlot slot) const;
    std::optional<eng::Vec3> NearestOpponentHead() const;

    // Injuries and feedback.
    void ServerSetHealth(const HealthModel& model, Supply left, Supply right);
    float OwnerGripStrength(Hand held, Hand support) const;
    void OwnerStruck(const HitReport& r);
    void NotifyImpaled();
    static bool Crossed(uint8_t before, uint8_t after) { return PlayerVitals::Crossed(before, after); }

    // Self-treatment and grapples, as this peer sees them.
    // A registered item has `hand` as its held or support hand (NetworkPlayerTreatment.cpp).
    bool HoldsItem(Hand hand) const;
    // False for None; true while the hand holds a supply, has a grapple attempt, or reached for a
    // pouch or a grapple within the last k_ClaimFor seconds (NetworkPlayerTreatment.cpp).
    bool HandOccupied(Hand hand) const;
    bool PressingWound(Hand hand) const;
    // Whether a pouch is within reach of `p`, and which (NetworkPlayerTreatment.cpp).
    bool PouchAt(eng::Vec3 p, Supply& kind) const;
    // A confirmed grapple of that hand, and the grabbed item's transform (NetworkPlayerGrapples.cpp).
    bool GrabbingWith(Hand hand) const;
    eng::Transform* GrabbedView(Hand hand) const;
    const std::vector<Hold>& Holds() const { return m_Holds; }
    const Grab& GrabOf(Hand hand) const { return m_Grab[static_cast<size_t>(Index(hand))]; }
    // The toast after a bandage or tourniquet went on, `left` of that kind remaining.
    static std::string BandagedText(uint8_t left, bool tourniquet, bool stump);

    // Carrying gore (NetworkPlayerCarry.cpp). The owner's gore grabber starts and ends a carry;
    // every other peer shows the piece in that hand. ResetInteractions clears every interaction at
    // death, respawn, despawn and knock-down and sends nothing.
    void OwnerCarry(Hand hand, eng::Rigidbody* body, eng::Vec3 grabPoint, bool heavy);
    void OwnerDrop(Hand hand, eng::Rigidbody* body);
    eng::Transform* CarriedView(Hand hand) const;
    void ReleaseAllCarried();
    void ResetInteractions();

    // Remote calls. The handlers are public so that the call declarations can name them.
    void OnSubmitPose(const PoseSnapshot& s);
    void OnRelayPose(const PoseSnapshot& s);
    void OnHitReport(const HitReport& r);
    void OnClashReport(const ClashReport& r);
    void OnParryStun(const eng::Vec3& impulseDir, const uint64_t& itemObjectId);
    void OnCoinsAwarded(const int32_t& amount, const int32_t& balance);
    void OnReportPlayer(const uint64_t& targetObjectId);
    void OnReportResult(const uint8_t& outcome);
    void OnDebugSuicide();
    // Self-treatment and grapples. A Hand or Supply byte that is none of its values drops the call.
    void OnTakeSupply(const WireHand& hand, const WireSupply& kind);
    void OnStowSupply(const WireHand& hand);
    void OnPressWound(const WireHand& hand);
    void OnBandaged(const uint8_t& bone, const eng::Vec3& local, const uint8_t& left, const bool& tourniquet,
                    const bool& stump);
    void OnGrapple(const WireHand& hand, const uint64_t& targetId, const uint64_t& weaponId,
                   const WireHand& targetHand);
    void OnGrappleEnd(const WireHand& hand);
    void OnGrappleResult(const WireHand& hand, const uint64_t& targetId, const uint64_t& weaponId,
                         const WireHand& targetHand, const bool& on);
    void OnGrappled(const uint64_t& grabberId, const WireHand& grabberHand, const uint64_t& weaponId,
                    const WireHand& targetHand, const float& localY, const bool& on);
    // Carrying gore (NetworkPlayerCarry.cpp). A carry that names no hand, or a pose that is not
    // finite, is ignored; such a drop is not placed.
    void OnCarry(const GoreCarry& c);
    void OnCarryRelay(const GoreCarry& c);
    void OnDrop(const WireHand& hand, const bool& placed, const eng::Vec3& pos, const eng::Quat& rot,
                const eng::Vec3& vel, const eng::Vec3& ang);
    void OnDropRelay(const WireHand& hand, const bool& placed, const eng::Vec3& pos, const eng::Quat& rot,
                     const eng::Vec3& vel, const eng::Vec3& ang);

    eng::NetCall<&NetworkPlayer::OnSubmitPose> SubmitPoseRpc{this, eng::CallTarget::Server, eng::Delivery::Unreliable};
    eng::NetCall<&NetworkPlayer::OnRelayPose> RelayPoseRpc{this, eng::CallTarget::NotOwner, eng::Delivery::Unreliable};
    eng::NetCall<&NetworkPlayer::OnHitReport> HitReportRpc{this, eng::CallTarget::Everyone};
    eng::NetCall<&NetworkPlayer::OnClashReport> ClashReportRpc{this, eng::CallTarget::Everyone};
    eng::NetCall<&NetworkPlayer::OnParryStun> ParryStunRpc{this, eng::CallTarget::Owner};
    eng::NetCall<&NetworkPlayer::OnCoinsAwarded> CoinsAwardedRpc{this, eng::CallTarget::Owner};
    eng::NetCall<&NetworkPlayer::OnReportPlayer> ReportPlayerRpc{this, eng::CallTarget::Server};
    eng::NetCall<&NetworkPlayer::OnReportResult> ReportResultRpc{this, eng::CallTarget::Owner};
    eng::NetCall<&NetworkPlayer::OnDebugSuicide> DebugSuicideRpc{this, eng::CallTarget::Server};
    eng::NetCall<&NetworkPlayer::OnTakeSupply> TakeSupplyRpc{this, eng::CallTarget::Server};
    eng::NetCall<&NetworkPlayer::OnStowSupply> StowSupplyRpc{this, eng::CallTarget::Server};
    eng::NetCall<&NetworkPlayer::OnPressWound> PressWoundRpc{this, eng::CallTarget::Server, eng::Delivery::Unreliable};
    eng::NetCall<&NetworkPlayer::OnBandaged> BandagedRpc{this, eng::CallTarget::Everyone};
    eng::NetCall<&NetworkPlayer::OnGrapple> GrappleRpc{this, eng::CallTarget::Server};
    eng::NetCall<&NetworkPlayer::OnGrappleEnd> GrappleEndRpc{this, eng::CallTarget::Server};
    eng::NetCall<&NetworkPlayer::OnGrappleResult> GrappleResultRpc{this, eng::CallTarget::Owner};
    eng::NetCall<&NetworkPlayer::OnGrappled> GrappledRpc{this, eng::CallTarget::Owner};
    // Carrying gore.
    eng::NetCall<&NetworkPlayer::OnCarry> CarryRpc{this, eng::CallTarget::Server};
    eng::NetCall<&NetworkPlayer::OnCarryRelay> CarryRelayRpc{this, eng::CallTarget::NotOwner};
    eng::NetCall<&NetworkPlayer::OnDrop> DropRpc{this, eng::CallTarget::Server};
    eng::NetCall<&NetworkPlayer::OnDropRelay> DropRelayRpc{this, eng::CallTarget::NotOwner};

protected:
    void OnCreate() override;
    void OnSpawned() override;
    void OnDespawned() override;
    // The local human's hands: pouches, supplies, grapple attempts (NetworkPlayerTreatment.cpp).
    void OnFrame() override;
    void OnLateFrame() override;
    void OnPhysicsStep() override;

private:
    // Lifecycle and life changes.
    void SetupOwner();
    void HookRig(LocalPlayerRig& rig);
    void UnhookRig();
    void OnSuicideInput();
    void OnRecallInput(Hand hand);
    void OnRigJumped(const eng::Quat& rotation, eng::Vec3 translation);
    void SubscribeVariables();
    void UnsubscribeVariables();
    void OnLifeChanged(const PlayerLifeState& previous, const PlayerLifeState& current);
    void OnDismemberChanged(const DismemberState& previous, const DismemberState& current);
    void OnNameChanged(const PlayerName& previous, const PlayerName& current);
    void OnBodyChanged(const uint8_t& previous, const uint8_t& current);
    void ApplyLife(const PlayerLifeState& cur);
    void OnDied(const PlayerLifeState& cur, bool lateJoin);
    void FinishDeath();
    void OnRespawned(const PlayerLifeState& cur);
    void ApplyDismemberConsequences(const DismemberState& d);
    // A scripted body gets back, at a new life, the holds that cuts or a knock-down of the ended
    // life took away; without this a bot that lost an arm, or died on the ground, stays unarmed.
    void RestoreScriptedHolds();

    // Pose streaming and display.
    void OwnerUpdate(float dt);
    void RemoteUpdate();
    void Display(const PoseSnapshot& raw);
    // Adds a received or accepted pose to the buffer, prunes it and feeds the clock.
    void TakeRemotePose(const PoseSnapshot& s);
    void SetDisplayPose(const PoseSnapshot& s) { m_DisplayPose = s; }
    void SetHasDisplayPose(bool has) { m_HasDisplayPose = has; }

    // Injuries and feedback.
    void OnHealthChanged(const HealthState& previous, const HealthState& current);
    void ApplyInjuries(const HealthState& previous, const HealthState& current);
    void ApplyMoveScale();
    void UpdateBreath(const PoseSnapshot& s, float dt);
    void UpdateVitals();
    void UpdateImpaled();
    void OnKnockChanged(const KnockState& previous, const KnockState& current);
    void RecoverFromKnock();
    // A short text on the local rig's death-blackout display, when there is one.
    void Toast(const std::string& text, float seconds) const;
    void Haptic(Hand hand, float amplitude, float seconds) const;

    // Self-treatment (NetworkPlayerTreatment.cpp).
    void UpdateHands(LocalPlayerRig& rig);
    bool TryTakeSupply(LocalPlayerRig& rig, Hand hand, int i, eng::Vec3 p);
    // Late each frame with the pose just built, for the local human alive with avatar and rig.
    void UpdateSelfTreatment(const PoseSnapshot& s);

    // Carrying gore (NetworkPlayerCarry.cpp): the viewer's side.
    void BeginCarried(const GoreCarry& c);
    void EndCarried(int i, bool placed, eng::Vec3 pos = eng::Vec3(0.0f), eng::Quat rot = eng::Quat::Identity(),
                    eng::Vec3 vel = eng::Vec3(0.0f), eng::Vec3 ang = eng::Vec3(0.0f));
    // At the end of every Display with an avatar.
    void UpdateCarried();

    // Grapples (NetworkPlayerGrapples.cpp).
    void TryGrapple(Hand hand, int i, eng::Vec3 p);
    // Late each frame while alive, on the owner: held items are pulled toward their grabbers.
    void ApplyHolds();

    static inline std::vector<NetworkPlayer*> s_All;
    static inline NetworkPlayer* s_Local = nullptr;
    static inline int32_t s_LastAward = 0;
    static inline int32_t s_AwardCount = 0;

    PoseSnapshot m_DisplayPose;
    bool m_HasDisplayPose = false;

    float m_LimpScale = 1.0f;
    float m_GutsOut = 0.0f;
    float m_NextGutsHaptic = 0.0f;
    std::array<float, 2> m_ArmStrength{1.0f, 1.0f};
    bool m_Grappled = false;
    bool m_Winded = false;
    float m_Exertion = 0.0f;
    float m_NextGasp = 0.0f;
    eng::Vec3 m_PrevHandL{0.0f};
    eng::Vec3 m_PrevHandR{0.0f};
    bool m_HasPrevHands = false;
    std::array<bool, 2> m_GripDown{};
    std::array<bool, 2> m_AtPouch{};
    std::array<float, 2> m_Claim{-10.0f, -10.0f};
    std::array<float, 2> m_SupplyAsked{-10.0f, -10.0f};
    std::array<Grab, 2> m_Grab{};
    std::vector<Hold> m_Holds;
    float m_NextHoldHaptic = 0.0f;
    std::array<bool, 2> m_Carrying{};
    std::array<Carried, 2> m_Carried{};
    bool m_Tilted = false;
    bool m_OwnerKnocked = false;
    bool m_KnockHeldSword = false;
    bool m_KnockHeldShield = false;
    bool m_CutHeldSword = false;  // a scripted hold that a lost hand took away in this life
    bool m_CutHeldShield = false;
    eng::Vec3 m_TiltPivot{0.0f};
    eng::Vec3 m_TiltLift{0.0f};
    eng::Quat m_TiltTurn = eng::Quat::Identity();
    std::vector<NetworkSword*> m_Items;
    GameConfig m_Cfg;
    IPoseSource* m_Source = nullptr;  // not owned: the rig, or the scripted source on this object
    std::optional<BodyStateEstimator> m_Estimator;
    std::optional<HandTrackingFilter> m_LeftFilter;
    std::optional<HandTrackingFilter> m_RightFilter;
    HeadTrackingFilter m_HeadFilter;
    SnapshotBuffer<PoseSnapshot> m_Remote{k_PoseBufferCapacity};
    Skeleton m_Skeleton;
    Skeleton m_RawSkeleton;
    BodyVolumes m_Volumes;
    int32_t m_VolumesFrame = -1;
    int32_t m_LastSentTick = -1;
    PlayerLifeState m_AppliedLife;
    bool m_LifeApplied = false;
    float m_LegMoveScale = 1.0f;
    float m_ImpaledUntil = 0.0f;
    bool m_Impaled = false;
    float m_NextImpaleHaptic = 0.0f;
    bool m_CorpseDue = false;
    bool m_CorpseRagdoll = false;
    std::array<float, 2> m_Pressing{0.0f, 0.0f};
    std::array<float, 2> m_NextPress{0.0f, 0.0f};
    float m_NextPressHaptic = 0.0f;
    bool m_BleedHintShown = false;
    bool m_BareHandHintShown = false;

    eng::Ref<LocalPlayerRig> m_HookedRig;
    std::vector<eng::Subscription> m_RigSubscriptions;
};

}  // namespace qm
