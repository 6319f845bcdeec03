/*
 * Holds the fixed numbers of the mannequin's body and the few formulas that fit them to an avatar.
 * Segment profiles are lists of rings in rising order of height, each with a half-width across x
 * and a half-depth along z. Trunk profiles are constant, while neck and limb profiles place their
 * rings by one length from the config and leave the thickness alone. The key functions turn the
 * same measurements into cache names, so a shape and its key have to change together. Nothing here
 * keeps state beyond two constant tables.
 */
#include "game/body/mannequin/MannequinShape.h"

#include <fmt/format.h>

namespace qm {

using eng::Vec3;

// The top ring, 0.138 by 0.094, equals the lowest ring of the chest; change both together or the
// waist shows a step.
SegmentProfile MannequinShape::Pelvis() {
    return SegmentProfile(true, false,
                          {{-0.135f, 0.05f, 0.045f},
                           {-0.11f, 0.13f, 0.09f},
                           {-0.04f, 0.162f, 0.104f},
                           {0.05f, 0.152f, 0.098f},
                           {0.19f, 0.138f, 0.094f}});
}

// Widest at the shoulders, then drawn in to 0.055 by 0.048, close to the neck's lowest ring of
// 0.056 by 0.053.
SegmentProfile MannequinShape::Chest() {
    return SegmentProfile(false, true,
                          {{-0.13f, 0.138f, 0.094f},
                           {-0.05f, 0.148f, 0.1f},
                           {0.05f, 0.168f, 0.11f},
                           {0.13f, 0.178f, 0.104f},
                           {0.18f, 0.148f, 0.086f},
                           {0.215f, 0.055f, 0.048f}});
}

// The ends run 3 cm below the bone's origin and 3.5 cm past the neck's length, to sink into chest
// and head. A length of 0.1 gives rings at -0.03, 0.04 and 0.135.
SegmentProfile MannequinShape::Neck(const AvatarConfig& cfg) {
    const float n = cfg.neckLength;
    return SegmentProfile(false, false,
                          {{-0.03f, 0.056f, 0.053f}, {0.4f * n, 0.046f, 0.045f}, {n + 0.035f, 0.05f, 0.048f}});
}

// Ends at 0.037 by 0.034, just inside the elbow sphere of 0.038, which hides the seam with the
// forearm.
SegmentProfile MannequinShape::UpperArm(const AvatarConfig& cfg) {
    const float u = cfg.upperArmLength;
    return SegmentProfile(
        false, false,
        {{0.0f, 0.05f, 0.047f}, {0.3f * u, 0.05f, 0.046f}, {0.75f * u, 0.042f, 0.038f}, {u, 0.037f, 0.034f}});
}

SegmentProfile MannequinShape::Forearm(const AvatarConfig& cfg) {
    const float f = cfg.forearmLength;
    return SegmentProfile(
        false, false,
        {{0.0f, 0.038f, 0.035f}, {0.22f * f, 0.043f, 0.037f}, {0.7f * f, 0.033f, 0.027f}, {f, 0.026f, 0.021f}});
}

// Ends at 0.05, inside the knee sphere of 0.052; the shin starts at 0.05 too.
SegmentProfile MannequinShape::Thigh(const AvatarConfig& cfg) {
    const float t = cfg.thighLength;
    return SegmentProfile(
        false, false,
        {{0.0f, 0.082f, 0.08f}, {0.3f * t, 0.076f, 0.074f}, {0.75f * t, 0.058f, 0.057f}, {t, 0.05f, 0.05f}});
}

SegmentProfile MannequinShape::Shin(const AvatarConfig& cfg) {
    const float s = cfg.shinLength;
    return SegmentProfile(
        false, false,
        {{0.0f, 0.05f, 0.05f}, {0.25f * s, 0.054f, 0.056f}, {0.7f * s, 0.04f, 0.042f}, {s, 0.032f, 0.032f}});
}

// Left and right limbs get the same profile, so a limb's shape can't differ by side. Callers must
// test for the empty result.
std::optional<SegmentProfile> MannequinShape::ForBone(Bone bone, const AvatarConfig& cfg) {
    switch (bone) {
        case Bone::Pelvis:
            return Pelvis();
        case Bone::Chest:
            return Chest();
        case Bone::Neck:
            return Neck(cfg);
        case Bone::UpperArmL:
        case Bone::UpperArmR:
            return UpperArm(cfg);
        case Bone::ForearmL:
        case Bone::ForearmR:
            return Forearm(cfg);
        case Bone::ThighL:
        case Bone::ThighR:
            return Thigh(cfg);
        case Bone::ShinL:
        case Bone::ShinR:
            return Shin(cfg);
        default:
            return std::nullopt;
    }
}

// Both ears name one mesh, which holds as long as their radii and tessellation match; only the
// sign of the centre's x differs.
const std::array<MannequinShape::Blob, 5>& MannequinShape::HeadBlobs() {
    static const std::array<Blob, 5> s_Blobs{{
        {"Head", "Head", {0.0f, 0.015f, -0.005f}, {0.085f, 0.112f, 0.1f}, 12, 20},
        {"Jaw", "Jaw", {0.0f, -0.055f, 0.03f}, {0.058f, 0.045f, 0.065f}, 12, 20},
        {"Nose", "Nose", {0.0f, -0.004f, 0.098f}, {0.014f, 0.022f, 0.02f}, 8, 10},
        {"EarL", "Ear", {-0.084f, 0.005f, -0.012f}, {0.012f, 0.026f, 0.018f}, 8, 10},
        {"EarR", "Ear", {0.084f, 0.005f, -0.012f}, {0.012f, 0.026f, 0.018f}, 8, 10},
    }};
    return s_Blobs;
}

// Both blobs reach down to y -0.07 (-0.035 - 0.035 and -0.038 - 0.032), so the sole is level.
const std::array<MannequinShape::Blob, 2>& MannequinShape::FootBlobs() {
    static const std::array<Blob, 2> s_Blobs{{
        {"Foot", "Foot", {0.0f, -0.035f, 0.055f}, {0.048f, 0.035f, 0.125f}, 12, 20},
        {"Heel", "Heel", {0.0f, -0.038f, -0.035f}, {0.038f, 0.032f, 0.04f}, 8, 12},
    }};
    return s_Blobs;
}

Vec3 MannequinShape::HandOffset(const AvatarConfig& cfg, float sx) {
    return {cfg.wristOffset.x * sx, cfg.wristOffset.y, cfg.wristOffset.z};
}

// Height alone tells limb profiles of one name apart, since a single length fixes all their rings.
// A profile with a second parameter would need that in its key as well.
std::string MannequinShape::SegmentKey(const std::string& name, const SegmentProfile& profile) {
    return fmt::format("seg{}{}", name, profile.Y1());
}

std::string MannequinShape::SphereKey(float radius) { return fmt::format("sphere{}", radius); }

std::string MannequinShape::PalmKey(float sx) { return fmt::format("palm{}", sx); }

std::string MannequinShape::PalmHeelKey(float sx) { return fmt::format("heel{}", sx); }

// Rounding lets nearly equal phalanges share a mesh: lengths 0.0312 and 0.0314 both give 0.031.
std::string MannequinShape::PhalanxKey(float length, float radius) {
    return fmt::format("phal{:.3f}_{:.4f}", length, radius);
}

}  // namespace qm
