// The server's side of a prop: it checks every report of the owner, keeps the last accepted
// state, hands the prop to the client that asks for it, watches the hold and sends a lost prop home.

#include <cmath>

#include "engine/replication/NetEntity.h"
#include "engine/replication/NetSession.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"
#include "game/phys/NetworkProp.h"
#include "game/player/NetworkPlayer.h"

namespace qm {

using eng::Quat;
using eng::Vec3;

// Rules on what the owner reports and on who may become owner. An accepted sample moves the
// server's transform, updates m_ServerLast and the recent peak speed, ends the resting record and
// is relayed; an accepted rest pose writes a resting record instead. m_ServerLast is the track
// that later samples are measured against, and a time of 0 in it means there is none, as after a
// change of owner or a return home. ServerWatch clears holds whose holder no longer qualifies.
void NetworkProp::OnSubmitState(const PropSample& s) {
    const double now = ServerNow();
    if (m_Broken || !PropChecks::Plausible(s.position, s.velocity, s.time, now)) return;
    const std::optional<Quat> rotation = PropChecks::CheckedRotation(s.rotation, false);
    if (!rotation) return;
    // Samples travel unreliably, so late and repeated ones are dropped here; the track only moves
    // forward in time.
    if (s.time <= m_ServerLast.time) return;
    // Tested before the step limit, so a prop that fell far between two samples still goes home.
    if (s.position.y < PropChecks::k_SendHomeY) {
        ServerSendHome();
        return;
    }
    if (m_ServerLast.time > 0.0) {
        // The distance allowed depends on the time between the samples, not between their
        // arrivals. Without a track, the first sample has nothing to be measured against.
        const float allowed = PropChecks::AllowedStep(s.time - m_ServerLast.time);
        if (eng::LengthSquared(s.position - m_ServerLast.position) > allowed * allowed) return;
    }
    PropSample accepted = s;
    accepted.rotation = *rotation;
    m_ServerLast = accepted;
    const float speed = eng::Length(accepted.velocity);
    // The peak outlives the slowing that a collision causes. After 8 m/s, a sample at 3 m/s leaves
    // it at 8 until it is older than k_PeakWindow; then 3 replaces it.
    if (speed >= m_ServerPeak || now - m_ServerPeakTime > PropChecks::k_PeakWindow) {
        m_ServerPeak = speed;
        m_ServerPeakTime = now;
    }
    GetTransform().SetPositionAndRotation(accepted.position, accepted.rotation);
    // The first accepted sample after a rest only turns the flag. The old pose is repeated because
    // ApplyRest ignores it, and clients begin to play samples once the flag is off.
    if (Rest->resting) WriteRest(Rest->position, Rest->rotation, false);
    RelayStateRpc(accepted);
}

void NetworkProp::OnSubmitRest(const Vec3& position, const Quat& rotation) {
    const double now = ServerNow();
    if (m_Broken || !PropChecks::Plausible(position, eng::k_Zero3, now, now)) return;
    const std::optional<Quat> checked = PropChecks::CheckedRotation(rotation, false);
    if (!checked) return;
    // With a track, a rest pose must lie near the last accepted position; a new owner's first
    // report may be a rest pose, which has no track to compare with.
    if (m_ServerLast.time > 0.0 &&
        eng::LengthSquared(position - GetTransform().Position()) > PropChecks::k_RestJump * PropChecks::k_RestJump) {
        return;
    }
    GetTransform().SetPositionAndRotation(position, *checked);
    m_ServerLast.position = position;
    m_ServerLast.rotation = *checked;
    m_ServerLast.velocity = eng::k_Zero3;
    WriteRest(position, *checked, true);
}

void NetworkProp::ServerSendHome() {
    Hold.Set(PropHold{});
    GetTransform().SetPositionAndRotation(m_Home.position, m_Home.rotation);
    m_ServerLast = PropSample{};
    m_ServerPeak = 0.0f;
    WriteRest(m_Home.position, m_Home.rotation, true);
    eng::NetEntity* entity = Entity();
    eng::NetSession* session = Session();
    // Were the client left as owner, its body would still be below the limit, and its next sample
    // would send the prop home again.
    if (entity && session && OwnerClientId() != eng::k_ServerClientId) session->RemoveOwnership(*entity);
}

void NetworkProp::OnRequestAuthority(const bool& grab) {
    const eng::ClientId sender = CallSender();
    if (m_Broken || sender == OwnerClientId()) return;
    const NetworkPlayer* player = NetworkPlayer::HumanOf(sender);
    if (!player || player->IsDead() || !player->HasDisplayPose()) return;
    const float reach = PropChecks::k_RequestReach;
    if (eng::LengthSquared(player->DisplayPose().headPos - GetTransform().Position()) > reach * reach) return;
    // A prop owned by the server goes to any player near enough. One owned by a client is refused
    // while held, or while a recent sample shows it moving faster than the limit for a grab or a
    // push.
    if (OwnerClientId() != eng::k_ServerClientId) {
        if (Held()) return;
        const double now = ServerNow();
        // An old sample no longer protects the owner, so one that has stopped sending cannot keep
        // the prop from others.
        if (!Rest->resting && m_ServerLast.time > 0.0 && now - m_ServerLast.time < PropChecks::k_RecentSample) {
            const float limit = grab ? PropChecks::k_FastGrab : PropChecks::k_FastPush;
            if (eng::LengthSquared(m_ServerLast.velocity) > limit * limit) return;
        }
    }
    eng::NetEntity* entity = Entity();
    eng::NetSession* session = Session();
    if (!entity || !session) return;
    Hold.Set(PropHold{});
    // The new owner's first report starts a fresh track.
    m_ServerLast.time = 0.0;
    session->ChangeOwnership(*entity, sender);
}

void NetworkProp::OnSetHold(const PropHold& h) {
    const NetworkPlayer* player = NetworkPlayer::HumanOf(CallSender());
    if (!player || h.holder == 0 || player->IsDead()) {
        Hold.Set(PropHold{});
        return;
    }
    std::optional<PropHold> checked = PropChecks::CheckedHold(h);
    // A hold that fails the check leaves the previous one standing, unlike a release, which clears
    // it.
    if (!checked) return;
    checked->holder = player->NetId();
    Hold.Set(*checked);
}

void NetworkProp::ServerWatch() {
    const float now = static_cast<float>(eng::Time::UnscaledNow());
    if (now < m_NextServerCheck) return;
    m_NextServerCheck = now + k_WatchEvery;
    const PropHold& h = Hold.Value();
    if (h.holder == 0) return;
    const eng::ClientId owner = OwnerClientId();
    // Stays false if the server owns the prop or the holder is no longer among the players, so the
    // hold is cleared in both cases.
    bool keep = false;
    if (owner != eng::k_ServerClientId) {
        for (const NetworkPlayer* player : NetworkPlayer::All()) {
            if (player->NetId() != h.holder) continue;
            const KnockState& knock = player->Knock.Value();
            // Being alive is not enough: the holder must still own the prop and not be knocked
            // down.
            keep = !player->IsDead() && player->OwnerClientId() == owner &&
                   !PropChecks::HolderDown(knock.start, knock.downFor, ServerNow());
            break;
        }
    }
    if (!keep) Hold.Set(PropHold{});
}

}  // namespace qm
