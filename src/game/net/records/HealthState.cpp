/*
 * Reads single values out of a replicated health record, and compares and hashes whole records.
 * The readers turn stored bytes back into a supply or a fraction. Equals and Hash cover the same
 * fourteen fields, so a new field belongs in both.
 */
#include "game/net/records/HealthState.h"

#include "game/core/BodyTables.h"
#include "game/net/records/RecordCompare.h"
#include "game/net/records/RecordHash.h"

namespace qm {

Supply HealthState::SupplyIn(Hand hand) const {
    return static_cast<Supply>(hand == Hand::Left ? supplyLeft : supplyRight);
}

float HealthState::Impairment(int limb) const {
    uint8_t value = 0;
    switch (limb) {
        case Limbs::ArmL:
            value = armLeft;
            break;
        case Limbs::ArmR:
            value = armRight;
            break;
        case Limbs::LegL:
            value = legLeft;
            break;
        case Limbs::LegR:
            value = legRight;
            break;
        default:
            return 0.0f;
    }
    // A stored 51 gives 51 / 255 = 0.2, and 255 gives exactly 1.
    return static_cast<float>(value) / k_ByteScale;
}

bool HealthState::Equals(const HealthState& o) const {
    using records::SameValue;
    // Only the three floats go through SameValue: the byte fields have no NaN, so plain == is
    // enough for them.
    return SameValue(health, o.health) && SameValue(maxHealth, o.maxHealth) && SameValue(bleedRate, o.bleedRate) &&
           bandages == o.bandages && tourniquets == o.tourniquets && supplyLeft == o.supplyLeft &&
           supplyRight == o.supplyRight && armLeft == o.armLeft && armRight == o.armRight && legLeft == o.legLeft &&
           legRight == o.legRight && breath == o.breath && eyes == o.eyes && guts == o.guts;
}

size_t HealthState::Hash() const {
    return RecordHash()
        .Add(health)
        .Add(maxHealth)
        .Add(bleedRate)
        .Add(bandages)
        .Add(tourniquets)
        .Add(supplyLeft)
        .Add(supplyRight)
        .Add(armLeft)
        .Add(armRight)
        .Add(legLeft)
        .Add(legRight)
        .Add(breath)
        .Add(eyes)
        .Add(guts)
        .Value();
}

}  // namespace qm
