// The default anatomy. Limb volumes and the vessels that run along them are sized from the
// avatar's bones, so a longer thigh carries a longer femoral artery.

#include <iterator>

#include "game/config/AnatomyConfig.h"

namespace qm {

namespace {

using eng::Vec3;

constexpr Vec3 k_NoTurn{0.0f, 0.0f, 0.0f};

// The rows of k_Regions fill these members by position, so the order here is the order of the
// table's columns. Nearly all members are floats, and a swapped pair would still compile and
// quietly mix up two tunings.
struct RegionRow {
    RegionType region;
    float slash, thrust, flat;
    float slashThresholdJ, slashJPerCm, thrustThresholdJ, thrustJPerCm;
    float maxDepthCm, slashDamagePerCm, thrustDamagePerCm, maxDamagePerHit;
    float bleedPerCm, slashBleed, thrustBleed, clotHalfLife;
    // Head and Torso set this to false and leave the five numbers after it at zero. Those zeros
    // stand for "not used" rather than for a threshold that any blow meets, so test this flag
    // before reading them.
    bool severable;
    // The Arm row ends in 32, 0.8, 20, 3.5, 25: at least 32 J, a depth fraction of 0.8, 20 damage,
    // and a stump that bleeds at 3.5 with a clot half-life of 25. The Neck row bleeds at 20 and
    // has a stump half-life of 0.
    float severMinEnergyJ, severDepthFraction, severDamage, stumpBleedRate, stumpClotHalfLife;
};

// clang-format off
constexpr RegionRow k_Regions[] = {
    {RegionType::Head,  1.3f, 1.4f, 1.6f, 6, 8, 4,    2.5f, 12, 3,    3, 90, 0.35f, 1, 0.7f, 12, false, 0,  0,     0,   0,    0},
    {RegionType::Neck,  1.6f, 1.3f, 1.0f, 3, 4, 2,    1.5f, 10, 4,    3, 95, 0.6f,  1, 0.8f, 15, true,  38, 0.85f, 200, 20,   0},
    {RegionType::Torso, 1.0f, 1.1f, 0.8f, 5, 8, 3,    1.6f, 30, 1.5f, 2, 70, 0.2f,  1, 0.7f, 10, false, 0,  0,     0,   0,    0},
    {RegionType::Arm,   0.6f, 0.5f, 0.5f, 3, 5, 2,    1.5f, 10, 1,    1, 35, 0.15f, 1, 0.7f, 8,  true,  32, 0.8f,  20,  3.5f, 25},
    {RegionType::Leg,   0.7f, 0.6f, 0.5f, 4, 5, 2.5f, 1.8f, 16, 1,    1, 45, 0.2f,  1, 0.7f, 8,  true,  50, 0.8f,  25,  5,    25},
};

// One row serves every volume of its type, so a change to the Artery row reaches the aorta,
// subclavian, iliac, brachial, femoral and popliteal volumes alike. Each organ type used in
// AddOrganVolumes has a row here; a new type needs one too. The values follow the member order of
// OrganProfile, and Brain is the only row with a consequence other than None.
constexpr OrganProfile k_Organs[] = {
    {OrganType::Brain,       1,    60, 15,   150, 1,    20, OrganConsequence::InstantKill, 2},
    {OrganType::Heart,       1,    35, 8,    80,  9,    0,  OrganConsequence::None, 0},
    {OrganType::Lung,        1.5f, 15, 3,    40,  2,    25, OrganConsequence::None, 0},
    {OrganType::Liver,       1.5f, 15, 3,    40,  3,    20, OrganConsequence::None, 0},
    {OrganType::NeckArtery,  0.3f, 10, 5,    30,  6,    40, OrganConsequence::None, 0},
    {OrganType::Stomach,     1.5f, 12, 2,    30,  1.5f, 30, OrganConsequence::None, 0},
    {OrganType::Intestines,  1.5f, 10, 2,    25,  1.2f, 40, OrganConsequence::None, 0},
    {OrganType::Kidney,      1,    18, 3,    40,  3.5f, 20, OrganConsequence::None, 0},
    {OrganType::Spleen,      1,    15, 3,    35,  4,    15, OrganConsequence::None, 0},
    {OrganType::Spine,       0.8f, 30, 8,    70,  0.5f, 30, OrganConsequence::None, 0},
    {OrganType::Artery,      0.3f, 8,  4,    22,  7,    0,  OrganConsequence::None, 0},
    {OrganType::Trachea,     0.5f, 10, 3,    25,  1.5f, 30, OrganConsequence::None, 0},
    {OrganType::Vein,        0.3f, 4,  2,    12,  2.2f, 18, OrganConsequence::None, 0},
    {OrganType::SmallArtery, 0.3f, 5,  2.5f, 14,  3,    16, OrganConsequence::None, 0},
};
// clang-format on

RegionProfile MakeRegion(const RegionRow& row) {
    // A profile field that is not assigned below keeps whatever its own declaration gives it. A
    // new column therefore needs a member in RegionRow, a value in every row and an assignment
    // here.
    RegionProfile p;
    p.region = row.region;
    p.slashMultiplier = row.slash;
    p.thrustMultiplier = row.thrust;
    p.flatMultiplier = row.flat;
    p.slashThresholdJ = row.slashThresholdJ;
    p.slashResistanceJPerCm = row.slashJPerCm;
    p.thrustThresholdJ = row.thrustThresholdJ;
    p.thrustResistanceJPerCm = row.thrustJPerCm;
    p.maxDepthCm = row.maxDepthCm;
    p.slashDamagePerCm = row.slashDamagePerCm;
    p.thrustDamagePerCm = row.thrustDamagePerCm;
    p.maxDamagePerHit = row.maxDamagePerHit;
    p.bleedPerCm = row.bleedPerCm;
    p.slashBleedFactor = row.slashBleed;
    p.thrustBleedFactor = row.thrustBleed;
    p.clotHalfLife = row.clotHalfLife;
    p.severable = row.severable;
    p.severMinEnergyJ = row.severMinEnergyJ;
    p.severDepthFraction = row.severDepthFraction;
    p.severDamage = row.severDamage;
    p.stumpBleedRate = row.stumpBleedRate;
    p.stumpClotHalfLife = row.stumpClotHalfLife;
    return p;
}

// Centre and length are in the frame of the bone the shape hangs on. Without a turn the length
// runs along the bone's y axis.
ShapeDef Capsule(Vec3 center, float radius, float length, Vec3 euler = k_NoTurn) {
    return ShapeDef::Capsule(center, radius, length, euler);
}
// Boxes always stay aligned with their bone, as there is no turn to pass.
ShapeDef Box(Vec3 center, Vec3 size) { return ShapeDef::Box(center, size, k_NoTurn); }

// The list is assigned, not appended to, so anything already in out is lost and a second reset
// leaves no duplicates. Limb and neck capsules follow the avatar's lengths, while the head, chest,
// abdomen, hand and foot sizes are fixed: a longer spine does not make the torso boxes taller.
void AddHitVolumes(std::vector<HitVolumeDef>& out, const AvatarConfig& a) {
    // Each capsule is centred at half its bone's length, which takes the bone's origin to be one
    // of its ends. The added 2 or 4 cm carry it past both joints so that neighbouring volumes
    // leave no gap; an upper arm of 0.268 m gets a centre at 0.134 and a length of 0.288.
    const float n = a.neckLength;
    const float u = a.upperArmLength;
    const float f = a.forearmLength;
    const float t = a.thighLength;
    const float s = a.shinLength;
    const Vec3 w = a.wristOffset;
    // The hand box sits on the palm, so it moves with the wrist's offset from the tracked point;
    // the right hand mirrors the left in x.
    const Vec3 handLeft{-(0.01f - w.x), 0.007f - w.y, -w.z};
    // The offset is stored for the right hand, and subtracting it turns a point given from the
    // tracked point into one given from the wrist. With the default offset (0.03, 0.0326, -0.0483)
    // the right box is centred at (-0.02, -0.0256, 0.0483) and the left at (0.02, -0.0256,
    // 0.0483).
    const Vec3 handRight{0.01f - w.x, 0.007f - w.y, -w.z};
    const Vec3 handSize{0.07f, 0.105f, 0.095f};
    // With x at zero the same box fits both feet, so nothing has to be mirrored.
    const Vec3 footCenter{0.0f, -0.035f, 0.06f};
    const Vec3 footSize{0.1f, 0.07f, 0.25f};

    using V = AnatomyConfig;
    out = {
        V::Vol("Head", Bone::Head, RegionType::Head, 1.0f, ShapeDef::Sphere({0.0f, 0.01f, 0.0f}, 0.105f)),
        V::Vol("Neck", Bone::Neck, RegionType::Neck, 1.0f, Capsule({0.0f, n / 2, 0.005f}, 0.055f, n + 0.04f)),
        V::Vol("Chest", Bone::Chest, RegionType::Torso, 1.0f, Box({0.0f, 0.045f, 0.0f}, {0.34f, 0.32f, 0.22f})),
        V::Vol("Abdomen", Bone::Pelvis, RegionType::Torso, 1.0f, Box({0.0f, 0.075f, 0.0f}, {0.31f, 0.275f, 0.21f})),
        V::Vol("UpperArmL", Bone::UpperArmL, RegionType::Arm, 1.0f, Capsule({0.0f, u / 2, 0.0f}, 0.048f, u + 0.02f)),
        V::Vol("ForearmL", Bone::ForearmL, RegionType::Arm, 0.9f, Capsule({0.0f, f / 2, 0.0f}, 0.04f, f + 0.02f)),
        V::Vol("HandL", Bone::HandL, RegionType::Arm, 0.7f, Box(handLeft, handSize)),
        V::Vol("UpperArmR", Bone::UpperArmR, RegionType::Arm, 1.0f, Capsule({0.0f, u / 2, 0.0f}, 0.048f, u + 0.02f)),
        V::Vol("ForearmR", Bone::ForearmR, RegionType::Arm, 0.9f, Capsule({0.0f, f / 2, 0.0f}, 0.04f, f + 0.02f)),
        V::Vol("HandR", Bone::HandR, RegionType::Arm, 0.7f, Box(handRight, handSize)),
        V::Vol("ThighL", Bone::ThighL, RegionType::Leg, 1.0f, Capsule({0.0f, t / 2, 0.0f}, 0.075f, t + 0.04f)),
        V::Vol("ShinL", Bone::ShinL, RegionType::Leg, 0.9f, Capsule({0.0f, s / 2, 0.0f}, 0.055f, s + 0.02f)),
        V::Vol("FootL", Bone::FootL, RegionType::Leg, 0.6f, Box(footCenter, footSize)),
        V::Vol("ThighR", Bone::ThighR, RegionType::Leg, 1.0f, Capsule({0.0f, t / 2, 0.0f}, 0.075f, t + 0.04f)),
        V::Vol("ShinR", Bone::ShinR, RegionType::Leg, 0.9f, Capsule({0.0f, s / 2, 0.0f}, 0.055f, s + 0.02f)),
        V::Vol("FootR", Bone::FootR, RegionType::Leg, 0.6f, Box(footCenter, footSize)),
    };
}

// This too replaces the whole list. Left and right pairs differ in the sign of x, left being
// negative, so an edit to one side needs the mirrored edit on the other. Vessels and spine in the
// neck and the vessels in the limbs scale with their bones; head, chest and pelvis organs have
// fixed places and sizes.
void AddOrganVolumes(std::vector<OrganVolumeDef>& out, const AvatarConfig& a) {
    const float n = a.neckLength;
    const float u = a.upperArmLength;
    // The forearm arteries are centred at 0.6 f and are 0.6 f long, so they cover 0.3 f to 0.9 f:
    // for 0.25 m that is 0.075 to 0.225 m along the bone.
    const float f = a.forearmLength;
    // The femoral vessels cover 0.05 t to 0.65 t and the popliteal arteries 0.81 t to 0.99 t. For
    // a thigh of 0.418 m that is about 0.021 to 0.272 m and 0.339 to 0.414 m, with a stretch
    // between them that has no vessel.
    const float t = a.thighLength;
    const float s = a.shinLength;
    // A capsule turned by 90 degrees looks the same from either side, so both arteries share this
    // turn. Centred 0.095 m from the midline and 0.11 m long, each spans 0.04 to 0.15 m sideways.
    const Vec3 collarbone{0.0f, 0.0f, 90.0f};  // degrees; the subclavian arteries run sideways
    // The negative turn about z tips the upper end toward +x, the midline for the left side. The
    // left capsule then runs from about (-0.018, 0.026), beside the lower aorta, to (-0.082,
    // -0.076), near the hip. Swapping the two signs would make the arteries lean inward instead.
    const Vec3 iliacLeft{0.0f, 0.0f, -32.0f};  // degrees; the iliac arteries splay toward the legs
    const Vec3 iliacRight{0.0f, 0.0f, 32.0f};

    using O = AnatomyConfig;
    using T = OrganType;
    out = {
        O::Org("Brain", Bone::Head, T::Brain, ShapeDef::Sphere({0.0f, 0.02f, -0.005f}, 0.072f)),
        O::Org("CarotidL", Bone::Neck, T::NeckArtery, Capsule({-0.022f, n / 2, 0.012f}, 0.012f, n)),
        O::Org("CarotidR", Bone::Neck, T::NeckArtery, Capsule({0.022f, n / 2, 0.012f}, 0.012f, n)),
        O::Org("Trachea", Bone::Neck, T::Trachea, Capsule({0.0f, n / 2, 0.03f}, 0.011f, n + 0.03f)),
        O::Org("CervicalSpine", Bone::Neck, T::Spine, Capsule({0.0f, n / 2, -0.022f}, 0.017f, n + 0.04f)),
        O::Org("Heart", Bone::Chest, T::Heart, ShapeDef::Sphere({-0.025f, 0.03f, 0.025f}, 0.05f)),
        O::Org("LungL", Bone::Chest, T::Lung, Capsule({-0.088f, 0.045f, -0.008f}, 0.062f, 0.22f)),
        O::Org("LungR", Bone::Chest, T::Lung, Capsule({0.088f, 0.045f, -0.008f}, 0.062f, 0.22f)),
        O::Org("ThoracicAorta", Bone::Chest, T::Artery, Capsule({-0.016f, 0.02f, -0.058f}, 0.013f, 0.24f)),
        O::Org("ThoracicSpine", Bone::Chest, T::Spine, Capsule({0.0f, 0.04f, -0.088f}, 0.022f, 0.32f)),
        O::Org("Liver", Bone::Pelvis, T::Liver, Box({0.065f, 0.165f, 0.005f}, {0.15f, 0.09f, 0.12f})),
        O::Org("Stomach", Bone::Pelvis, T::Stomach, ShapeDef::Sphere({-0.06f, 0.15f, 0.035f}, 0.05f)),
        O::Org("Spleen", Bone::Pelvis, T::Spleen, ShapeDef::Sphere({-0.105f, 0.16f, -0.035f}, 0.034f)),
        O::Org("KidneyL", Bone::Pelvis, T::Kidney, Capsule({-0.062f, 0.115f, -0.062f}, 0.03f, 0.1f)),
        O::Org("KidneyR", Bone::Pelvis, T::Kidney, Capsule({0.062f, 0.105f, -0.062f}, 0.03f, 0.1f)),
        O::Org("Intestines", Bone::Pelvis, T::Intestines, Box({0.0f, 0.03f, 0.03f}, {0.24f, 0.15f, 0.12f})),
        O::Org("AbdominalAorta", Bone::Pelvis, T::Artery, Capsule({-0.01f, 0.09f, -0.055f}, 0.012f, 0.22f)),
        O::Org("LumbarSpine", Bone::Pelvis, T::Spine, Capsule({0.0f, 0.08f, -0.085f}, 0.024f, 0.26f)),
        O::Org("BrachialL", Bone::UpperArmL, T::Artery, Capsule({-0.028f, u / 2, 0.012f}, 0.009f, 0.75f * u)),
        O::Org("BrachialR", Bone::UpperArmR, T::Artery, Capsule({0.028f, u / 2, 0.012f}, 0.009f, 0.75f * u)),
        O::Org("FemoralL", Bone::ThighL, T::Artery, Capsule({-0.03f, 0.35f * t, 0.03f}, 0.011f, 0.6f * t)),
        O::Org("FemoralR", Bone::ThighR, T::Artery, Capsule({0.03f, 0.35f * t, 0.03f}, 0.011f, 0.6f * t)),
        O::Org("JugularL", Bone::Neck, T::Vein, Capsule({-0.036f, n / 2, 0.004f}, 0.011f, n)),
        O::Org("JugularR", Bone::Neck, T::Vein, Capsule({0.036f, n / 2, 0.004f}, 0.011f, n)),
        O::Org("SubclavianL", Bone::Chest, T::Artery, Capsule({-0.095f, 0.168f, 0.012f}, 0.009f, 0.11f, collarbone)),
        O::Org("SubclavianR", Bone::Chest, T::Artery, Capsule({0.095f, 0.168f, 0.012f}, 0.009f, 0.11f, collarbone)),
        O::Org("VenaCavaThoracic", Bone::Chest, T::Vein, Capsule({0.022f, 0.03f, -0.045f}, 0.013f, 0.2f)),
        O::Org("VenaCavaAbdominal", Bone::Pelvis, T::Vein, Capsule({0.02f, 0.09f, -0.052f}, 0.012f, 0.2f)),
        O::Org("IliacL", Bone::Pelvis, T::Artery, Capsule({-0.05f, -0.025f, -0.01f}, 0.009f, 0.12f, iliacLeft)),
        O::Org("IliacR", Bone::Pelvis, T::Artery, Capsule({0.05f, -0.025f, -0.01f}, 0.009f, 0.12f, iliacRight)),
        O::Org("FemoralVeinL", Bone::ThighL, T::Vein, Capsule({-0.043f, 0.35f * t, 0.017f}, 0.011f, 0.6f * t)),
        O::Org("FemoralVeinR", Bone::ThighR, T::Vein, Capsule({0.043f, 0.35f * t, 0.017f}, 0.011f, 0.6f * t)),
        O::Org("PoplitealL", Bone::ThighL, T::Artery, Capsule({0.0f, 0.9f * t, -0.03f}, 0.009f, 0.18f * t)),
        O::Org("PoplitealR", Bone::ThighR, T::Artery, Capsule({0.0f, 0.9f * t, -0.03f}, 0.009f, 0.18f * t)),
        O::Org("TibialL", Bone::ShinL, T::SmallArtery, Capsule({-0.012f, s / 2, -0.02f}, 0.007f, 0.7f * s)),
        O::Org("TibialR", Bone::ShinR, T::SmallArtery, Capsule({0.012f, s / 2, -0.02f}, 0.007f, 0.7f * s)),
        O::Org("BasilicL", Bone::UpperArmL, T::Vein, Capsule({-0.03f, u / 2, -0.008f}, 0.008f, 0.7f * u)),
        O::Org("BasilicR", Bone::UpperArmR, T::Vein, Capsule({0.03f, u / 2, -0.008f}, 0.008f, 0.7f * u)),
        O::Org("RadialL", Bone::ForearmL, T::SmallArtery, Capsule({-0.014f, 0.6f * f, 0.012f}, 0.006f, 0.6f * f)),
        O::Org("RadialR", Bone::ForearmR, T::SmallArtery, Capsule({0.014f, 0.6f * f, 0.012f}, 0.006f, 0.6f * f)),
        O::Org("UlnarL", Bone::ForearmL, T::SmallArtery, Capsule({-0.014f, 0.6f * f, -0.012f}, 0.006f, 0.6f * f)),
        O::Org("UlnarR", Bone::ForearmR, T::SmallArtery, Capsule({0.014f, 0.6f * f, -0.012f}, 0.006f, 0.6f * f)),
    };
}

}  // namespace

// The volumes are worked out once from the lengths avatar has now and keep no link to it, so a
// later change of proportions shows only after another reset. All tuning except the four values
// saved below is lost.
void AnatomyConfig::ResetToDefaults(const AvatarConfig& avatar) {
    // Pulling blades out is tuned apart from the rest of the anatomy and survives a reset.
    const float drawOut = drawOutBleedRate;
    const float ripOut = ripOutBleedRate;
    const float extractionClot = extractionClotHalfLife;
    // Another setting that should survive has to be both saved here and written back below.
    const float ripDamage = ripOutDamage;
    *this = AnatomyConfig{};
    // Writing back must follow the assignment of a fresh config, which overwrites every member.
    drawOutBleedRate = drawOut;
    ripOutBleedRate = ripOut;
    extractionClotHalfLife = extractionClot;
    ripOutDamage = ripDamage;

    // push_back only appends, so any regions a fresh config brings along must go first. The organ
    // table and both volume lists are replaced whole and need no clearing.
    regions.clear();
    for (const RegionRow& row : k_Regions) regions.push_back(MakeRegion(row));
    organs.assign(std::begin(k_Organs), std::end(k_Organs));
    AddHitVolumes(volumes, avatar);
    AddOrganVolumes(organVolumes, avatar);
}

}  // namespace qm
