#pragma once
// The replicated object of a loose physics object of a room: a crate, a barrel, a stool. The server
// spawns it and at first owns it, where it lies still. A client that touches or grabs it asks the
// server and becomes its owner; the owner alone runs its physics, sends its motion once per network
// tick while it moves and its pose once when it comes to rest, and reports who holds it, the blows
// it deals other players, and its breaking. The server checks every report, keeps the last accepted
// state and relays the motion; the others interpolate it. The physical prop on the same object does
// the local physics and calls RequestAuthority, HoldChanged and ReportBreak.
//
// A prop is kept when its owner leaves (it returns to the server); it is removed 0.25 s after a
// break the server accepted, by a routine, never inside the call that broke it.
//
// Sources: NetworkProp.cpp (creation, spawn, configuration, per-frame and physics-step work, owner
// reports, remote display), NetworkPropServer.cpp (the server side of every call, watch, send home),
// NetworkPropHits.cpp (contacts, blows, breaking).

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/replication/NetCall.h"
#include "engine/replication/NetComponent.h"
#include "engine/replication/NetVar.h"
#include "engine/scene/Event.h"
#include "engine/scene/Ref.h"
#include "engine/scene/Routine.h"
#include "game/core/Enums.h"
#include "game/net/SnapshotBuffer.h"
#include "game/net/records/PropRecords.h"
#include "game/phys/rulings/PropChecks.h"
#include "game/weapons/SwordPhysicsFollower.h"

namespace eng {
class Rigidbody;
struct Collision;
}  // namespace eng

namespace qm {

class PhysProp;

class NetworkProp final : public eng::NetComponent {
public:
    static constexpr size_t k_MotionBufferCapacity = 64;
    static constexpr double k_MotionKeep = 1.0;         // s of received motion kept
    static constexpr float k_MaxExtrapolation = 0.12f;  // s past the newest sample
    static constexpr float k_GrabRequestEvery = 0.12f;  // s between authority requests for a grab
    static constexpr float k_PushRequestEvery = 0.3f;   // s otherwise
    static constexpr float k_HitEvery = 0.3f;           // s of game time between two blows reported
    static constexpr float k_WatchEvery = 0.4f;         // s of unscaled time between hold checks
    static constexpr float k_RemoveAfterBreak = 0.25f;  // s

    NetworkProp();
    // Leaves the list of all props however it goes, as an item does.
    ~NetworkProp() override;

    static const std::vector<NetworkProp*>& All() { return s_All; }
    // The replication layer's server time, s; 0 without a session.
    static double ServerNow();

    std::string title = "a crate";

    eng::NetVar<PropRest> Rest{this, eng::NetWrite::Server};
    eng::NetVar<PropHold> Hold{this, eng::NetWrite::Server};

    // Spawned, owned here, and not a dedicated server.
    bool Simulates() const;
    bool Held() const { return Hold->holder != 0; }
    float Mass() const;
    bool Broken() const { return m_Broken; }
    eng::Vec3 ServerPosition() const;

    // Asks the server for ownership (a grab asks more often than a push).
    void RequestAuthority(bool grab);
    // The physical prop's hold changed: the owner sends it.
    void HoldChanged();
    // The physical prop took a blow past its break impulse. The report goes out with the frame
    // step that follows the physics steps, after the blows those steps found.
    void ReportBreak(eng::Vec3 at, eng::Vec3 blow);
    // The world pose of that player's hand on the prop.
    bool TryGetHandPose(uint64_t playerObjectId, Hand hand, ItemPose& pose) const;

    // Remote calls.
    void OnSubmitState(const PropSample& s);
    void OnRelayState(const PropSample& s);
    void OnSubmitRest(const eng::Vec3& position, const eng::Quat& rotation);
    void OnRequestAuthority(const bool& grab);
    void OnSetHold(const PropHold& h);
    void OnHit(const uint64_t& victimId, const eng::Vec3& point, const eng::Vec3& blow);
    void OnBreak(const eng::Vec3& at, const eng::Vec3& blow);
    void OnBroken(const eng::Vec3& at, const eng::Vec3& blow);

    eng::NetCall<&NetworkProp::OnSubmitState> SubmitStateRpc{this, eng::CallTarget::Server, eng::Delivery::Unreliable};
    eng::NetCall<&NetworkProp::OnRelayState> RelayStateRpc{this, eng::CallTarget::NotOwner, eng::Delivery::Unreliable};
    eng::NetCall<&NetworkProp::OnSubmitRest> SubmitRestRpc{this, eng::CallTarget::Server};
    eng::NetCall<&NetworkProp::OnRequestAuthority> RequestAuthorityRpc{this, eng::CallTarget::ServerFromAnyone};
    eng::NetCall<&NetworkProp::OnSetHold> SetHoldRpc{this, eng::CallTarget::Server};
    eng::NetCall<&NetworkProp::OnHit> HitRpc{this, eng::CallTarget::Server};
    eng::NetCall<&NetworkProp::OnBreak> BreakRpc{this, eng::CallTarget::Server};
    eng::NetCall<&NetworkProp::OnBroken> BrokenRpc{this, eng::CallTarget::Everyone};

protected:
    void OnCreate() override;
    void OnSpawned() override;
    void OnDespawned() override;
    void OnOwnershipGained() override;
    void OnOwnershipLost() override;
    void OnFrame() override;
    void OnPhysicsStep() override;

private:
    void Configure();
    void ApplyRest(const PropRest& rest);
    void AuthorityUpdate(float dt);
    void RemoteUpdate();
    void ServerWatch();
    void ServerSendHome();
    void WriteRest(eng::Vec3 position, const eng::Quat& rotation, bool resting);
    void OnContact(const eng::Collision& collision);
    void SendPendingBreak();
    eng::Routine RemoveAfterBreak();

    static inline std::vector<NetworkProp*> s_All;

    eng::Ref<eng::Rigidbody> m_Body;
    eng::Ref<PhysProp> m_Prop;
    SnapshotBuffer<PropSample> m_Remote{k_MotionBufferCapacity};
    int32_t m_LastSentTick = -1;
    bool m_SentRest = true;
    bool m_Broken = false;
    float m_NextRequest = 0.0f;  // game time
    float m_NextHit = 0.0f;      // game time
    float m_StillFor = 0.0f;     // s
    eng::Vec3 m_PrevVelocity{0.0f};
    eng::Vec3 m_StepBefore{0.0f};  // the velocity at the physics step before that
    // A break found in a physics step, sent in the frame step: a crate that bursts on the body it
    // strikes must report the blow first, or the server, breaking it at once, drops the blow.
    std::optional<std::pair<eng::Vec3, eng::Vec3>> m_PendingBreak;  // at, blow
    uint16_t m_RestSeq = 0;
    PropSample m_ServerLast;    // time 0: none
    float m_ServerPeak = 0.0f;  // m/s
    double m_ServerPeakTime = 0.0;
    double m_ServerLastHit = -1.0e9;  // server time
    float m_NextServerCheck = 0.0f;   // unscaled time
    ItemPose m_Home;
    std::vector<eng::Subscription> m_Subscriptions;
};

}  // namespace qm
