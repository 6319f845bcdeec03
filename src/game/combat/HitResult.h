#pragma once
// The simulation's verdict on one strike or one missile hit: what kind of impact it was, how much
// energy reached the body, how deep it went, the damage to the region and to each organ on the
// wound's path, the bleeding, and whether it cut a limb, the head or the body through.

#include <optional>
#include <vector>

#include "engine/math/Vector.h"
#include "game/combat/ContactInfo.h"
#include "game/core/Enums.h"

namespace qm {

struct OrganHit {
    OrganType organ = OrganType::Brain;
    int organIndex = 0;          // index of the organ volume in the anatomy's table
    float penetrationCm = 0.0f;  // cm the wound reached into the organ
    float damage = 0.0f;
    float bleedRate = 0.0f;     // health points per second
    float clotHalfLife = 0.0f;  // s; 0 or less never clots
    bool lethal = false;
};

struct HitResult {
    int attackerId = 0;  // combat id of the striking player (set by the caller)
    int victimId = 0;    // combat id of the struck player (set by the caller)
    int swordId = 0;     // id of the striking item (set by the caller)
    double time = 0.0;   // s, of the contact
    ContactInfo contact;
    ImpactType impactType = ImpactType::Slash;
    float contactSpeed = 0.0f;       // m/s, relative speed at the contact
    float incidence = 0.0f;          // cosine between the relative motion and the inward normal
    float alignment = 0.0f;          // 0..1, how well the blade was set for this kind of impact
    float speedFactor = 0.0f;        // 0..1, the speed's ramp between the type's minimum and full speed
    float effectiveMass = 0.0f;      // kg behind the blow, capped
    float energy = 0.0f;             // J, half the effective mass times the speed squared
    float effectiveEnergy = 0.0f;    // J after every factor
    eng::Vec3 penetrationDir;        // direction of the wound channel
    float energyDepthCm = 0.0f;      // cm the energy could cut
    float pathDepthCm = 0.0f;        // cm the blade actually reached
    float depthCm = 0.0f;            // cm of wound depth used for damage
    float baseDamage = 0.0f;         // from the energy
    float penetrationDamage = 0.0f;  // from the depth
    float regionDamage = 0.0f;       // base plus penetration, capped by the region
    float organDamage = 0.0f;        // sum over the organ hits
    float damage = 0.0f;             // total of the hit
    // Absent (a speed too small to count) and empty (no organ struck) are told apart.
    std::optional<std::vector<OrganHit>> organs;
    float woundBleedRate = 0.0f;     // health points per second of the wound itself
    float woundClotHalfLife = 0.0f;  // s
    bool instantKill = false;
    bool blocked = false;       // voided by a block
    bool voidedByStun = false;  // voided by the attacker's parry stun
    bool severed = false;       // the limb or head is cut off, or left hanging
    Bone severBone = Bone::Pelvis;
    float severT = 0.0f;    // place of the cut along the bone, 0 at its root to 1 at its end
    eng::Vec3 severNormal;  // cut-plane normal in the bone's frame
    bool decapitated = false;
    bool hanging = false;  // the limb hangs by a flap instead of coming off
    bool bisected = false;
    GripKind grip = GripKind::OneHand;  // set by the caller
    bool pommel = false;
    bool unarmed = false;  // a fist (set by the caller)

    bool Counts() const { return !blocked && !voidedByStun; }
    int OrganCount() const { return organs ? static_cast<int>(organs->size()) : 0; }
};

}  // namespace qm
