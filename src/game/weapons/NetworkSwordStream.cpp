// The physics-step work of a held item on every peer: the owner samples and queues, the batch
// leaves at most once per network tick, the server keeps and relays checked batches, the other
// peers move a kinematic copy to the interpolated samples; and the blade-tip trail.

#include "engine/physics/Rigidbody.h"
#include "engine/replication/NetSession.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"
#include "game/combat/BladeModel.h"
#include "game/net/NetClock.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/ServerCombat.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/SwordCollisionGuard.h"
#include "game/weapons/SwordLocalFeedback.h"
#include "game/weapons/SwordLodge.h"

namespace qm {

// Runs one physics step for either role: the owner samples and simulates, any other peer follows
// the received samples. The trail comes after, on both, and the shield restore last.
void NetworkSword::OnPhysicsStep() {
    if (!IsSpawned() || !Player()) return;
    const float step = eng::Time::FixedStep();
    if (IsOwner()) {
        OwnerFixedStep(step);
    } else {
        ProxyFixedStep();
    }
    if (Strikes()) RecordTrail(step);
    // The test for a positive time keeps the idle value of -1 from counting as long overdue.
    if (m_RestoreShieldAt > 0.0f && static_cast<float>(eng::Time::Now()) >= m_RestoreShieldAt) {
        if (NetworkSword* shield = m_IgnoredShield.Get()) SetCollisionWith(shield, true);
        m_IgnoredShield = nullptr;
        m_RestoreShieldAt = -1.0f;
    }
}

// The sample records the pose at the start of the step, after the guard has had its say but before
// the follower and the lodge move on. Changing this order would shift what the other peers see
// against the owner's physics.
void NetworkSword::OwnerFixedStep(float step) {
    SwordPhysicsFollower* f = follower.Get();
    const eng::Rigidbody* b = body.Get();
    NetworkPlayer* player = Player();
    if (!f || !b || !player) return;
    // A blade that slipped through another's since the last step is put back before it is sampled.
    if (SwordCollisionGuard* g = guard.Get()) g->Step(f->TeleportPending());
    BladeSample sample;
    sample.time = NetClock::FixedNow();
    sample.lifeId = player->Life->lifeId;
    sample.position = b->Position();
    sample.rotation = b->Rotation();
    BladeFlags flags = BladeFlags::None;
    // Held, holstered and thrown exclude each other in this order, so a throw still marked is not
    // reported once the item is in a hand.
    if (f->IsHeld()) {
        flags |= BladeFlags::Held;
        if (f->HeldHand() == Hand::Left) flags |= BladeFlags::HeldLeft;
        if (player->HandTrusted(f->HeldHand())) flags |= BladeFlags::Trusted;
    } else if (f->CurrentMode() == SwordPhysicsFollower::Mode::Holstered) {
        flags |= BladeFlags::Holstered;
    } else if (m_Throw.thrown) {
        flags |= BladeFlags::Thrown;
    }
    // Taken only after the guard has been told of the pending teleport above.
    if (f->ConsumeTeleport()) flags |= BladeFlags::Teleported;
    sample.flags = flags;
    if (const SwordLodge* l = lodge.Get()) l->FillSample(sample);
    m_HolsterSkip = HeldItemRules::NextHolsterSkip(
        m_HolsterSkip, f->CurrentMode() == SwordPhysicsFollower::Mode::Holstered, sample.Teleported());
    // Steps of a dead player, without a valid clock or skipped while holstered are not queued, yet
    // the sample still serves as the previous one for local feedback.
    if (!player->IsDead() && NetClock::Valid() && m_HolsterSkip == 0) {
        // A full batch leaves at once, even within a tick that has already sent, so the write
        // below stays inside the array and no sample is dropped.
        if (m_Batch.count >= BladeSampleBatch::Capacity) Flush();
        m_Batch.samples[static_cast<size_t>(m_Batch.count)] = sample;
        ++m_Batch.count;
    }
    if (SwordLocalFeedback* fb = feedback.Get(); fb && m_HasPrevOwnSample && Strikes() && !Borrowed())
        fb->OwnerStep(m_PrevOwnSample, sample);
    m_PrevOwnSample = sample;
    m_HasPrevOwnSample = true;
    f->Step(step);
    OwnerLodgeStep(step);
}

// Moves the copy to the sample for the render time. When there is none, the pose and the lodge on
// show stay as they were.
void NetworkSword::ProxyFixedStep() {
    eng::Rigidbody* b = body.Get();
    if (!b) return;
    // A body left dynamic would also be pushed by gravity and contacts, against the samples.
    if (!b->IsKinematic()) b->SetKinematic(true);
    BladeSample s;
    if (!Remote.HasData() || !Remote.Sample(NetClock::RenderTime(), m_Cfg.net.maxExtrapolation, s)) return;
    m_RemoteHolstered = HasAny(s.flags, BladeFlags::Holstered);
    m_RemoteHeld = !s.Held() ? Hand::None : (HasAny(s.flags, BladeFlags::HeldLeft) ? Hand::Left : Hand::Right);
    m_RemoteThrown = s.Thrown();
    // A lodged sample whose anchor can't be resolved here is shown at its world position instead,
    // and ObserveLodge hears of no lodge until the anchor turns up.
    eng::Transform* anchor = s.Lodged() ? ResolveAnchor(s.lodgeTarget, s.lodgeBone) : nullptr;
    m_ProxyAnchor = anchor ? &anchor->Object() : nullptr;
    m_ProxyLodged = anchor != nullptr;
    if (anchor) {
        // The stored pose is relative to the anchor, so the blade stays in the bone as this peer
        // displays it, even where that differs from the owner's view.
        b->MovePosition(anchor->TransformPoint(s.lodgePos));
        b->MoveRotation(eng::Normalized(anchor->Rotation() * s.lodgeRot));
    } else {
        b->MovePosition(s.position);
        b->MoveRotation(eng::Normalized(s.rotation));
    }
    ObserveLodge(anchor != nullptr, s.lodgeTarget, s.lodgeBone, s.Ripped(), anchor);
    // The local player feels a blade stuck in its own body.
    NetworkPlayer* local = NetworkPlayer::Local();
    // NoBone is left out because the target is then a shield and not the player's body.
    if (m_ViewLodged && local && s.lodgeTarget == local->NetId() && s.lodgeBone != BladeSample::NoBone)
        local->NotifyImpaled();
}

// Bones can move between physics steps, so a lodged copy is placed on its anchor again each late
// frame. It uses the anchor found by the last ProxyFixedStep and samples afresh for the current
// render time.
void NetworkSword::OnLateFrame() {
    if (!IsSpawned() || IsOwner() || !m_ProxyLodged) return;
    const eng::GameObject* anchorObject = m_ProxyAnchor.Get();
    const eng::Transform* anchor = anchorObject ? &anchorObject->GetTransform() : nullptr;
    BladeSample s;
    if (!anchor || !Remote.HasData() || !Remote.Sample(NetClock::RenderTime(), m_Cfg.net.maxExtrapolation, s)) return;
    if (!s.Lodged()) return;
    GetTransform().SetPositionAndRotation(anchor->TransformPoint(s.lodgePos),
                                          eng::Normalized(anchor->Rotation() * s.lodgeRot));
}

void NetworkSword::RecordTrail(float step) {
    const eng::Rigidbody* b = body.Get();
    if (!b) return;
    const eng::Vec3 tip = BladeModel::Tip(b->Position(), b->Rotation(), Def());
    // The first point has no predecessor and gets speed 0. After that, 0.1 m in a step of 0.01 s
    // gives 10 m/s.
    const float speed = m_HasLastTip && step > 0.0f ? eng::Distance(tip, m_LastTip) / step : 0.0f;
    m_LastTip = tip;
    m_HasLastTip = true;
    Trail.push_back(TrailPoint{tip, speed});
    while (Trail.size() > k_TrailLength) Trail.pop_front();
    WeaponSounds(speed);
}

// Sends what has gathered, once per tick: if tick 500 has already sent, newer samples wait for
// tick 501. An empty queue doesn't use up the tick.
void NetworkSword::SendQueued() {
    const eng::NetSession* session = Session();
    if (m_Batch.count == 0 || !NetClock::Valid() || !session) return;
    const int32_t tick = static_cast<int32_t>(session->Tick());
    if (tick == m_LastSentTick) return;
    m_LastSentTick = tick;
    Flush();
}

void NetworkSword::Flush() {
    if (m_Batch.count == 0) return;
    SubmitSamplesRpc(m_Batch);
    // Only the count goes back to zero; the old entries stay in the array until new ones overwrite
    // them.
    m_Batch.count = 0;
}

void NetworkSword::OnSubmitSamples(const BladeSampleBatch& batch) {
    if (ServerCombat* combat = ServerCombat::Instance()) combat->OnBlade(*this, batch, CallSender());
}

void NetworkSword::ServerAcceptSamples(const BladeSampleBatch& accepted) {
    if (!IsServer() || accepted.count <= 0) return;
    // A host that owns the item has the real body and needs no copy of its own samples, but still
    // relays them.
    if (!IsOwner()) TakeSamples(accepted);
    const std::vector<eng::ClientId> targets = RelayTargets();
    if (!targets.empty()) RelaySamplesRpc.SendTo(targets, accepted);
}

void NetworkSword::OnRelaySamples(const BladeSampleBatch& batch) {
    // The server took the batch in ServerAcceptSamples, and the owner is its source.
    if (IsServer() || IsOwner()) return;
    TakeSamples(batch);
}

// The last entry is taken as the newest, since the owner queues in time order; its time feeds the
// clock. Pruning afterwards keeps the history from growing without end.
void NetworkSword::TakeSamples(const BladeSampleBatch& batch) {
    if (batch.count <= 0) return;
    for (int32_t i = 0; i < batch.count; ++i) Remote.Add(batch.samples[static_cast<size_t>(i)]);
    NetClock::ObserveRemoteSample(batch.samples[static_cast<size_t>(batch.count - 1)].time);
    Remote.Prune(NetClock::Now() - static_cast<double>(m_Cfg.net.historySeconds));
}

// The owner is left out because the samples came from it. Without a session the list is empty and
// nothing is relayed.
std::vector<eng::ClientId> NetworkSword::RelayTargets() const {
    std::vector<eng::ClientId> targets;
    const eng::NetSession* session = Session();
    if (!session) return targets;
    for (const eng::ClientId client : session->ConnectedClients()) {
        // The host's own client shares the server's view, which took the samples already.
        if (client == OwnerClientId() || (session->IsHost() && client == session->LocalClientId())) continue;
        targets.push_back(client);
    }
    return targets;
}

}  // namespace qm
