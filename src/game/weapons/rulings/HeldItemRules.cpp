/*
 * Clamps grip and support heights to the weapon's limits, turns a blow into a disarm impulse, and
 * ends a throw by speed, elapsed time, regrab or touch.
 */
#include "game/weapons/rulings/HeldItemRules.h"

#include <algorithm>

#include "engine/math/Scalar.h"

namespace qm {

using eng::Vec3;

float HeldItemRules::GripShift(const SwordDefinition& def, float attachLocalY) {
    return eng::Clamp(attachLocalY, def.gripSlideMin, def.gripSlideMax);
}

float HeldItemRules::SupportHeight(const SwordDefinition& def, float attachLocalY) {
    return eng::Clamp(attachLocalY, def.pommelY, def.TipY());
}

Vec3 HeldItemRules::DisarmImpulse(Vec3 blow, float bodyMass) {
    // A blow without a direction still knocks the item out of the hand: it falls with a small lift.
    const Vec3 direction = eng::LengthSquared(blow) <= k_MinBlow ? -eng::k_Up : eng::Normalized(blow);
    // Light items count as 0.5 kg: a level blow on one of 0.2 kg gives 1.1 N·s along the blow and
    // 0.275 N·s up.
    return (direction + k_FlingLift * eng::k_Up) * (std::max(bodyMass, k_FlingMinMass) * k_FlingImpulsePerKg);
}

void ThrowWatch::Step(float speed, float dt, float now, bool heldAgain) {
    if (!thrown) return;
    if (speed < k_RestSpeed) {
        restTimer += dt;
        if (restTimer > k_RestTime) thrown = false;
    } else {
        // Slow time must be unbroken: a single fast frame starts the count again.
        restTimer = 0.0f;
    }
    if (thrown && (now - since > k_MaxFlight || heldAgain)) thrown = false;
}

void ThrowWatch::Touched(float now) {
    if (thrown && now - since > k_ArenaGrace) thrown = false;
}

}  // namespace qm
