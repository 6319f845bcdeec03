#pragma once
// A held bow or crossbow worked with both hands. On the owner's peer the hand that does not hold
// the weapon takes an arrow or bolt from over the shoulder, nocks it or lays it on the rail, draws
// the bow string or pulls the crossbow string to its latch, and lets go or pulls the trigger. Each
// step shows at once on the owner (a predicted arrow flies immediately) and goes to the server as a
// request stamped with server time; the server checks every request against the poses it recorded
// at that time, keeps its own copy of the weapon's state and launches the real projectile through
// the combat authority. The owner publishes what every peer needs to draw the string, the limbs and
// the arrow in hand.
//
// It sits beside the item's NetworkSword, whose follower holds the weapon in one hand.
//
// Sources: RangedWeapon.cpp (creation, frame order, view publishing, remote calls, queue),
// RangedWeaponOwner.cpp (the owner's bow and crossbow steps), RangedWeaponServer.cpp (the server
// step and the request checks), RangedWeaponVisuals.cpp (string, limbs and ammunition drawing).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "engine/replication/NetCall.h"
#include "engine/replication/NetComponent.h"
#include "engine/replication/NetVar.h"
#include "engine/scene/Ref.h"
#include "game/config/GameConfig.h"
#include "game/config/SwordDefinition.h"
#include "game/core/Enums.h"
#include "game/net/records/PackedU16.h"
#include "game/net/records/RangedView.h"
#include "game/weapons/SwordPhysicsFollower.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace qm {

class IPoseSource;
class NetworkPlayer;
class NetworkSword;
class ServerCombat;

class RangedWeapon final : public eng::NetComponent {
public:
    enum class RequestKind : uint8_t { Nock = 0, Release = 1, Cock = 2, Load = 3, Fire = 4 };

    // One request as the server queues it.
    struct Request {
        RequestKind kind = RequestKind::Nock;
        uint16_t shotId = 0;
        double t0 = 0.0;  // server time; equal to t1 except for Cock, where it is the taking of the string
        double t1 = 0.0;
        float received = 0.0f;  // the server's unscaled time of arrival, s
    };

    // Bow states; a crossbow uses its own below.
    static constexpr uint8_t k_BowEmpty = 0;
    static constexpr uint8_t k_BowInHand = 1;
    static constexpr uint8_t k_BowNocked = 2;
    static constexpr uint8_t k_CrossbowUncocked = 0;
    static constexpr uint8_t k_CrossbowInHand = 1;
    static constexpr uint8_t k_CrossbowCocked = 2;
    static constexpr uint8_t k_CrossbowLoaded = 3;

    static constexpr float GripOn = 0.6f;               // free hand grip that closes it
    static constexpr float GripOff = 0.35f;             // a closed free hand opens below it
    static constexpr float NockReach = 0.12f;           // m the owner's free hand reaches to nock, cock or load
    static constexpr float ServerReach = 0.26f;         // m, the same as the server checks it
    static constexpr size_t k_MaxPending = 16;          // requests the server queues
    static constexpr float k_QueueWait = 0.6f;          // s of unscaled time a request waits for history
    static constexpr float k_CooldownShare = 0.8f;      // of fireCooldown the owner waits between shots
    static constexpr float k_ArrowFallsOff = 0.2f;      // m off the draw line that drops the arrow
    static constexpr float k_ArrowFallMinDraw = 0.05f;  // m of draw past which it can fall off
    static constexpr float k_DrawPulseStep = 0.01f;     // m of draw change that pulses
    static constexpr float k_StringTaken = 0.001f;      // pull of a string just taken
    static constexpr float k_LatchReach = 0.096f;       // m from the latch that cocks
    static constexpr double k_MinNockAge = 0.08;        // s a nock must be before its release
    static constexpr double k_MaxNockAge = 30.0;
    static constexpr double k_MinCockTime = 0.12;  // s an honest cocking takes at least
    static constexpr double k_MaxCockTime = 8.0;
    static constexpr float k_MaxLateral = 0.22f;    // m off the draw line the server accepts
    static constexpr float k_HeldAmmoBack = 0.06f;  // m an arrow in hand sits back from its length

    // Set on the weapon template.
    eng::Ref<NetworkSword> item;        // found on this object at creation when unset
    std::string ammoVisual;             // template of the arrow or bolt model; empty: none shown
    eng::Ref<eng::GameObject> limbTop;  // ends of the limbs, where the string is tied
    eng::Ref<eng::GameObject> limbBottom;
    eng::Ref<eng::GameObject> stringA;  // the two string segments
    eng::Ref<eng::GameObject> stringB;

    // Written by the owner, read by everyone.
    eng::NetVar<RangedView> View{this, eng::NetWrite::Owner};

    const SwordDefinition& Def() const;
    bool IsBow() const;
    ItemPose WeaponPose() const;
    uint8_t OwnerState() const { return m_State; }
    float OwnerDraw() const { return m_Draw; }
    uint16_t ShotCount() const { return m_ShotId; }
    // The server's view, for tests and the log.
    bool ServerNocked() const { return m_SvNocked; }
    bool ServerCocked() const { return m_SvCocked; }
    bool ServerLoaded() const { return m_SvLoaded; }

    // Remote calls, owner to server; each queues a request.
    void OnNock(const double& t);
    void OnRelease(const PackedU16& shotId, const double& t);
    void OnCock(const double& t0, const double& t1);
    void OnLoad(const double& t);
    void OnFire(const PackedU16& shotId, const double& t);

    eng::NetCall<&RangedWeapon::OnNock> NockRpc{this, eng::CallTarget::Server};
    eng::NetCall<&RangedWeapon::OnRelease> ReleaseRpc{this, eng::CallTarget::Server};
    eng::NetCall<&RangedWeapon::OnCock> CockRpc{this, eng::CallTarget::Server};
    eng::NetCall<&RangedWeapon::OnLoad> LoadRpc{this, eng::CallTarget::Server};
    eng::NetCall<&RangedWeapon::OnFire> FireRpc{this, eng::CallTarget::Server};

    // Checks one request against the server's history; the refusal's text, or none when accepted.
    std::optional<std::string> ServerHandle(const Request& r, double now, ServerCombat& sc, NetworkPlayer& p);

    // Places a string segment between a and b: at their middle, its up axis from a to b, scaled
    // along up to half their distance (a segment's model runs from -1 to 1 along y).
    static void Stretch(eng::GameObject* seg, eng::Vec3 a, eng::Vec3 b);

protected:
    void OnCreate() override;
    void OnDespawned() override;
    void OnFrame() override;
    void OnLateFrame() override;

private:
    void Enqueue(RequestKind kind, uint16_t shotId, double t0, double t1);
    void SetState(uint8_t state, float draw);
    void PushView();
    bool InQuiver(eng::Vec3 p, IPoseSource& source) const;

    // The owner's step and its two halves; `now` is the server clock's estimate.
    void OwnerStep();
    void BowStep(IPoseSource& source, Hand holding, Hand free, bool freeBusy, bool gripDown, bool gripUp,
                 eng::Vec3 hand, const ItemPose& w);
    void CrossbowStep(IPoseSource& source, Hand holding, Hand free, bool freeBusy, bool gripDown, bool gripUp,
                      bool triggerDown, eng::Vec3 hand, const ItemPose& w);
    void Pulse(Hand hand, float amplitude, float seconds) const;

    void ServerStep();

    void DrawVisuals();
    void EnsureAmmo(eng::Ref<eng::GameObject>& obj, bool show);

    GameConfig m_Cfg;
    eng::Ref<eng::GameObject> m_HandAmmo;
    eng::Ref<eng::GameObject> m_SeatAmmo;
    bool m_FreeGrip = false;
    bool m_TriggerDown = false;
    uint8_t m_State = 0;
    float m_Draw = 0.0f;  // m
    uint16_t m_ShotId = 0;
    double m_CockStart = 0.0;   // server time
    float m_LastFire = -10.0f;  // game time
    float m_StringPull = 0.0f;  // 0..1; 0 = not taken
    std::vector<Request> m_Pending;
    bool m_SvNocked = false;
    bool m_SvCocked = false;
    bool m_SvLoaded = false;
    double m_SvNockTime = 0.0;
    double m_SvLastShot = -1.0e300;  // server time of the last accepted shot
    uint16_t m_SvLife = 0;
};

}  // namespace qm
