#pragma once
// The server's combat verdicts that need no scene: the records a hit becomes (the fatal wound it
// would name, the report every client gets), when a blow knocks a fighter down and for how long,
// what pulling a lodged blade out costs, the blow a thrown or swung prop deals, and the checks on a
// held item's grip and a thrown item's speed. The combat authority feeds them and applies what they
// return.
//
// Sources: CombatRecords.cpp (wound and report), CombatBlows.cpp (knock-downs, extraction, props),
// ItemIntake.cpp (grip segment, throw velocity, sample flag masks).

#include <cstdint>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/combat/HitResult.h"
#include "game/config/AnatomyConfig.h"
#include "game/core/Enums.h"
#include "game/net/records/BladeSample.h"
#include "game/net/records/PlayerLifeState.h"
#include "game/net/records/Reports.h"

namespace qm {

namespace combat_limits {
inline constexpr float k_CountedWoundDamage = 0.5f;  // health points; a counted wound above this is remembered
inline constexpr float k_ReportDamage = 0.01f;       // health points; smaller hits go unreported (debug aside)
inline constexpr float k_DecisiveDamage = 8.0f;      // health points; a wound this big names the death
inline constexpr float k_ImpulseMin = 2.0f;          // N·s given to a body at death, at least
inline constexpr float k_ImpulseMax = 60.0f;         // N·s at most
inline constexpr float k_MinDirection = 0.0001f;     // squared m/s below which a velocity has no direction
inline constexpr double k_RejectLogInterval = 2.0;   // s of real time between two rejection warnings
inline constexpr double k_LodgeGrace = 2.0;          // s past lodgeMaxDuration that a wound still counts for extraction
inline constexpr double k_MaxLodgedFor = 10.0;       // s; a longer lodging costs no more
inline constexpr double k_RipRamp = 3.0;             // s over which a lodged blade's tear grows to full
inline constexpr float k_RipBaseShare = 0.6f;        // of the extraction bleed at once; the rest grows with time
inline constexpr float k_ThrowSpeedSlack = 1.0f;     // m/s past maxThrowSpeed that a release may have
inline constexpr double k_MinFlightStep = 0.0001;    // s; shorter steps give no velocity
inline constexpr double k_MaxFlightStep = 0.2;       // s; a longer gap starts a new track
inline constexpr float k_NearContactRadius = 0.45f;  // m around a thrown item's centre that counts as touching
inline constexpr float k_NearBodyRadius = 0.5f;      // m
inline constexpr float k_BodyReach = 1.2f;           // m from a pelvis that a body reaches
inline constexpr double k_KnockRespite = 1.5;        // s after a knock-down ends before the next may start
inline constexpr float k_PropClaimReach = 1.6f;      // m between a claimed prop hit and the prop
inline constexpr float k_PropBodyReach = 0.9f;       // m between a claimed prop hit and the nearest bone middle
inline constexpr float k_PropMinMomentum = 2.5f;     // N·s below which a prop blow does nothing
inline constexpr float k_PropDamagePerMomentum = 0.45f;  // health points per N·s
inline constexpr float k_PropMaxDamage = 70.0f;          // health points of one prop blow at most
inline constexpr float k_PropStill = 0.001f;             // m/s at or below which a blow falls straight down
}  // namespace combat_limits

// Sample flag masks for the intake: what a lent item may claim, and what a hand that cannot hold
// takes away.
namespace sample_masks {
inline constexpr uint8_t k_Borrowed = 0x58;      // Teleported, Holstered and Ripped
inline constexpr uint8_t k_UnusableHand = 0xF8;  // clears Held, HeldLeft and Trusted
}  // namespace sample_masks

class CombatRecords {
public:
    // The wound a hit would name if it killed: contact region, bone, impact, weapon, the organ that
    // weighed most (lethal ones first), and an impulse along the blade of killImpulseScale x momentum
    // clamped to 2..60 N·s. The cause stays HealthDepleted for the caller to set.
    static FatalWound WoundOf(const HitResult& hit, uint64_t attackerObjectId, ItemKind weapon, WoundFlags flags,
                              float momentum, float killImpulseScale);

    // The report of a hit for every client; weaponObjectId and projectile are left for the caller.
    static HitReport ToReport(const HitResult& hit, uint64_t attackerObjectId, uint64_t victimObjectId, bool killed);

    // Whether a new counted wound replaces the one a death would name now.
    static bool ReplacesLastWound(bool hasLast, bool cutTaken, const HitResult& hit);

    // A flat, counted, armed blow that did not kill knocks down past 26 N·s on a leg and 34 N·s
    // elsewhere; never on an arm.
    static bool KnocksDown(const HitResult& hit, bool killed, float momentum);
    // Seconds on the ground: 2 x clamp(momentum / 34, 1, 1.7).
    static float DownSeconds(float momentum);

    // Bleeding of a blade that came out of a body after `lodgedFor` seconds.
    static float ExtractionBleedRate(bool ripped, double lodgedFor, const AnatomyConfig& anatomy);

    // The blow of a prop as a hit on the victim's volume `volumeIndex`. `bonePos` and `boneRot` are
    // the struck bone in the solved skeleton, `boneLength` its length.
    static HitResult PropHit(int attackerId, int victimId, double now, eng::Vec3 point, eng::Vec3 blow, float mass,
                             int volumeIndex, const HitVolumeDef& volume, eng::Vec3 bonePos, const eng::Quat& boneRot,
                             float boneLength);
    // 1.5 head, 1.2 neck, 1.0 torso, 0.6 limbs.
    static float PropRegionFactor(RegionType region);

    // Where the grip check should see the item: for a grip that may slide between slideMin and slideMax
    // along the item's axis, the item position moved by the hand's offset from the nearest point of
    // that segment. The rotation is normalised first; one the blade check refuses as unusable leaves
    // the position as it is.
    static eng::Vec3 SlidingGripPosition(eng::Vec3 position, const eng::Quat& rotation, float slideMin, float slideMax,
                                         eng::Vec3 hand);

    // The centre-of-mass velocity between two accepted samples; zero without a previous one, across
    // a gap outside 0.0001..0.2 s, or for a teleported sample.
    static eng::Vec3 ThrowVelocity(bool hasPrevious, eng::Vec3 previous, double previousTime, eng::Vec3 com,
                                   double time, bool teleported);
};

}  // namespace qm
