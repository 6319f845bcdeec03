/*
 * Answers lookups for a stump's cross-section: which vessels a cut bone shows, where its bone
 * sections lie, and how each kind of vessel is shaped. Vessel positions and radii are shares that
 * the caller scales by a stump radius, while bone sections are already in metres. Right-side, neck
 * and trunk tables are constants, and the left limbs use copies mirrored in x. Vessel tables and
 * bone sections are handed out as views into static storage, so a caller may keep them without
 * owning anything.
 */
#include "game/body/cut/StumpAnatomy.h"

namespace qm {

namespace {

using P = StumpPart;

// Each entry reads part, radius, x, z. On a stump of radius 0.042 m the first artery has a radius
// of 0.1 * 0.042 = 0.0042 m and sits at x = 0.58 * 0.042 = 0.0244 m. Order matters: MainArtery
// takes the first artery, and StumpCap draws its random numbers vessel by vessel in this order.
const std::vector<StumpVessel> s_UpperArm{{P::Artery, 0.1f, 0.58f, 0.24f},
                                          {P::Vein, 0.11f, 0.62f, -0.12f},
                                          {P::Nerve, 0.07f, 0.44f, 0.42f},
                                          {P::Vein, 0.085f, -0.6f, 0.36f},
                                          {P::Nerve, 0.06f, -0.12f, -0.5f}};
const std::vector<StumpVessel> s_Forearm{{P::Artery, 0.085f, 0.42f, 0.5f},
                                         {P::Artery, 0.08f, 0.42f, -0.5f},
                                         {P::Nerve, 0.07f, 0.5f, 0.0f},
                                         {P::Vein, 0.09f, -0.2f, 0.72f},
                                         {P::Vein, 0.085f, 0.1f, -0.74f}};
const std::vector<StumpVessel> s_Thigh{{P::Artery, 0.085f, 0.4f, 0.42f},
                                       {P::Vein, 0.1f, 0.58f, 0.22f},
                                       {P::Nerve, 0.075f, 0.02f, -0.52f},
                                       {P::Vein, 0.07f, 0.74f, -0.16f},
                                       {P::Nerve, 0.045f, 0.22f, 0.56f}};
const std::vector<StumpVessel> s_Shin{{P::Artery, 0.075f, 0.26f, -0.42f},
                                      {P::Artery, 0.065f, -0.36f, 0.3f},
                                      {P::Nerve, 0.065f, 0.1f, -0.52f},
                                      {P::Vein, 0.085f, 0.62f, 0.1f},
                                      {P::Vein, 0.07f, -0.1f, -0.74f}};
// The two arteries mirror each other, so their order decides that the stream leaves from the one
// at positive x.
const std::vector<StumpVessel> s_Neck{{P::Artery, 0.08f, 0.4f, 0.24f},    {P::Artery, 0.08f, -0.4f, 0.24f},
                                      {P::Vein, 0.11f, 0.62f, 0.08f},     {P::Vein, 0.11f, -0.62f, 0.08f},
                                      {P::Windpipe, 0.16f, 0.0f, 0.5f},   {P::Gullet, 0.11f, 0.0f, 0.18f},
                                      {P::SpinalCord, 0.1f, 0.0f, -0.44f}};
const std::vector<StumpVessel> s_Trunk{{P::Artery, 0.085f, -0.08f, -0.4f},    {P::Vein, 0.095f, 0.16f, -0.38f},
                                       {P::SpinalCord, 0.045f, 0.0f, -0.66f}, {P::Gullet, 0.1f, -0.2f, 0.05f},
                                       {P::Gullet, 0.1f, 0.3f, 0.22f},        {P::Gullet, 0.09f, 0.02f, 0.34f}};

// The left side's tables, made once on first use.
const std::vector<StumpVessel>& LeftOf(const std::vector<StumpVessel>& right) {
    // Function-local statics are initialised once even when threads arrive together, and the
    // references returned stay valid for the rest of the run.
    static const std::vector<StumpVessel> upperArm = StumpAnatomy::Mirror(s_UpperArm);
    static const std::vector<StumpVessel> forearm = StumpAnatomy::Mirror(s_Forearm);
    static const std::vector<StumpVessel> thigh = StumpAnatomy::Mirror(s_Thigh);
    static const std::vector<StumpVessel> shin = StumpAnatomy::Mirror(s_Shin);
    // The table is recognised by its address, so the caller must pass the named table itself; a
    // copy with equal contents would fall through to the shin.
    if (&right == &s_UpperArm) return upperArm;
    if (&right == &s_Forearm) return forearm;
    if (&right == &s_Thigh) return thigh;
    return shin;
}

// Radius, x and z in metres: this rod is 23 mm in radius and centred 85 mm toward negative z.
// Unlike the vessels, these do not grow with the stump.
constexpr BoneSection s_TrunkBone[] = {{0.023f, 0.0f, -0.085f}};
constexpr BoneSection s_NeckBone[] = {{0.012f, 0.0f, -0.022f}};
constexpr BoneSection s_UpperArmBone[] = {{0.0115f, 0.0f, -0.004f}};
constexpr BoneSection s_ForearmBones[] = {{0.0075f, 0.002f, 0.011f}, {0.0068f, -0.002f, -0.011f}};
constexpr BoneSection s_ThighBone[] = {{0.0135f, 0.0f, -0.006f}};
constexpr BoneSection s_ShinBones[] = {{0.0125f, 0.0f, 0.012f}, {0.0055f, 0.022f, -0.006f}};
constexpr BoneSection s_OtherBone[] = {{0.01f, 0.0f, 0.0f}};

}  // namespace

std::vector<StumpVessel> StumpAnatomy::Mirror(std::span<const StumpVessel> table) {
    std::vector<StumpVessel> out(table.begin(), table.end());
    // Only x changes sign, so 0.58 becomes -0.58. Parts, radii and order stay, which keeps the
    // first artery the same vessel on both sides.
    for (StumpVessel& v : out) v.offset.x = -v.offset.x;
    return out;
}

std::span<const StumpVessel> StumpAnatomy::Of(Bone bone) {
    switch (bone) {
        case Bone::UpperArmR:
            return s_UpperArm;
        case Bone::ForearmR:
            return s_Forearm;
        case Bone::ThighR:
            return s_Thigh;
        case Bone::ShinR:
            return s_Shin;
        case Bone::UpperArmL:
            return LeftOf(s_UpperArm);
        case Bone::ForearmL:
            return LeftOf(s_Forearm);
        case Bone::ThighL:
            return LeftOf(s_Thigh);
        case Bone::ShinL:
            return LeftOf(s_Shin);
        case Bone::Neck:
            return s_Neck;
        case Bone::Pelvis:
        case Bone::Chest:
            return s_Trunk;
        default:
            // An empty view makes loops over the vessels do nothing, and it is why MainArtery
            // falls back to zero for these bones.
            return {};
    }
}

float StumpAnatomy::NominalRadius(Bone bone) {
    switch (bone) {
        case Bone::Neck:
            return 0.05f;
        case Bone::UpperArmL:
        case Bone::UpperArmR:
            return 0.042f;
        case Bone::ForearmL:
        case Bone::ForearmR:
            return 0.033f;
        case Bone::ThighL:
        case Bone::ThighR:
            return 0.07f;
        case Bone::ShinL:
        case Bone::ShinR:
            return 0.045f;
        default:
            return 0.03f;
    }
}

// Scales the first artery's shares by the nominal radius, not a measured one. For the thigh that
// gives x = 0.4 * 0.07 = 0.028 and z = 0.42 * 0.07 = 0.0294; the second offset component is z, and
// y stays 0.
eng::Vec3 StumpAnatomy::MainArtery(Bone bone) {
    const float r = NominalRadius(bone);
    for (const StumpVessel& v : Of(bone))
        if (v.part == StumpPart::Artery) return {v.offset.x * r, 0.0f, v.offset.y * r};
    return eng::Vec3(0.0f);
}

std::span<const BoneSection> StumpAnatomy::BoneSections(Bone bone) {
    switch (bone) {
        case Bone::Pelvis:
        case Bone::Chest:
            return s_TrunkBone;
        case Bone::Neck:
            return s_NeckBone;
        case Bone::UpperArmL:
        case Bone::UpperArmR:
            return s_UpperArmBone;
        case Bone::ForearmL:
        case Bone::ForearmR:
            return s_ForearmBones;
        case Bone::ThighL:
        case Bone::ThighR:
            return s_ThighBone;
        case Bone::ShinL:
        case Bone::ShinR:
            return s_ShinBones;
        default:
            // Bones without a table of their own still show one centred rod of 1 cm radius, even
            // where Of gives no vessels.
            return s_OtherBone;
    }
}

VesselShape StumpAnatomy::ShapeOf(StumpPart part) {
    switch (part) {
        case StumpPart::Artery:
            return {TissueCell::Artery, 1.0f, true, 0.55f};
        case StumpPart::Vein:
            return {TissueCell::Vein, 0.5f, true, 0.78f};
        case StumpPart::Nerve:
            return {TissueCell::Nerve, 1.0f, false, 0.6f};
        case StumpPart::Windpipe:
            return {TissueCell::Cartilage, 1.0f, true, 0.78f};
        case StumpPart::Gullet:
            return {TissueCell::MuscleTube, 0.45f, true, 0.35f};
        case StumpPart::SpinalCord:
            return {TissueCell::SpinalCord, 1.0f, false, 0.6f};
    }
    // Reached only by a value outside the six enumerators; the struct's defaults then give a
    // round, solid nerve.
    return {};
}

}  // namespace qm
