// Creation, spawn, configuration, the per-frame and physics-step work of a prop, the owner's
// reports and the display of a prop simulated elsewhere.

#include "game/phys/NetworkProp.h"

#include <algorithm>

#include "engine/physics/Rigidbody.h"
#include "engine/replication/NetEntity.h"
#include "engine/replication/NetSession.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"
#include "game/net/NetClock.h"
#include "game/phys/PhysProp.h"
#include "game/player/NetworkPlayer.h"
#include "game/session/DedicatedServer.h"

namespace qm {

using eng::Quat;
using eng::Vec3;

// Splits the work on a prop between the one machine that simulates it and those that only show it.
// The owner reads its rigid body and submits samples or a rest pose; other clients buffer the
// relayed samples and play them until a resting record replaces them. Configure is where the roles
// switch: spawning and both ownership callbacks run it, and it leaves the body dynamic for the
// simulating owner and kinematic elsewhere. Hold and break reports leave only from the simulating
// side.
NetworkProp::NetworkProp() = default;
NetworkProp::~NetworkProp() { std::erase(s_All, this); }

double NetworkProp::ServerNow() {
    const eng::NetSession* session = eng::NetSession::Current();
    return session ? session->ServerTime() : 0.0;
}

bool NetworkProp::Simulates() const { return IsSpawned() && IsOwner() && !DedicatedServer::Active(); }

float NetworkProp::Mass() const {
    if (const PhysProp* prop = m_Prop.Get()) return prop->mass;
    if (const eng::Rigidbody* body = m_Body.Get()) return body->Mass();
    return 1.0f;
}

Vec3 NetworkProp::ServerPosition() const { return GetTransform().Position(); }

void NetworkProp::OnCreate() {
    m_Body = GetComponent<eng::Rigidbody>();
    m_Prop = GetComponent<PhysProp>();
}

void NetworkProp::OnSpawned() {
    s_All.push_back(this);
    if (IsServer()) {
        // A prop outlives the client that moved it last; it goes back to the server.
        if (eng::NetEntity* entity = Entity()) entity->SetDestroyWithOwner(false);
        const eng::Transform& t = GetTransform();
        // The pose at spawn is kept as the place ServerSendHome returns a lost prop to.
        m_Home = ItemPose{t.Position(), t.Rotation()};
        WriteRest(m_Home.position, m_Home.rotation, true);
    } else {
        ApplyRest(Rest.Value());
    }
    // The server wrote the record itself, and the simulating owner's body is ahead of it, so
    // applying it on either would pull the prop back to an older pose.
    Rest.SetChangeHandler([this](const PropRest&, const PropRest& current) {
        if (!IsServer() && !Simulates()) ApplyRest(current);
    });
    Configure();
}

void NetworkProp::OnDespawned() {
    std::erase(s_All, this);
    Rest.SetChangeHandler(nullptr);
}

void NetworkProp::OnOwnershipGained() { Configure(); }
void NetworkProp::OnOwnershipLost() { Configure(); }

void NetworkProp::ApplyRest(const PropRest& rest) {
    // A record that is not resting only says that motion has begun. Its pose is the old rest pose,
    // so it must not be applied; the motion comes through OnRelayState.
    if (!rest.resting) return;
    // Samples from before the rest would otherwise be mixed into the next motion.
    m_Remote.Clear();
    const Quat rotation = eng::Normalized(rest.rotation);
    GetTransform().SetPositionAndRotation(rest.position, rotation);
    if (eng::Rigidbody* body = m_Body.Get()) body->SetPose(rest.position, rotation);
}

void NetworkProp::WriteRest(Vec3 position, const Quat& rotation, bool resting) {
    PropRest rest;
    rest.position = position;
    rest.rotation = rotation;
    rest.resting = resting;
    // The number makes consecutive records differ even when pose and flag repeat. It wraps from
    // 65535 to 0.
    rest.seq = ++m_RestSeq;
    Rest.Set(rest);
}

void NetworkProp::Configure() {
    const bool mine = Simulates();
    if (eng::Rigidbody* body = m_Body.Get()) {
        // A prop no longer simulated here drops its motion while its body is still dynamic, before
        // the switch below.
        if (!mine && !body->IsKinematic()) {
            body->SetVelocity(eng::k_Zero3);
            body->SetAngularVelocity(eng::k_Zero3);
        }
        body->SetKinematic(!mine);
        // Configure runs again at each change of owner. A second subscription would make OnContact
        // run twice for one touch.
        if (m_Subscriptions.empty()) {
            m_Subscriptions.push_back(
                body->Contacts().began.Subscribe([this](const eng::Collision& collision) { OnContact(collision); }));
        }
    }
    m_Remote.Clear();
    // A new owner owes one rest report even if the prop never moves in its hands, and must first
    // see it still for k_StillTime.
    m_SentRest = false;
    m_StillFor = 0.0f;
    // A client that lost the prop returns to the rest pose if there is one; otherwise the prop
    // stays where it is until samples arrive.
    if (!mine && !IsServer()) ApplyRest(Rest.Value());
    if (PhysProp* prop = m_Prop.Get()) prop->AuthorityChanged(mine);
}

void NetworkProp::OnPhysicsStep() {
    if (!Simulates()) return;
    const eng::Rigidbody* body = m_Body.Get();
    if (body && !body->IsKinematic()) {
        // The older value is saved before it is overwritten, because OnContact needs both. Speeds
        // of 6, 6 and 1 m/s in three steps leave 6 in m_StepBefore and 1 in m_PrevVelocity.
        m_StepBefore = m_PrevVelocity;
        m_PrevVelocity = body->Velocity();
    }
}

void NetworkProp::OnFrame() {
    if (!IsSpawned()) return;
    if (IsServer()) ServerWatch();
    SendPendingBreak();
    if (DedicatedServer::Active() || m_Broken) return;
    if (Simulates()) {
        AuthorityUpdate(eng::Time::Delta());
    } else {
        RemoteUpdate();
    }
}

void NetworkProp::AuthorityUpdate(float dt) {
    eng::Rigidbody* body = m_Body.Get();
    if (!body || !NetClock::Valid()) return;
    const PhysProp* prop = m_Prop.Get();
    const bool held = prop && prop->IsHeld();
    // The still time is added up on each frame, ahead of the tick test below; counted after it,
    // the time of frames that send nothing would be lost.
    if (PropChecks::Still(held, body->IsSleeping(), body->Velocity(), body->AngularVelocity())) {
        m_StillFor += dt;
    } else {
        m_StillFor = 0.0f;
    }
    const eng::NetSession* session = Session();
    if (!session) return;
    const int32_t tick = static_cast<int32_t>(session->Tick());
    // Frames may outnumber network ticks: for frames at ticks 7, 7 and 8, the second sends
    // nothing.
    if (tick == m_LastSentTick) return;
    m_LastSentTick = tick;
    // Samples go on until the prop has been still for the whole time, and each one arms the single
    // rest report again.
    if (m_StillFor < PropChecks::k_StillTime) {
        m_SentRest = false;
        PropSample s;
        s.time = NetClock::Now();
        s.position = body->Position();
        s.rotation = body->Rotation();
        s.velocity = body->Velocity();
        SubmitStateRpc(s);
    } else if (!m_SentRest) {
        m_SentRest = true;
        SubmitRestRpc(body->Position(), body->Rotation());
    }
}

void NetworkProp::RemoteUpdate() {
    // The server skips playback because OnSubmitState already places its transform.
    if (!IsServer() && !Rest->resting && m_Remote.HasData()) {
        PropSample s;
        if (m_Remote.Sample(NetClock::RenderTime(), k_MaxExtrapolation, s)) {
            GetTransform().SetPositionAndRotation(s.position, eng::Normalized(s.rotation));
        }
    }
    // A moving prop that nobody simulates is claimed by the clients near it.
    const NetworkPlayer* local = NetworkPlayer::Local();
    // This is asked on each frame while it holds; the timer in RequestAuthority thins it to one
    // call per k_PushRequestEvery.
    if (!Rest->resting && OwnerClientId() == eng::k_ServerClientId && local && !local->IsDead()) {
        RequestAuthority(false);
    }
}

void NetworkProp::RequestAuthority(bool grab) {
    if (!IsSpawned() || Simulates() || DedicatedServer::Active()) return;
    const float now = static_cast<float>(eng::Time::Now());
    if (now < m_NextRequest) return;
    // Grabs and pushes share this timer: after a push request at 10.0 s, the next request of
    // either kind waits until 10.3 s.
    m_NextRequest = now + (grab ? k_GrabRequestEvery : k_PushRequestEvery);
    RequestAuthorityRpc(grab);
}

void NetworkProp::HoldChanged() {
    if (!Simulates()) return;
    const PhysProp* prop = m_Prop.Get();
    if (!prop) return;
    PropHold h;
    ItemPose hand;
    const Hand holding = prop->HeldHand();
    if (prop->IsHeld() && prop->TryGetHandPose(holding, hand)) {
        const eng::Transform& t = GetTransform();
        const Quat inverse = eng::Inverse(t.Rotation());
        // Any number but zero will do here, as OnSetHold puts the caller's own id in its place.
        h.holder = 1;
        h.hand = static_cast<uint8_t>(holding);
        // Hands are stored in the prop's space, so each machine can rebuild them from wherever it
        // shows the prop. For an unturned, unscaled prop at x = 2 and a hand at x = 2.5, the
        // stored offset is 0.5.
        h.handPos = t.InverseTransformPoint(hand.position);
        h.handRot = inverse * hand.rotation;
        const eng::Transform* support = prop->SupportAttach();
        if (prop->SupportHand() != Hand::None && support) {
            h.supportHand = static_cast<uint8_t>(prop->SupportHand());
            h.supportPos = t.InverseTransformPoint(support->Position());
            h.supportRot = inverse * support->Rotation();
        }
    }
    SetHoldRpc(h);
}

void NetworkProp::ReportBreak(Vec3 at, Vec3 blow) {
    // The first break waiting to be sent wins; later ones in the same physics steps are ignored.
    if (!Simulates() || m_Broken || m_PendingBreak) return;
    m_PendingBreak.emplace(at, blow);
}

void NetworkProp::SendPendingBreak() {
    if (!m_PendingBreak) return;
    const auto [at, blow] = *m_PendingBreak;
    // The slot is emptied before the test, so a break whose prop changed hands in the meantime is
    // dropped rather than sent later.
    m_PendingBreak.reset();
    if (Simulates() && !m_Broken) BreakRpc(at, blow);
}

bool NetworkProp::TryGetHandPose(uint64_t playerObjectId, Hand hand, ItemPose& pose) const {
    const PropHold& h = Hold.Value();
    // The test for zero stands on its own because an id of 0 would otherwise match a prop that
    // nobody holds.
    if (hand == Hand::None || h.holder == 0 || h.holder != playerObjectId) return false;
    const eng::Transform& t = GetTransform();
    if (static_cast<uint8_t>(hand) == h.hand) {
        pose = ItemPose{t.TransformPoint(h.handPos), t.Rotation() * h.handRot};
        return true;
    }
    if (static_cast<uint8_t>(hand) == h.supportHand) {
        pose = ItemPose{t.TransformPoint(h.supportPos), t.Rotation() * h.supportRot};
        return true;
    }
    return false;
}

void NetworkProp::OnRelayState(const PropSample& s) {
    if (IsServer() || Simulates() || m_Broken) return;
    m_Remote.Add(s);
    m_Remote.Prune(NetClock::Now() - k_MotionKeep);
}

}  // namespace qm
