/*
 * Condenses a resolved hit into two flat records: the wound that a death would name and the report
 * that clients receive. Both conversions read the same HitResult and keep no state, so they can
 * run in either order. Enumerations are narrowed to single bytes on the way, and a separate test
 * decides whether a new wound displaces the remembered one.
 */
#include "game/server/rulings/CombatRecords.h"

#include <algorithm>

#include "engine/math/Scalar.h"

namespace qm {
namespace {
constexpr float k_LethalOrganWeight = 1000.0f;  // health points: more than any organ's damage
constexpr double k_FractionSteps = 255.0;       // a blade fraction travels as one byte
}  // namespace

FatalWound CombatRecords::WoundOf(const HitResult& hit, uint64_t attackerObjectId, ItemKind weapon, WoundFlags flags,
                                  float momentum, float killImpulseScale) {
    FatalWound w = FatalWound::From(DeathCause::HealthDepleted);
    w.region = static_cast<uint8_t>(hit.contact.region);
    w.impactType = static_cast<uint8_t>(hit.impactType);
    w.bone = static_cast<uint8_t>(hit.contact.bone);
    w.weapon = static_cast<uint8_t>(weapon);
    w.flags = hit.bisected ? (flags | WoundFlags::Bisected) : flags;
    w.point = hit.contact.point;

    // The organ that decided it: lethal hits weigh over any amount of damage, the first wins a tie.
    if (hit.organs) {
        // A lethal organ with 40 damage weighs 1040 and beats a non-lethal one with 90. The found
        // flag lets the first organ in even when its weight is 0.
        float best = 0.0f;
        bool found = false;
        for (const OrganHit& o : *hit.organs) {
            const float weight = o.damage + (o.lethal ? k_LethalOrganWeight : 0.0f);
            if (!found || weight > best) {
                best = weight;
                w.organ = static_cast<uint8_t>(o.organ);
                found = true;
            }
        }
    }

    const eng::Vec3 velocity = hit.contact.bladeVelocity;
    // A blade almost at rest has no usable direction, so the push then goes against the contact
    // normal.
    const eng::Vec3 direction =
        eng::LengthSquared(velocity) > combat_limits::k_MinDirection ? eng::Normalized(velocity) : -hit.contact.normal;
    // With a scale of 0.5, a momentum of 200 gives 100 and is cut to 60, while a momentum of 0
    // still gives 2.
    w.impulse =
        direction * std::clamp(killImpulseScale * momentum, combat_limits::k_ImpulseMin, combat_limits::k_ImpulseMax);
    w.killerObjectId = attackerObjectId;
    return w;
}

HitReport CombatRecords::ToReport(const HitResult& hit, uint64_t attackerObjectId, uint64_t victimObjectId,
                                  bool killed) {
    HitReport r;
    r.attackerObjectId = attackerObjectId;
    r.victimObjectId = victimObjectId;
    r.point = hit.contact.point;
    r.normal = hit.contact.normal;
    r.penetrationDir = hit.penetrationDir;
    r.impactType = static_cast<uint8_t>(hit.impactType);
    r.region = static_cast<uint8_t>(hit.contact.region);
    if (hit.organs) {
        // Each organ sets the bit of its own value, so organ 3 adds 8 and a repeated organ changes
        // nothing.
        for (const OrganHit& o : *hit.organs)
            r.organMask |= static_cast<uint16_t>(1u << static_cast<unsigned>(o.organ));
    }
    r.blocked = !hit.Counts();
    r.killed = killed;
    r.contactSpeed = hit.contactSpeed;
    r.energy = hit.energy;
    r.depthCm = hit.depthCm;
    r.pathDepthCm = hit.pathDepthCm;
    r.energyDepthCm = hit.energyDepthCm;
    r.alignment = hit.alignment;
    r.damage = hit.damage;
    r.bleedRate = hit.woundBleedRate;
    const bool severs = hit.severed && hit.Counts();
    // Shifted by one so that 0 can mean that nothing was severed; bone 0 travels as 1.
    r.severedBoneCode = severs ? static_cast<uint8_t>(static_cast<int>(hit.severBone) + 1) : 0;
    r.bladeVelocity = hit.contact.bladeVelocity;
    r.bladeFlat = hit.contact.flatNormal;
    // Rounded and clamped before narrowing, because a value past 255 would wrap: 0.5 becomes 127.5
    // and then 128, and 1.1 ends at 255.
    r.bladeFraction = static_cast<uint8_t>(std::clamp<int64_t>(
        eng::RoundHalfEven(static_cast<double>(hit.contact.bladeFraction) * k_FractionSteps), 0, 255));
    r.volume = static_cast<uint8_t>(std::clamp(hit.contact.volumeIndex, 0, 255));

    HitFlags flags = HitFlags::None;
    if (severs && hit.hanging) flags |= HitFlags::Hanging;
    if (hit.bisected) flags |= HitFlags::Bisected;
    if (hit.unarmed) flags |= HitFlags::Unarmed;
    if (hit.pommel) flags |= HitFlags::Pommel;
    // A half-sword grip sets both this flag and its own below.
    if (hit.grip == GripKind::TwoHand || hit.grip == GripKind::HalfSword) flags |= HitFlags::TwoHanded;
    if (hit.grip == GripKind::HalfSword) flags |= HitFlags::HalfSword;
    r.flags = flags;
    return r;
}

// A later scratch of 5 health points that touches no organ leaves the earlier wound in place,
// unless cutTaken is set.
bool CombatRecords::ReplacesLastWound(bool hasLast, bool cutTaken, const HitResult& hit) {
    return !hasLast || cutTaken || hit.damage >= combat_limits::k_DecisiveDamage || hit.OrganCount() > 0;
}

}  // namespace qm
