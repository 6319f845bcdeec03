/*
 * Turns tracked head and hand points into pose snapshots and carries them between machines. On the
 * owner, each late frame filters the points, estimates the rest of the body, displays the
 * resulting snapshot and submits it at most once per network tick. The server passes a submitted
 * pose to ServerCombat; ServerAcceptPose buffers it and relays it, and the other clients buffer
 * the relayed copy. Non-owners display a pose sampled from that buffer at render time. The physics
 * step separately moves the anchors of heavy carried pieces.
 */
#include <cmath>

#include "engine/physics/Rigidbody.h"
#include "engine/replication/NetSession.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"
#include "game/net/NetClock.h"
#include "game/phys/PhysHands.h"
#include "game/phys/PhysProp.h"
#include "game/player/LocalPlayerRig.h"
#include "game/player/NetworkPlayer.h"
#include "game/player/ScriptedPoseSource.h"
#include "game/server/ServerCombat.h"
#include "game/weapons/NetworkSword.h"

namespace qm {

namespace {

// Only ever sets a flag. Several sources can therefore report the same hand in any order, and a
// later false does not clear an earlier true.
void AddFlag(PoseSnapshot& s, PoseFlags flag, bool on) {
    if (on) s.flags = s.flags | flag;
}

// Every value other than Left maps to RightHolding, so callers must filter out Hand::None first.
PoseFlags HoldingFlag(Hand hand) { return hand == Hand::Left ? PoseFlags::LeftHolding : PoseFlags::RightHolding; }

}  // namespace

void NetworkPlayer::OnLateFrame() {
    // Runs before the spawn check, so it is reached on an unspawned player too.
    FinishDeath();
    if (!IsSpawned()) return;
    if (IsOwner()) {
        // An owner never shows received poses of its own player.
        if (m_Source != nullptr && m_Source->IsValid()) OwnerUpdate(eng::Time::Delta());
        return;
    }
    RemoteUpdate();
}

void NetworkPlayer::OwnerUpdate(float dt) {
    TrackedPoint head = m_Source->GetHead();
    TrackedPoint left = m_Source->GetHand(Hand::Left);
    TrackedPoint right = m_Source->GetHand(Hand::Right);

    // Comes before the filters and the snapshot, so a recovery on this frame precedes the pose
    // built below.
    if (m_OwnerKnocked && NetClock::Now() >= LiveKnock().End()) RecoverFromKnock();

    LocalPlayerRig* rig = LocalPlayerRig::Instance();
    // The cast to the interface makes both sides the same pointer type, so the comparison tests
    // for the same object.
    const bool fromRig = rig != nullptr && m_Source == static_cast<IPoseSource*>(rig);
    // Must precede the filter steps: the corrected hand points are what gets filtered, estimated,
    // shown and sent.
    if (s_Local == this && fromRig) {
        // A blocked physical hand pulls the hand pose towards itself.
        PhysHands::Obstructed(Hand::Left, left.position, left.rotation);
        PhysHands::Obstructed(Hand::Right, right.position, right.rotation);
    }
    // A scripted source is excluded because it reports its own tracked state, which is true once
    // it has been placed.
    if (!XRActive() && dynamic_cast<ScriptedPoseSource*>(m_Source) == nullptr) {
        // On the desktop the stand-in pose counts as tracked.
        head.tracked = true;
        left.tracked = true;
        right.tracked = true;
    }

    // The head goes first because the rest positions and both hand filters take its filtered pose
    // as their reference.
    const TrackedPose headPose = m_HeadFilter.Step(head.tracked, head.position, head.rotation);
    const eng::Vec3 restLeft = m_Estimator->RestHandPosition(true, headPose.position, headPose.rotation);
    const eng::Vec3 restRight = m_Estimator->RestHandPosition(false, headPose.position, headPose.rotation);
    const eng::Quat restRot = m_Estimator->RestHandRotation();
    const TrackedPose leftPose = m_LeftFilter->Step(dt, left.tracked, left.position, left.rotation, headPose.position,
                                                    headPose.rotation, restLeft, restRot);
    const TrackedPose rightPose = m_RightFilter->Step(dt, right.tracked, right.position, right.rotation,
                                                      headPose.position, headPose.rotation, restRight, restRot);
    // Needs both hand filters stepped already, since it reads their positions and Tracked()
    // results for this frame.
    m_Estimator->Estimate(dt, headPose.position, headPose.rotation, leftPose.position, m_LeftFilter->Tracked(),
                          rightPose.position, m_RightFilter->Tracked(), m_Source->FloorY());

    PoseSnapshot s;
    s.time = NetClock::Now();
    s.lifeId = Life->lifeId;
    s.headPos = headPose.position;
    s.headRot = headPose.rotation;
    s.leftPos = leftPose.position;
    s.leftRot = leftPose.rotation;
    s.rightPos = rightPose.position;
    s.rightRot = rightPose.rotation;
    // The head flag comes from the input point, including the desktop override, while the hand
    // flags come from the filters and may differ from the raw input.
    AddFlag(s, PoseFlags::HeadTracked, head.tracked);
    AddFlag(s, PoseFlags::LeftTracked, m_LeftFilter->Tracked());
    AddFlag(s, PoseFlags::RightTracked, m_RightFilter->Tracked());
    AddFlag(s, PoseFlags::LeftTrusted, m_LeftFilter->Trusted());
    AddFlag(s, PoseFlags::RightTrusted, m_RightFilter->Trusted());
    for (const NetworkSword* item : m_Items) {
        // A two-handed grip sets both hands.
        for (Hand hand : {item->OwnerHeldHand(), item->OwnerSupportHand()}) {
            if (hand != Hand::None) AddFlag(s, HoldingFlag(hand), true);
        }
    }
    if (s_Local == this && IsLocalHuman() && rig != nullptr) {
        // A hand closed on a severed piece, a grappled item or a prop is as full as one holding a
        // weapon: it presses no wound and takes nothing from the belt.
        for (Hand hand : {Hand::Left, Hand::Right}) {
            bool support = false;
            AddFlag(s, HoldingFlag(hand),
                    rig->GoreHeld(hand) != nullptr || GrabbingWith(hand) || PhysProp::HeldBy(hand, support) != nullptr);
        }
    }
    m_Estimator->WriteTo(s);
    const FingerInput leftFingers = m_Source->GetFingerInput(Hand::Left);
    const FingerInput rightFingers = m_Source->GetFingerInput(Hand::Right);
    s.leftGrip = PoseSnapshot::Quantize01(leftFingers.grip);
    s.leftTrigger = PoseSnapshot::Quantize01(leftFingers.trigger);
    s.rightGrip = PoseSnapshot::Quantize01(rightFingers.grip);
    s.rightTrigger = PoseSnapshot::Quantize01(rightFingers.trigger);
    s.viewDelayMs = PlayerVitals::ViewDelayMs(NetClock::InterpolationDelay());

    if (!IsDead()) {
        // The owner sees this snapshot in the same frame, without the delay of the remote buffer.
        Display(s);
        ApplyHolds();
    }

    // This block is entered while dead as well; UpdateSelfTreatment, for one, checks for death
    // itself.
    if (s_Local == this && IsLocalHuman()) {
        UpdateImpaled();
        UpdateSelfTreatment(s);
        UpdateBreath(s, dt);
        UpdateVitals();
        if (rig != nullptr) {
            const float d = m_Cfg.handling.ghostShowDistance;
            PhysHands* hands = PhysHands::Instance();
            for (Hand hand : {Hand::Left, Hand::Right}) {
                // The hand's own separation or that of one item held in it is enough to show the
                // ghost, and both use the same distance.
                bool lags = hands != nullptr && hands->Separation(hand) > d;
                for (const NetworkSword* item : m_Items) lags = lags || Lags(item, hand, d);
                rig->SetGhost(hand, lags);
            }
        }
    }

    // One pose per network tick, whatever the frame rate, and none while dead.
    if (IsDead() || !NetClock::Valid()) return;
    const eng::NetSession* session = Session();
    if (session == nullptr) return;
    const auto tick = static_cast<int32_t>(session->Tick());
    // At 90 frames and 30 ticks per second, about three frames share a tick; the first submits and
    // the others stop here.
    if (tick == m_LastSentTick) return;
    m_LastSentTick = tick;
    SubmitPoseRpc(s);
}

void NetworkPlayer::RemoteUpdate() {
    if (!m_Remote.HasData() || IsDead()) return;
    PoseSnapshot s;
    if (m_Remote.Sample(NetClock::RenderTime(), m_Cfg.net.maxExtrapolation, s)) Display(s);
}

void NetworkPlayer::OnSubmitPose(const PoseSnapshot& s) {
    if (ServerCombat* combat = ServerCombat::Instance()) combat->OnPose(*this, s);
}

void NetworkPlayer::ServerAcceptPose(const PoseSnapshot& s) {
    // A player the server drives itself shows its own poses, never a buffered copy.
    if (!IsOwner()) TakeRemotePose(s);
    // Relayed even when the buffer was skipped; OnRelayPose sorts out who keeps it.
    RelayPoseRpc(s);
}

void NetworkPlayer::OnRelayPose(const PoseSnapshot& s) {
    // The server buffered the pose when it accepted it; a host must not take it twice.
    if (IsServer() || IsOwner()) return;
    TakeRemotePose(s);
}

// Shared entry to the buffer for server and clients. The life check comes first, so a stale pose
// reaches neither the buffer nor the clock.
void NetworkPlayer::TakeRemotePose(const PoseSnapshot& s) {
    if (s.lifeId != Life->lifeId) return;  // a pose of an earlier life
    m_Remote.Add(s);
    // With the clock at 100 s and a history of 2 s, the cutoff is 98 s.
    m_Remote.Prune(NetClock::Now() - static_cast<double>(m_Cfg.net.historySeconds));
    NetClock::ObserveRemoteSample(s.time);
}

// Looks at the main holding hand only; a supporting hand never lags through its item. A separation
// equal to the distance does not count.
bool NetworkPlayer::Lags(const NetworkSword* item, Hand hand, float distance) {
    return item != nullptr && item->OwnerHeldHand() == hand && item->OwnerSeparation() > distance;
}

// A hand without a filter, or Hand::None, is not trusted.
bool NetworkPlayer::HandTrusted(Hand hand) const {
    switch (hand) {
        case Hand::Left:
            return m_LeftFilter && m_LeftFilter->Trusted();
        case Hand::Right:
            return m_RightFilter && m_RightFilter->Trusted();
        default:
            return false;
    }
}

void NetworkPlayer::OnPhysicsStep() {
    // A heavy carried piece hangs from an anchor that follows its hand bone.
    for (size_t i = 0; i < m_Carried.size(); ++i) {
        const Carried& carried = m_Carried[i];
        if (!carried.heavy) continue;
        eng::Rigidbody* anchor = carried.anchor.Get();
        // The slot in m_Carried doubles as the hand index, so the order of its entries matters.
        const eng::Transform* bone = HandBone(static_cast<int>(i));
        if (anchor != nullptr && bone != nullptr) anchor->MovePosition(bone->Position());
    }
}

}  // namespace qm
