// Walking into loose bodies: the capsule itself stops at them, and this gives them a shove along
// the walk so a player can push a crate across the floor; a networked one that another peer moves
// is first asked for.

#include <algorithm>
#include <cmath>

#include "engine/interaction/CharacterCapsule.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "game/phys/NetworkProp.h"
#include "game/phys/PhysHands.h"

namespace qm {

using eng::Vec3;

std::optional<Vec3> PhysHands::WalkPush(float mass, Vec3 velocity, Vec3 moveDirection) {
    if (moveDirection.y < k_MaxDownwardMove) return std::nullopt;
    Vec3 flat(moveDirection.x, 0.0f, moveDirection.z);
    const float flatSq = eng::Dot(flat, flat);
    if (flatSq < k_MinFlatMoveSq) return std::nullopt;
    const Vec3 dir = flat / std::sqrt(flatSq);
    // Heavier bodies go slower, so a laden barrel is a slog and a bucket skips along.
    const float push = k_PushSpeed * std::min(k_PushFullMass / std::max(mass, 1.0f), 1.0f);
    if (eng::Dot(velocity, dir) >= push) return std::nullopt;
    Vec3 impulse = (dir * push - velocity) * (k_PushShare * mass);
    impulse.y = 0.0f;
    return impulse;
}

void PhysHands::OnCharacterHit(const eng::CapsuleContact& contact) {
    eng::Rigidbody* body = contact.collider ? contact.collider->AttachedRigidbody() : nullptr;
    if (!body) return;
    // A kinematic body is moved by someone else; a networked one is asked for, so that the next
    // push moves it here.
    if (body->IsKinematic()) {
        if (NetworkProp* prop = body->Object().GetComponentInParent<NetworkProp>()) prop->RequestAuthority(false);
        return;
    }
    const std::optional<Vec3> impulse = WalkPush(body->Mass(), body->Velocity(), contact.moveDirection);
    if (impulse) body->AddForceAtPosition(*impulse, contact.point, eng::ForceMode::Impulse);
}

}  // namespace qm
