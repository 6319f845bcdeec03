#pragma once
// Tuning of the server's melee simulation: its delay behind server time, how blades are swept,
// how contacts become strikes, how a strike's motion and energy become damage, fists, pommels,
// grapples and blocks. Seconds, metres, kilograms, joules and metres per second unless a field
// says otherwise. A pair (min, full) is a speed at which a kind of hit begins to count and the
// speed at which it counts fully.

#include "engine/math/Vector.h"
#include "game/core/Enums.h"

namespace qm {

struct CombatConfig {
    // Delay of the simulation behind server time.
    float combatDelay = 0.15f;             // s, least delay
    float maxCombatDelay = 0.4f;           // s, most delay however late the blade tracks are
    float attackerViewRewind = 0.1f;       // s, rewind for an attacker that reported no view delay
    float maxRewind = 0.3f;                // s, cap of any attacker's rewind
    float blockGraceWindow = 0.06f;        // s a block may come late and still stop a strike
    float blockGraceMaxBladeSpeed = 3.0f;  // m/s; the grace holds only for a blocker this slow

    // Sweeping a blade between its samples.
    float maxSampleGap = 0.15f;         // s; samples further apart are not swept between
    int bladeSamplePoints = 10;         // points swept along a blade
    float maxSubstepDistance = 0.025f;  // m a blade point travels in one substep
    int maxSubsteps = 24;               // per segment
    float edgeRadius = 0.012f;          // m, edge contact radius when the item gives none
    float separationMargin = 0.015f;    // m; a closer blade touches the volume

    // Gathering contacts into strikes.
    float exitGrace = 0.06f;            // s without contact that ends a strike
    float maxStrikeDuration = 0.3f;     // s, longest strike
    float primarySelectWindow = 0.04f;  // s in which a better primary contact may replace the first
    float rearmSeparation = 0.12f;      // s without contact before the item may strike the body anew
    float minRehitInterval = 0.25f;     // s between two strikes of the same body

    // What kind of hit a contact is, and how squarely it lands.
    float tipZoneStart = 0.85f;                // blade fraction (0 base, 1 tip) from which a thrust may count
    float thrustAxialMin = 0.6f;               // least alignment of the motion with the blade axis for a thrust
    float edgeAlignMin = 0.45f;                // least alignment with the edge for a slash
    float edgeAlignFull = 0.85f;               // edge alignment at which a slash counts fully
    float thrustAlignFull = 0.92f;             // axial alignment at which a thrust counts fully
    float minIncidence = 0.1f;                 // motion against the surface normal below which nothing lands
    float fullIncidence = 0.5f;                // incidence at which a hit lands fully
    eng::Vec2 slashSpeedMinFull{1.5f, 6.0f};   // m/s (min, full)
    eng::Vec2 thrustSpeedMinFull{1.0f, 4.0f};  // m/s (min, full)
    eng::Vec2 flatSpeedMinFull{2.0f, 8.0f};    // m/s (min, full)

    // Energy to damage.
    float slashDamagePerJoule = 0.9f;
    float thrustDamagePerJoule = 2.0f;
    float flatDamagePerJoule = 0.25f;
    float heldMassBonus = 0.8f;           // kg added for the arm behind a held item, times its scale
    float maxEffectiveMass = 3.0f;        // kg, cap of an impact's effective mass
    float globalMaxDamagePerHit = 85.0f;  // damage points
    float bluntMaxDamageFraction = 0.5f;  // factor on a region's damage cap for flat blows
    float bluntOrganThresholdJ = 25.0f;   // J a flat blow needs before it reaches organs
    float bluntOrganJPerCm = 12.0f;       // J/cm of blunt organ reach (0.1 at least is used)
    float bluntOrganMaxCm = 4.0f;         // cm, deepest blunt organ reach
    float bluntOrganDamageScale = 0.5f;   // factor on organ damage from flat blows
    float skullCrushEnergyJ = 140.0f;     // J below which blunt organ hits never kill outright
    int slashOrganProbes = 5;             // parallel organ probes along a slash (1 at least)
    float slashProbeSpacing = 0.035f;     // m between those probes
    float thrustProbeRadius = 0.012f;     // m, radius of a thrust's organ probe

    // Grips.
    float twoHandMassScale = 1.6f;      // held-mass scale with both hands on the item
    float halfSwordPenetration = 1.3f;  // depth factor of a half-sword grip
    float halfSwordSlashScale = 0.55f;  // slash factor of a half-sword grip
    float gripDetectRadius = 0.14f;     // m from the item's axis within which a hand grips it

    // Fists and pommels.
    bool fists = true;             // empty hands strike
    float fistMass = 0.55f;        // kg (0.1 at least is used)
    float fistRadius = 0.045f;     // m (0.02 at least is used)
    float fistMinGrip = 0.6f;      // 0..1, least grip input of a closed fist
    float fistDamageScale = 1.2f;  // blunt damage factor of a fist
    bool pommelStrikes = true;
    float pommelRadius = 0.022f;  // m

    // Grapples.
    bool grappling = true;              // players may seize each other's held items
    float grappleReach = 0.14f;         // m; the server allows 0.15 m more
    float grappleBreakDistance = 0.4f;  // m
    float grappleMaxTime = 6.0f;        // s
    float grappleForce = 380.0f;        // N on the seized item
    float grappledMoveScale = 0.6f;     // movement factor of a seized player

    // Blocks, parries and clashes.
    float blockContactMargin = 0.01f;  // m within which two items meet
    float blockLookback = 0.12f;       // s before a strike's end a block may lie and still stop it
    bool requireHeldToBlock = true;    // only held items and shields block
    float parryMinSpeed = 3.0f;        // m/s of the parrying item
    float parryDominance = 1.6f;       // ratio by which the parrying item must outpace the other
    float parryVictimMinSpeed = 2.0f;  // m/s of the parried item
    float parryStunDuration = 0.6f;    // s a parried item stays weakened
    float clashCooldown = 0.25f;       // s between two clashes of the same pair of items

    // The (min, full) speeds of a kind of hit: a slash for any value but Thrust and Flat.
    eng::Vec2 SpeedMinFull(ImpactType type) const;
    float DamagePerJoule(ImpactType type) const;

    template <class V>
    void Visit(V& v) {
        v("combatDelay", combatDelay);
        v("maxCombatDelay", maxCombatDelay);
        v("attackerViewRewind", attackerViewRewind);
        v("maxRewind", maxRewind);
        v("blockGraceWindow", blockGraceWindow);
        v("blockGraceMaxBladeSpeed", blockGraceMaxBladeSpeed);
        v("maxSampleGap", maxSampleGap);
        v("bladeSamplePoints", bladeSamplePoints);
        v("maxSubstepDistance", maxSubstepDistance);
        v("maxSubsteps", maxSubsteps);
        v("edgeRadius", edgeRadius);
        v("separationMargin", separationMargin);
        v("exitGrace", exitGrace);
        v("maxStrikeDuration", maxStrikeDuration);
        v("primarySelectWindow", primarySelectWindow);
        v("rearmSeparation", rearmSeparation);
        v("minRehitInterval", minRehitInterval);
        v("tipZoneStart", tipZoneStart);
        v("thrustAxialMin", thrustAxialMin);
        v("edgeAlignMin", edgeAlignMin);
        v("edgeAlignFull", edgeAlignFull);
        v("thrustAlignFull", thrustAlignFull);
        v("minIncidence", minIncidence);
        v("fullIncidence", fullIncidence);
        v("slashSpeedMinFull", slashSpeedMinFull);
        v("thrustSpeedMinFull", thrustSpeedMinFull);
        v("flatSpeedMinFull", flatSpeedMinFull);
        v("slashDamagePerJoule", slashDamagePerJoule);
        v("thrustDamagePerJoule", thrustDamagePerJoule);
        v("flatDamagePerJoule", flatDamagePerJoule);
        v("heldMassBonus", heldMassBonus);
        v("maxEffectiveMass", maxEffectiveMass);
        v("globalMaxDamagePerHit", globalMaxDamagePerHit);
        v("bluntMaxDamageFraction", bluntMaxDamageFraction);
        v("bluntOrganThresholdJ", bluntOrganThresholdJ);
        v("bluntOrganJPerCm", bluntOrganJPerCm);
        v("bluntOrganMaxCm", bluntOrganMaxCm);
        v("bluntOrganDamageScale", bluntOrganDamageScale);
        v("skullCrushEnergyJ", skullCrushEnergyJ);
        v("slashOrganProbes", slashOrganProbes);
        v("slashProbeSpacing", slashProbeSpacing);
        v("thrustProbeRadius", thrustProbeRadius);
        v("twoHandMassScale", twoHandMassScale);
        v("halfSwordPenetration", halfSwordPenetration);
        v("halfSwordSlashScale", halfSwordSlashScale);
        v("gripDetectRadius", gripDetectRadius);
        v("fists", fists);
        v("fistMass", fistMass);
        v("fistRadius", fistRadius);
        v("fistMinGrip", fistMinGrip);
        v("fistDamageScale", fistDamageScale);
        v("pommelStrikes", pommelStrikes);
        v("pommelRadius", pommelRadius);
        v("grappling", grappling);
        v("grappleReach", grappleReach);
        v("grappleBreakDistance", grappleBreakDistance);
        v("grappleMaxTime", grappleMaxTime);
        v("grappleForce", grappleForce);
        v("grappledMoveScale", grappledMoveScale);
        v("blockContactMargin", blockContactMargin);
        v("blockLookback", blockLookback);
        v("requireHeldToBlock", requireHeldToBlock);
        v("parryMinSpeed", parryMinSpeed);
        v("parryDominance", parryDominance);
        v("parryVictimMinSpeed", parryVictimMinSpeed);
        v("parryStunDuration", parryStunDuration);
        v("clashCooldown", clashCooldown);
    }
};

}  // namespace qm
