// Contacts of a prop: touches that ask for authority, blows the owner's flying prop deals other
// players, and breaking, which the server accepts once and carries out a moment later.

#include <algorithm>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/physics/Rigidbody.h"
#include "engine/replication/NetEntity.h"
#include "engine/replication/NetSession.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/system/Log.h"
#include "engine/system/Time.h"
#include "game/core/Layers.h"
#include "game/phys/NetworkProp.h"
#include "game/phys/PhysProp.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/ServerCombat.h"
#include "game/session/DedicatedServer.h"
#include "game/session/SmokeTest.h"

namespace qm {

using eng::Vec3;

// Turns contacts into reports and carries out what the server accepts. Where the prop is not
// simulated, a touch becomes a request for ownership; on the owner, a touch on another player's
// body becomes a blow sent to OnHit, which spaces the blows and settles their speed before combat
// sees them. OnBreak accepts one break, marks the prop broken, tells everyone through OnBroken and
// starts the delayed removal. m_Broken stops further contacts, blows and breaks.
void NetworkProp::OnContact(const eng::Collision& collision) {
    if (!IsSpawned() || m_Broken || DedicatedServer::Active() || collision.points.empty()) return;
    const eng::Collider* other = collision.otherCollider;
    if (!other) return;
    const int layer = other->Object().Layer();
    if (!Simulates()) {
        const eng::Rigidbody* otherBody = collision.otherBody;
        // Props simulated elsewhere are kinematic here, so two merely displayed props that touch
        // do not ask for ownership.
        const bool moving = otherBody && !otherBody->IsKinematic();
        if (layer == Layers::Hand || ((layer == Layers::Weapon || layer == Layers::Prop) && moving)) {
            RequestAuthority(false);
        }
        return;
    }
    if (layer != Layers::RemoteBody) return;
    const NetworkPlayer* victim = other->Object().GetComponentInParent<NetworkPlayer>(true);
    if (!victim || victim == NetworkPlayer::Local() || victim->IsDead()) return;
    const float now = static_cast<float>(eng::Time::Now());
    if (now < m_NextHit) return;
    const float relative = eng::Length(collision.relativeVelocity);
    // The physics may have begun to stop the prop a step before it reports the touch, and then the
    // last step's velocity and the contact's are already the slowed ones: the faster of the last
    // two steps is the speed the prop came in at.
    const Vec3 came =
        eng::LengthSquared(m_StepBefore) > eng::LengthSquared(m_PrevVelocity) ? m_StepBefore : m_PrevVelocity;
    // The direction is always that of the prop's own motion, and the larger speed counts. Coming
    // in at 6 m/s with a contact speed of 4 gives 6; with a contact speed of 9, the same direction
    // is scaled to 9.
    const Vec3 blow = eng::Length(came) > relative ? came : eng::Normalized(came) * relative;
    if (eng::LengthSquared(blow) < PropChecks::k_HitMinSpeed * PropChecks::k_HitMinSpeed) return;
    // The wait starts only once a blow is fast enough, so a light graze does not hold back a real
    // hit just after it.
    m_NextHit = now + k_HitEvery;
    if (SmokeTest::Active()) {
        eng::LogInfo("SMOKE: {0} struck {1} at {2:.1f} m/s; told the server", Object().Name(), victim->Name(),
                     eng::Length(blow));
    }
    HitRpc(victim->NetId(), collision.points.front().point, blow);
}

void NetworkProp::OnHit(const uint64_t& victimId, const Vec3& point, const Vec3& blow) {
    const double now = ServerNow();
    if (m_Broken || now - m_ServerLastHit < PropChecks::k_HitSpacing) return;
    if (!eng::IsFinite(point) || !eng::IsFinite(blow)) return;
    // Set after the finite checks, so a malformed report does not use up the spacing for the next
    // blow.
    m_ServerLastHit = now;
    const bool peakRecent = now - m_ServerPeakTime < PropChecks::k_PeakTrust;
    // The report supplies the direction, while the speed is worked out by HitSpeed from the
    // reported speed, the recorded peak and the last accepted speed.
    const float speed =
        PropChecks::HitSpeed(eng::Length(blow), m_ServerPeak, eng::Length(m_ServerLast.velocity), peakRecent);
    if (ServerCombat* combat = ServerCombat::Instance()) {
        combat->HandlePropHit(*this, CallSender(), victimId, point, eng::Normalized(blow) * speed);
    }
}

void NetworkProp::OnBreak(const Vec3& at, const Vec3& blow) {
    const PhysProp* prop = m_Prop.Get();
    // A break impulse of zero or less marks a prop that cannot break. Written this way, the test
    // also turns away a value that is not a number.
    if (m_Broken || !prop || !(prop->breakImpulse > 0.0f)) return;
    if (!eng::IsFinite(at) || !eng::IsFinite(blow)) return;
    const float reach = PropChecks::k_BreakReach;
    if (eng::LengthSquared(at - GetTransform().Position()) > reach * reach) return;
    // Set before anything is sent, so a second report stops at the first check and only one
    // removal routine is started.
    m_Broken = true;
    Hold.Set(PropHold{});
    BrokenRpc(at, eng::ClampLength(blow, PropChecks::k_MaxBreakBlow));
    StartRoutine(RemoveAfterBreak());
}

void NetworkProp::OnBroken(const Vec3& at, const Vec3& blow) {
    m_Broken = true;
    if (DedicatedServer::Active()) return;
    if (PhysProp* prop = m_Prop.Get()) prop->BreakLocal(at, blow, false);
}

eng::Routine NetworkProp::RemoveAfterBreak() {
    co_await eng::GameSeconds(k_RemoveAfterBreak);
    // Entity and session are looked up after the wait, since the prop may have despawned or the
    // session ended during it.
    eng::NetEntity* entity = Entity();
    eng::NetSession* session = Session();
    if (entity && session && IsSpawned()) session->Despawn(*entity, true);
}

}  // namespace qm
