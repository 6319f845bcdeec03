#pragma once
// The wound model's anatomy: health and bleeding, self-treatment, impairments, evisceration,
// hanging limbs, bisection, pulling blades out, the wound profile of each region and organ, and
// the two tables of volumes that say where a body can be hit and where its organs and vessels
// lie. Health points, seconds and metres unless a name says cm or J; bleed rates are health points
// per second. Shapes are authored in the bone's frame: +y along the bone away from its joint, +z
// the body's front, -x the body's left.

#include <string>
#include <vector>

#include "engine/math/Vector.h"
#include "game/config/AvatarConfig.h"
#include "game/core/Enums.h"
#include "game/core/ShapeDef.h"

namespace qm {

// Authored shapes travel with the body tables under the names of ShapeDef's fields.
template <class V>
void VisitShape(V& v, ShapeDef& shape) {
    v("kind", shape.kind);
    v("center", shape.center);
    v("euler", shape.euler);
    v("size", shape.size);
}

struct RegionProfile {
    RegionType region = RegionType::Head;
    float slashMultiplier = 0.0f;  // damage factor of the region for each kind of hit
    float thrustMultiplier = 0.0f;
    float flatMultiplier = 0.0f;
    float slashThresholdJ = 0.0f;        // J a slash spends before it cuts in
    float slashResistanceJPerCm = 0.0f;  // J per cm of slash depth (0.01 at least is used)
    float thrustThresholdJ = 0.0f;
    float thrustResistanceJPerCm = 0.0f;
    float maxDepthCm = 0.0f;  // cm, deepest wound
    float slashDamagePerCm = 0.0f;
    float thrustDamagePerCm = 0.0f;
    float maxDamagePerHit = 0.0f;
    float bleedPerCm = 0.0f;  // bleed rate per cm of depth
    float slashBleedFactor = 0.0f;
    float thrustBleedFactor = 0.0f;
    float clotHalfLife = 0.0f;  // s
    bool severable = false;
    float severMinEnergyJ = 0.0f;     // J, least energy of a severing cut
    float severDepthFraction = 0.0f;  // share of the limb's thickness a severing cut reaches
    float severDamage = 0.0f;
    float stumpBleedRate = 0.0f;
    float stumpClotHalfLife = 0.0f;  // s; 0 never clots

    // A slash for any value but Thrust and Flat.
    float Multiplier(ImpactType type) const;

    template <class V>
    void Visit(V& v) {
        v("region", region);
        v("slashMultiplier", slashMultiplier);
        v("thrustMultiplier", thrustMultiplier);
        v("flatMultiplier", flatMultiplier);
        v("slashThresholdJ", slashThresholdJ);
        v("slashResistanceJPerCm", slashResistanceJPerCm);
        v("thrustThresholdJ", thrustThresholdJ);
        v("thrustResistanceJPerCm", thrustResistanceJPerCm);
        v("maxDepthCm", maxDepthCm);
        v("slashDamagePerCm", slashDamagePerCm);
        v("thrustDamagePerCm", thrustDamagePerCm);
        v("maxDamagePerHit", maxDamagePerHit);
        v("bleedPerCm", bleedPerCm);
        v("slashBleedFactor", slashBleedFactor);
        v("thrustBleedFactor", thrustBleedFactor);
        v("clotHalfLife", clotHalfLife);
        v("severable", severable);
        v("severMinEnergyJ", severMinEnergyJ);
        v("severDepthFraction", severDepthFraction);
        v("severDamage", severDamage);
        v("stumpBleedRate", stumpBleedRate);
        v("stumpClotHalfLife", stumpClotHalfLife);
    }
};

struct OrganProfile {
    OrganType organ = OrganType::Brain;
    float minPenetrationCm = 0.0f;  // cm into the organ's volume before it is injured
    float baseDamage = 0.0f;        // on injury
    float damagePerCm = 0.0f;       // per further cm
    float maxDamage = 0.0f;         // per hit
    float bleedRate = 0.0f;         // opened by an injury
    float clotHalfLife = 0.0f;      // s; 0 never clots
    OrganConsequence consequence = OrganConsequence::None;
    float lethalPenetrationCm = 0.0f;  // cm into the organ at which the consequence applies

    template <class V>
    void Visit(V& v) {
        v("organ", organ);
        v("minPenetrationCm", minPenetrationCm);
        v("baseDamage", baseDamage);
        v("damagePerCm", damagePerCm);
        v("maxDamage", maxDamage);
        v("bleedRate", bleedRate);
        v("clotHalfLife", clotHalfLife);
        v("consequence", consequence);
        v("lethalPenetrationCm", lethalPenetrationCm);
    }
};

struct HitVolumeDef {
    std::string name;
    Bone bone = Bone::Pelvis;
    RegionType region = RegionType::Head;
    float damageScale = 0.0f;
    ShapeDef shape;

    template <class V>
    void Visit(V& v) {
        v("name", name);
        v("bone", bone);
        v("region", region);
        v("damageScale", damageScale);
        v("shape", shape);
    }
};

struct OrganVolumeDef {
    std::string name;
    Bone bone = Bone::Pelvis;
    OrganType organ = OrganType::Brain;
    ShapeDef shape;

    template <class V>
    void Visit(V& v) {
        v("name", name);
        v("bone", bone);
        v("organ", organ);
        v("shape", shape);
    }
};

struct AnatomyConfig {
    // Health and bleeding.
    float maxHealth = 100.0f;         // of a fighter; the dummy has its own
    float minDepthForBleedCm = 0.5f;  // cm; shallower wounds do not bleed
    float maxTotalBleedRate = 25.0f;  // cap of a body's bleeding
    float minBleedRate = 0.05f;       // a wound bleeding less stops

    // Pressing, bandages and tourniquets.
    int bandagesPerLife = 4;
    float bandageTime = 2.2f;                // s of pressing that applies a bandage
    float tourniquetTime = 3.5f;             // s of holding that ties a tourniquet
    float bandageReach = 0.17f;              // m from a hand to the wound it presses
    float pressureBleedFactor = 0.45f;       // on a pressed wound
    float bandageBleedFactor = 0.08f;        // on a bandaged wound
    float bandageClotHalfLife = 5.0f;        // s at most, bandaged or below a tourniquet
    float bandageOrganFactor = 0.45f;        // on a bandaged organ's bleeding
    float bandageOrganClotHalfLife = 25.0f;  // s at most, bandaged organ wound or stump
    int tourniquetsPerLife = 2;
    float supplyReach = 0.2f;                        // m from a hand to a pouch; the server allows 0.12 m more
    eng::Vec3 bandagePouch{-0.15f, 0.02f, 0.12f};    // m from the pelvis, turned by the torso's yaw
    eng::Vec3 tourniquetPouch{0.15f, 0.02f, 0.12f};  // m, the same way
    float bandageStumpFactor = 0.5f;                 // on a bandaged stump
    float tourniquetBleedFactor = 0.05f;             // on the bleeding below a tourniquet
    float tourniquetImpairment = 0.6f;               // of a limb with a tourniquet

    // Impairments.
    float armImpairPerCm = 0.09f;         // per cm of wound depth
    float legImpairPerCm = 0.07f;         // per cm
    float bluntImpairPerDamage = 0.012f;  // per point of blunt damage
    float vesselImpairment = 0.2f;        // added when a vessel of the limb is cut
    float woundedArmStrength = 0.45f;     // of a fully impaired arm; falls linearly from 1
    float limpMoveScale = 0.5f;           // movement with the worse leg fully impaired
    float bandageImpairRelief = 0.3f;     // share of a limb's impairment a bandage removes
    float lungBreathLoss = 0.5f;
    float tracheaBreathLoss = 0.35f;

    // Evisceration.
    float eviscerateDepthCm = 4.5f;  // cm of a belly slash that lets the guts out when it reaches them
    float gutsSpillTime = 7.0f;      // s to spill fully
    float gutsPushTime = 1.8f;       // s of pressing that pushes them back
    float gutsBleed = 1.2f;
    float gutsMoveScale = 0.55f;  // movement with the guts fully out

    // Hanging limbs and bisection.
    bool allowHanging = true;         // a cut short of severing may leave a limb hanging (never the neck)
    float hangDepthFraction = 0.55f;  // share of the limb's thickness, at most the region's severing share
    float hangEnergyFraction = 0.6f;  // share of the region's severing energy
    float hangBleedScale = 0.85f;     // on the stump bleeding of a hanging limb
    float hangTearDamage = 5.0f;      // least damage of a later hit that tears it off
    bool allowBisection = true;
    float bisectMinEnergyJ = 140.0f;   // J
    float bisectDepthFraction = 0.7f;  // share of the torso's thickness

    // Pulling a lodged blade out. ResetToDefaults leaves these four as they are.
    float drawOutBleedRate = 1.2f;
    float ripOutBleedRate = 3.0f;
    float extractionClotHalfLife = 20.0f;  // s
    float ripOutDamage = 6.0f;

    float oneLegMoveScale = 0.5f;
    float bothLegsMoveScale = 0.25f;
    bool decapitationKills = true;

    std::vector<RegionProfile> regions;
    std::vector<OrganProfile> organs;
    std::vector<HitVolumeDef> volumes;  // a volume's index here is what hit reports carry
    std::vector<OrganVolumeDef> organVolumes;

    // The first profile of the region; the table's first when none matches; zeros when empty.
    const RegionProfile& Region(RegionType region) const;
    // The first profile of the organ; zeros when none matches.
    const OrganProfile& Organ(OrganType organ) const;

    static HitVolumeDef Vol(std::string name, Bone bone, RegionType region, float scale, const ShapeDef& shape);
    static OrganVolumeDef Org(std::string name, Bone bone, OrganType organ, const ShapeDef& shape);

    // The default anatomy, its limb volumes sized from the avatar. The four extraction values
    // keep what they hold.
    void ResetToDefaults(const AvatarConfig& avatar);

    template <class V>
    void Visit(V& v) {
        v("maxHealth", maxHealth);
        v("minDepthForBleedCm", minDepthForBleedCm);
        v("maxTotalBleedRate", maxTotalBleedRate);
        v("minBleedRate", minBleedRate);
        v("bandagesPerLife", bandagesPerLife);
        v("bandageTime", bandageTime);
        v("tourniquetTime", tourniquetTime);
        v("bandageReach", bandageReach);
        v("pressureBleedFactor", pressureBleedFactor);
        v("bandageBleedFactor", bandageBleedFactor);
        v("bandageClotHalfLife", bandageClotHalfLife);
        v("bandageOrganFactor", bandageOrganFactor);
        v("bandageOrganClotHalfLife", bandageOrganClotHalfLife);
        v("tourniquetsPerLife", tourniquetsPerLife);
        v("supplyReach", supplyReach);
        v("bandagePouch", bandagePouch);
        v("tourniquetPouch", tourniquetPouch);
        v("bandageStumpFactor", bandageStumpFactor);
        v("tourniquetBleedFactor", tourniquetBleedFactor);
        v("tourniquetImpairment", tourniquetImpairment);
        v("armImpairPerCm", armImpairPerCm);
        v("legImpairPerCm", legImpairPerCm);
        v("bluntImpairPerDamage", bluntImpairPerDamage);
        v("vesselImpairment", vesselImpairment);
        v("woundedArmStrength", woundedArmStrength);
        v("limpMoveScale", limpMoveScale);
        v("bandageImpairRelief", bandageImpairRelief);
        v("lungBreathLoss", lungBreathLoss);
        v("tracheaBreathLoss", tracheaBreathLoss);
        v("eviscerateDepthCm", eviscerateDepthCm);
        v("gutsSpillTime", gutsSpillTime);
        v("gutsPushTime", gutsPushTime);
        v("gutsBleed", gutsBleed);
        v("gutsMoveScale", gutsMoveScale);
        v("allowHanging", allowHanging);
        v("hangDepthFraction", hangDepthFraction);
        v("hangEnergyFraction", hangEnergyFraction);
        v("hangBleedScale", hangBleedScale);
        v("hangTearDamage", hangTearDamage);
        v("allowBisection", allowBisection);
        v("bisectMinEnergyJ", bisectMinEnergyJ);
        v("bisectDepthFraction", bisectDepthFraction);
        v("drawOutBleedRate", drawOutBleedRate);
        v("ripOutBleedRate", ripOutBleedRate);
        v("extractionClotHalfLife", extractionClotHalfLife);
        v("ripOutDamage", ripOutDamage);
        v("oneLegMoveScale", oneLegMoveScale);
        v("bothLegsMoveScale", bothLegsMoveScale);
        v("decapitationKills", decapitationKills);
        v("regions", regions);
        v("organs", organs);
        v("volumes", volumes);
        v("organVolumes", organVolumes);
    }
};

}  // namespace qm
