// Creation, the frame order, publishing the view and the remote calls that queue requests.
#include "game/weapons/RangedWeapon.h"

#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"
#include "game/player/IPoseSource.h"
#include "game/player/NetworkPlayer.h"
#include "game/session/DedicatedServer.h"
#include "game/weapons/NetworkSword.h"
#include "game/weapons/rulings/RangedRules.h"

namespace qm {

// Without an item the definition from the configuration stands in, so callers always get a valid
// reference.
const SwordDefinition& RangedWeapon::Def() const {
    const NetworkSword* sword = item.Get();
    return sword ? sword->Def() : m_Cfg.sword;
}

// Also false when there is no item, so callers that branch on it then take the crossbow path.
bool RangedWeapon::IsBow() const {
    const NetworkSword* sword = item.Get();
    return sword && sword->kind == ItemKind::Bow;
}

// The rigid body's transform is preferred; this object's own transform serves only when the item
// or its body is missing.
ItemPose RangedWeapon::WeaponPose() const {
    const NetworkSword* sword = item.Get();
    const eng::Rigidbody* body = sword ? sword->body.Get() : nullptr;
    const eng::Transform& t = body ? body->GetTransform() : GetTransform();
    return ItemPose{t.Position(), t.Rotation()};
}

// The configuration is copied here, so later changes to the shared instance do not reach this
// weapon.
void RangedWeapon::OnCreate() {
    m_Cfg = GameConfig::Instance();
    if (!item.Get()) item = GetComponent<NetworkSword>();
}

void RangedWeapon::OnDespawned() {
    for (eng::Ref<eng::GameObject>* ammo : {&m_HandAmmo, &m_SeatAmmo}) {
        if (eng::GameObject* obj = ammo->Get()) eng::Scene::Destroy(*obj);
        *ammo = nullptr;
    }
}

// Where one peer is both owner and server, the owner's step runs first. Both need an item that
// currently has a player.
void RangedWeapon::OnFrame() {
    const NetworkSword* sword = item.Get();
    if (!IsSpawned() || !sword || !sword->Player()) return;
    if (IsOwner()) OwnerStep();
    if (IsServer()) ServerStep();
}

void RangedWeapon::OnLateFrame() {
    const NetworkSword* sword = item.Get();
    if (!IsSpawned() || !sword || !sword->Player() || DedicatedServer::Active()) return;
    DrawVisuals();
}

void RangedWeapon::SetState(uint8_t state, float draw) {
    m_State = state;
    m_Draw = draw;
    PushView();
}

// The draw is reduced to a byte before the comparison, so a change too small to alter that byte
// writes nothing to the network variable.
void RangedWeapon::PushView() {
    if (!IsOwner()) return;
    RangedView view;
    view.state = m_State;
    view.draw = RangedRules::DrawByte(m_Draw, Def().maxDraw);
    if (view == View.Value()) return;
    View.Set(view);
}

bool RangedWeapon::InQuiver(eng::Vec3 p, IPoseSource& source) const {
    const TrackedPoint head = source.GetHead();
    return RangedRules::InQuiver(head.position, head.rotation * eng::k_Forward, p);
}

void RangedWeapon::Pulse(Hand hand, float amplitude, float seconds) const {
    const NetworkSword* sword = item.Get();
    NetworkPlayer* player = sword ? sword->Player() : nullptr;
    if (hand == Hand::None || !player) return;
    if (IPoseSource* source = player->Source()) source->SendHaptic(hand, amplitude, seconds);
}

// Requests are only stored here; ServerStep judges them later, once the pose history reaches their
// time.
void RangedWeapon::Enqueue(RequestKind kind, uint16_t shotId, double t0, double t1) {
    if (m_Pending.size() > k_MaxPending) return;
    Request r;
    r.kind = kind;
    r.shotId = shotId;
    r.t0 = t0;
    r.t1 = t1;
    // Arrival uses unscaled time because ServerStep measures the wait against the same clock,
    // whatever the game's time scale is.
    r.received = static_cast<float>(eng::Time::UnscaledNow());
    m_Pending.push_back(r);
}

// A request about a single moment carries the same time twice, and shot id 0 where no shot is
// involved.
void RangedWeapon::OnNock(const double& t) { Enqueue(RequestKind::Nock, 0, t, t); }
void RangedWeapon::OnRelease(const PackedU16& shotId, const double& t) {
    Enqueue(RequestKind::Release, shotId.value, t, t);
}
void RangedWeapon::OnCock(const double& t0, const double& t1) { Enqueue(RequestKind::Cock, 0, t0, t1); }
void RangedWeapon::OnLoad(const double& t) { Enqueue(RequestKind::Load, 0, t, t); }
void RangedWeapon::OnFire(const PackedU16& shotId, const double& t) { Enqueue(RequestKind::Fire, shotId.value, t, t); }

}  // namespace qm
