// Grapples as the players' own peers see them. A free hand of the local human that closes near
// another player's held weapon, or else near one of his hands, asks the server to grab it; the
// server confirms or refuses. While another player holds one of this player's items, or the hand
// that holds it, the item is dragged toward the grabber's hand on this player's own peer, where
// the item's physics runs.

#include <algorithm>
#include <optional>

#include "engine/replication/NetEntity.h"
#include "engine/replication/NetSession.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/system/Time.h"
#include "game/core/Geometry.h"
#include "game/player/NetworkPlayer.h"
#include "game/server/ServerCombat.h"
#include "game/weapons/NetworkSword.h"

namespace qm {

namespace {

constexpr float k_ConfirmPulse = 0.7f;  // the server took the grab
constexpr float k_ConfirmPulseTime = 0.08f;
constexpr float k_RefusePulse = 0.3f;
constexpr float k_RefusePulseTime = 0.05f;
constexpr float k_SeizedPulse = 0.9f;  // a hand of this player was seized
constexpr float k_SeizedPulseTime = 0.12f;
constexpr float k_HeldPulse = 0.3f;  // while held
constexpr float k_HeldPulseTime = 0.06f;

float Now() { return static_cast<float>(eng::Time::Now()); }

}  // namespace

bool NetworkPlayer::GrabbingWith(Hand hand) const {
    if (hand == Hand::None) return false;
    const Grab& g = m_Grab[static_cast<size_t>(Index(hand))];
    return !g.target.IsEmpty() && g.confirmed;
}

eng::Transform* NetworkPlayer::GrabbedView(Hand hand) const {
    if (!GrabbingWith(hand)) return nullptr;
    NetworkSword* weapon = m_Grab[static_cast<size_t>(Index(hand))].weapon.Get();
    return weapon ? &weapon->GetTransform() : nullptr;
}

void NetworkPlayer::TryGrapple(Hand hand, int i, eng::Vec3 p) {
    if (!m_Cfg.combat.grappling) return;
    float best = m_Cfg.combat.grappleReach;
    NetworkPlayer* target = nullptr;
    NetworkSword* weapon = nullptr;
    Hand targetHand = Hand::None;

    // Only copies of this peer's own session count: a process that runs several sessions (a host,
    // or a room with its clients in one program) holds a copy of every player for each.
    const eng::NetSession* session = Session();
    // A held weapon in reach wins over any hand, however near the hand is.
    for (NetworkSword* item : NetworkSword::All()) {
        NetworkPlayer* owner = item->Player();
        if (!owner || owner == this || owner->Session() != session || owner->IsDead() || item->IsRanged() ||
            item->IsShield()) {
            continue;
        }
        const Hand held = item->ViewHeldHand();
        if (held == Hand::None) continue;
        const SwordDefinition& d = item->Def();
        const eng::Transform& t = item->GetTransform();
        const eng::Vec3 a = t.TransformPoint(eng::Vec3(0.0f, d.pommelY, 0.0f));
        const eng::Vec3 b = t.TransformPoint(eng::Vec3(0.0f, d.TipY(), 0.0f));
        const float distance = eng::Length(p - Geometry::ClosestPointOnSegment(p, a, b));
        if (distance < best) {
            best = distance;
            target = owner;
            targetHand = held;
            weapon = item;
        }
    }
    if (!weapon) {
        for (NetworkPlayer* other : s_All) {
            if (other == this || other->Session() != session || other->IsDead() || !other->HasDisplayPose()) continue;
            for (const Hand theirs : {Hand::Left, Hand::Right}) {
                if (!other->Dismember->HandUsable(theirs)) continue;
                const float distance = eng::Length(p - other->DisplayPose().HandPos(theirs));
                if (distance < best) {
                    best = distance;
                    target = other;
                    targetHand = theirs;
                }
            }
        }
    }
    if (!target) return;
    const float now = Now();
    const size_t at = static_cast<size_t>(i);
    m_Claim[at] = now;
    m_Grab[at] = Grab{target, weapon, targetHand, false, now};
    GrappleRpc(WireHand{hand}, target->NetId(), weapon ? weapon->NetId() : 0, WireHand{targetHand});
}

void NetworkPlayer::OnGrapple(const WireHand& hand, const uint64_t& targetId, const uint64_t& weaponId,
                              const WireHand& targetHand) {
    if (ServerCombat* combat = ServerCombat::Instance()) {
        combat->HandleGrapple(*this, hand.value, targetId, weaponId, targetHand.value);
    }
}

void NetworkPlayer::OnGrappleEnd(const WireHand& hand) {
    if (ServerCombat* combat = ServerCombat::Instance()) combat->HandleGrappleEnd(*this, hand.value);
}

void NetworkPlayer::OnGrappleResult(const WireHand& hand, const uint64_t&, const uint64_t&, const WireHand&,
                                    const bool& on) {
    Grab& g = m_Grab[static_cast<size_t>(Index(hand.value))];
    const bool attempt = !g.target.IsEmpty();
    if (on) {
        if (attempt) {
            g.confirmed = true;
            Haptic(hand.value, k_ConfirmPulse, k_ConfirmPulseTime);
        } else {
            // The attempt timed out or the hand opened before the answer came: let go again.
            GrappleEndRpc(hand);
        }
        return;
    }
    if (attempt && s_Local == this) Haptic(hand.value, k_RefusePulse, k_RefusePulseTime);
    g = Grab{};
}

void NetworkPlayer::OnGrappled(const uint64_t& grabberId, const WireHand& grabberHand, const uint64_t& weaponId,
                               const WireHand& targetHand, const float& localY, const bool& on) {
    m_Holds.erase(
        std::remove_if(m_Holds.begin(), m_Holds.end(),
                       [&](const Hold& h) { return h.grabberId == grabberId && h.grabberHand == grabberHand.value; }),
        m_Holds.end());
    if (on) {
        NetworkSword* item = nullptr;
        if (weaponId != 0) {
            for (NetworkSword* mine : m_Items) {
                if (mine->NetId() == weaponId) item = mine;
            }
        }
        m_Holds.push_back(Hold{grabberId, grabberHand.value, targetHand.value, item, localY});
        if (s_Local == this) Haptic(targetHand.value, k_SeizedPulse, k_SeizedPulseTime);
    }
    const bool grappled = !m_Holds.empty();
    if (grappled != m_Grappled) {
        m_Grappled = grappled;
        ApplyMoveScale();
    }
}

void NetworkPlayer::ApplyHolds() {
    const eng::NetSession* session = Session();
    if (m_Holds.empty() || !session) return;
    for (size_t i = m_Holds.size(); i-- > 0;) {
        const Hold& hold = m_Holds[i];
        const eng::NetEntity* object = session->FindObject(hold.grabberId);
        if (!object) {
            // The server's closing message brings the grappled state up to date.
            m_Holds.erase(m_Holds.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        const NetworkPlayer* grabber = object->GetComponent<NetworkPlayer>();
        if (!grabber || !grabber->HasDisplayPose()) continue;
        const eng::Vec3 pull = grabber->DisplayPose().HandPos(hold.grabberHand);
        NetworkSword* item = hold.weapon.Get();
        const bool named = !hold.weapon.IsEmpty();
        if (!named) {
            for (NetworkSword* mine : m_Items) {
                if (mine->OwnerHeldHand() == hold.hand) item = mine;
            }
        }
        if (!item) continue;
        item->OwnerHeldBy(pull, named ? std::optional<float>(hold.localY) : std::nullopt, m_Cfg.combat.grappleForce);
    }
    const float now = Now();
    if (s_Local == this && !m_Holds.empty() && now >= m_NextHoldHaptic) {
        m_NextHoldHaptic = now + k_HoldHapticEvery;
        Haptic(m_Holds.front().hand, k_HeldPulse, k_HeldPulseTime);
    }
}

}  // namespace qm
