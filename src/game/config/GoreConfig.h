#pragma once
// The look and the limits of blood, wounds, entrails, gibs, corpses and severed pieces. The view
// reads all of it; the server reads killImpulseScale alone. Metres, seconds, kilograms; colours
// are linear (r, g, b, a) in 0..1; a range (min, max) is drawn from or blended across.

#include "engine/math/Vector.h"
#include "game/core/Enums.h"

namespace qm {

struct GoreConfig {
    bool enableGore = true;
    eng::Vec4 bloodColor{0.36f, 0.01f, 0.01f, 0.95f};  // capillary blood
    eng::Vec4 fleshColor{0.55f, 0.08f, 0.07f, 1.0f};
    eng::Vec4 boneColor{0.86f, 0.83f, 0.76f, 1.0f};  // kept for the asset, not read

    // Spurts, gouts and streams.
    float spurtPerDamage = 2.4f;   // particles per damage point
    int spurtMax = 110;            // particles of one spurt
    float spurtSpeedScale = 1.3f;  // on spurts and gouts
    int goutDrops = 16;
    float streamPerBleed = 18.0f;        // stream rate per unit of a wound's bleed rate
    float stumpStreamRate = 100.0f;      // of a fresh stump; a bisection uses 1.6 times it
    int maxStreamsPerBody = 12;          // the oldest goes first
    eng::Vec2 dropSize{0.004f, 0.011f};  // m (min, max)
    int mistParticles = 70;
    float heartRate = 105.0f;  // beats per min of arterial streams
    eng::Vec4 arterialColor{0.5f, 0.016f, 0.012f, 0.95f};
    eng::Vec4 venousColor{0.21f, 0.004f, 0.01f, 0.97f};
    float shockHeartRate = 165.0f;               // beats per min in shock
    eng::Vec4 pallor{0.8f, 0.85f, 0.87f, 1.0f};  // skin tint at full pallor
    eng::Vec2 pallorHealth{0.65f, 0.15f};        // health share where pallor begins and is full
    int coughs = 4;                              // after a lung, windpipe or stomach hit
    eng::Vec2 coughInterval{1.4f, 3.2f};         // s (min, max)
    eng::Vec4 frothColor{0.66f, 0.2f, 0.19f, 0.85f};

    // Entrails.
    bool entrails = true;
    float eviscerateDepthCm = 4.5f;  // cm; the view's own copy, the server uses the anatomy's
    int maxEntrailLoops = 6;
    float entrailRadius = 0.0125f;          // m
    eng::Vec2 entrailLength{0.13f, 0.62f};  // m (min, max) of one loop
    float entrailSpillTime = 4.0f;          // s
    int maxEntrailBodies = 4;               // at once (1 at least)

    // Blades, wound marks and streaks.
    int sparksPerClash = 22;              // of a full-strength clash
    float scrapeMinSpeed = 1.2f;          // m/s of a blade scrape
    float gashWidthPerCm = 0.0012f;       // m of wound mark per cm of depth
    float maxGashWidth = 0.014f;          // m
    float smearWidth = 0.022f;            // m
    float streakMinBleed = 0.25f;         // least bleed rate that runs a streak
    eng::Vec2 streakLength{0.08f, 0.3f};  // m (min, max)
    float bladeDryTime = 45.0f;           // s
    float bladeFadeTime = 240.0f;         // s for dried blood to fade
    float castOffSpeed = 3.5f;            // m/s above which wet blood flies off a blade

    // Pools, stains, splats and drips.
    int maxPools = 400;                // pools and splats in the world; the oldest go first
    float poolLifetime = 240.0f;       // s
    eng::Vec2 poolSize{0.04f, 0.16f};  // m (min, max)
    int maxStainsPerBody = 96;
    bool soakClothing = true;
    eng::Vec2 soakRadius{0.035f, 0.13f};  // m (min, max)
    eng::Vec2 soakTime{7.0f, 26.0f};      // s (min, max)
    float splatMinSpeed = 2.2f;           // m/s of an impact that leaves a splat
    eng::Vec2 splatSize{0.05f, 0.17f};    // m (min, max)
    float wallDripChance = 0.45f;         // 0..1 that a splat on a wall drips
    eng::Vec2 dripLength{0.12f, 0.5f};    // m (min, max)
    float dripSecondsPerMetre = 14.0f;    // s
    float bloodDryDelay = 25.0f;          // s before blood starts to dry
    float bloodDryTime = 70.0f;           // s
    bool openWounds = true;               // deep wounds open the skin
    float openWoundDepthCm = 2.0f;        // cm
    float dripMinBleed = 0.25f;           // least bleed rate that drips on the floor
    eng::Vec2 dripInterval{0.2f, 1.3f};   // s (min, max)
    bool footprints = true;
    float footprintFade = 0.82f;        // factor on a foot's blood per print
    float footprintMin = 0.1f;          // least blood that still prints
    float deathPoolSize = 1.5f;         // m
    float deathPoolSpreadTime = 26.0f;  // s

    // Gibs.
    int maxGibs = 80;              // the oldest goes first
    float gibLifetime = 90.0f;     // s
    float gibSpeed = 1.0f;         // factor on gibs and tissue chunks
    float gibTrailRate = 30.0f;    // blood trail of a flying gib; 0 none
    float gibWoundDamage = 18.0f;  // least damage of a hit that throws gibs
    float gibWoundDepthCm = 1.8f;  // cm, least depth of such a hit

    // Corpses and severed pieces.
    float corpseLifetime = 75.0f;  // s
    int maxCorpses = 10;           // the oldest goes first
    float deathThroes = 7.0f;      // s
    float throesStrength = 0.9f;
    float corpseHitSpeed = 2.2f;  // m/s of a hit that wounds a corpse
    bool spatterAttacker = true;
    float spatterReach = 1.5f;      // m, farthest attacker spattered
    float corpseMass = 70.0f;       // kg
    float killImpulseScale = 1.6f;  // on the momentum of a killing blow kept with the fatal wound
    float maxCorpseSpeed = 9.0f;    // m/s
    float pieceLifetime = 150.0f;   // s
    int maxPieces = 20;
    float armMass = 2.5f;   // kg
    float legMass = 6.0f;   // kg
    float headMass = 4.5f;  // kg

    // The blood colour of a kind of bleeding: capillary for any value but venous and arterial.
    eng::Vec4 BloodColor(BleedKind kind) const;

    template <class V>
    void Visit(V& v) {
        v("enableGore", enableGore);
        v("bloodColor", bloodColor);
        v("fleshColor", fleshColor);
        v("boneColor", boneColor);
        v("spurtPerDamage", spurtPerDamage);
        v("spurtMax", spurtMax);
        v("spurtSpeedScale", spurtSpeedScale);
        v("goutDrops", goutDrops);
        v("streamPerBleed", streamPerBleed);
        v("stumpStreamRate", stumpStreamRate);
        v("maxStreamsPerBody", maxStreamsPerBody);
        v("dropSize", dropSize);
        v("mistParticles", mistParticles);
        v("heartRate", heartRate);
        v("arterialColor", arterialColor);
        v("venousColor", venousColor);
        v("shockHeartRate", shockHeartRate);
        v("pallor", pallor);
        v("pallorHealth", pallorHealth);
        v("coughs", coughs);
        v("coughInterval", coughInterval);
        v("frothColor", frothColor);
        v("entrails", entrails);
        v("eviscerateDepthCm", eviscerateDepthCm);
        v("maxEntrailLoops", maxEntrailLoops);
        v("entrailRadius", entrailRadius);
        v("entrailLength", entrailLength);
        v("entrailSpillTime", entrailSpillTime);
        v("maxEntrailBodies", maxEntrailBodies);
        v("sparksPerClash", sparksPerClash);
        v("scrapeMinSpeed", scrapeMinSpeed);
        v("gashWidthPerCm", gashWidthPerCm);
        v("maxGashWidth", maxGashWidth);
        v("smearWidth", smearWidth);
        v("streakMinBleed", streakMinBleed);
        v("streakLength", streakLength);
        v("bladeDryTime", bladeDryTime);
        v("bladeFadeTime", bladeFadeTime);
        v("castOffSpeed", castOffSpeed);
        v("maxPools", maxPools);
        v("poolLifetime", poolLifetime);
        v("poolSize", poolSize);
        v("maxStainsPerBody", maxStainsPerBody);
        v("soakClothing", soakClothing);
        v("soakRadius", soakRadius);
        v("soakTime", soakTime);
        v("splatMinSpeed", splatMinSpeed);
        v("splatSize", splatSize);
        v("wallDripChance", wallDripChance);
        v("dripLength", dripLength);
        v("dripSecondsPerMetre", dripSecondsPerMetre);
        v("bloodDryDelay", bloodDryDelay);
        v("bloodDryTime", bloodDryTime);
        v("openWounds", openWounds);
        v("openWoundDepthCm", openWoundDepthCm);
        v("dripMinBleed", dripMinBleed);
        v("dripInterval", dripInterval);
        v("footprints", footprints);
        v("footprintFade", footprintFade);
        v("footprintMin", footprintMin);
        v("deathPoolSize", deathPoolSize);
        v("deathPoolSpreadTime", deathPoolSpreadTime);
        v("maxGibs", maxGibs);
        v("gibLifetime", gibLifetime);
        v("gibSpeed", gibSpeed);
        v("gibTrailRate", gibTrailRate);
        v("gibWoundDamage", gibWoundDamage);
        v("gibWoundDepthCm", gibWoundDepthCm);
        v("corpseLifetime", corpseLifetime);
        v("maxCorpses", maxCorpses);
        v("deathThroes", deathThroes);
        v("throesStrength", throesStrength);
        v("corpseHitSpeed", corpseHitSpeed);
        v("spatterAttacker", spatterAttacker);
        v("spatterReach", spatterReach);
        v("corpseMass", corpseMass);
        v("killImpulseScale", killImpulseScale);
        v("maxCorpseSpeed", maxCorpseSpeed);
        v("pieceLifetime", pieceLifetime);
        v("maxPieces", maxPieces);
        v("armMass", armMass);
        v("legMass", legMass);
        v("headMass", headMass);
    }
};

}  // namespace qm
