/*
 * Answers questions about the body's proportions: the grip rotations and the length of a given
 * bone.
 */
#include "game/config/AvatarConfig.h"

namespace qm {

// The exact inverse of HangingGrip: a tilt of 25 turns this one by -25 degrees and that one by +25
// about the same axis.
eng::Quat AvatarConfig::GripRest() const { return eng::AngleAxis(-handGripTilt, eng::k_Right); }

eng::Quat AvatarConfig::HangingGrip() const { return eng::AngleAxis(handGripTilt, eng::k_Right); }

float AvatarConfig::BoneLength(Bone bone) const {
    switch (bone) {
        case Bone::Neck:
            return neckLength;
        case Bone::UpperArmL:
        case Bone::UpperArmR:
            return upperArmLength;
        case Bone::ForearmL:
        case Bone::ForearmR:
            return forearmLength;
        case Bone::ThighL:
        case Bone::ThighR:
            return thighLength;
        case Bone::ShinL:
        case Bone::ShinR:
            return shinLength;
        case Bone::HandL:
        case Bone::HandR:
            return 0.1f;
        // Bones without a configured length, such as head, chest, pelvis and feet, get this fixed
        // value.
        default:
            return 0.2f;
    }
}

eng::Quat AvatarConfig::NaturalGrip(const eng::Vec3& bladeDirection, const eng::Vec3& towardElbow) {
    // For unit vectors this is a sine of 0.001, an angle of about 0.06 degrees.
    constexpr float k_ParallelCross = 1e-6f;  // squared; below this the up direction is nudged
    eng::Vec3 up = towardElbow;
    if (glm::dot(glm::cross(bladeDirection, up), glm::cross(bladeDirection, up)) < k_ParallelCross) {
        up += eng::Vec3(0.1f, 0.2f, -0.3f);
    }
    return eng::LookRotation(bladeDirection, up);
}

}  // namespace qm
