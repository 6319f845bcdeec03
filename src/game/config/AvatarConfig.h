#pragma once
// Proportions of the standard body and the tuning of the full-body estimate made from a head and two
// hands. Distances in metres, angles in degrees, rates per second. Frames: the head's, chest's and
// hand's own, x right, y up, z forward.

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/core/Enums.h"

namespace qm {

struct AvatarConfig {
    eng::Vec3 eyeToHeadCenter{0.0f, -0.06f, -0.07f};  // centre of the head from the eyes, head frame
    eng::Vec3 eyeToNeckTop{0.0f, -0.12f, -0.09f};     // top of the neck from the eyes, head frame
    float neckLength = 0.1f;
    float spineLength = 0.545f;     // pelvis to neck
    float spineMaxStretch = 0.15f;  // share the spine may stretch beyond its length
    float chestFraction = 0.6f;     // place of the chest along the spine
    float shoulderHalfWidth = 0.18f;
    float shoulderDrop = 0.05f;  // shoulder joint below the chest's top
    float hipHalfWidth = 0.09f;
    float hipDrop = 0.07f;  // hip joint below the pelvis
    float upperArmLength = 0.268f;
    float forearmLength = 0.25f;
    eng::Vec3 wristOffset{0.03f, 0.0326f, -0.0483f};  // wrist from the tracked hand point, hand frame
    float handGripTilt = 25.0f;                       // degrees about the hand's right axis
    eng::Vec3 elbowHint{0.6f, -1.0f, -0.5f};          // elbows bend toward this, chest frame; x mirrored left
    float thighLength = 0.418f;
    float shinLength = 0.412f;
    float ankleHeight = 0.075f;
    float footSpread = 0.11f;                        // feet sideways from the centre line
    float torsoYawDeadZone = 35.0f;                  // degrees of head yaw before the torso turns
    float torsoYawFollowRate = 2.5f;                 // per s, exponential
    float handYawInfluence = 0.3f;                   // weight of the hands in the torso's yaw
    float pelvisFollowRate = 10.0f;                  // per s
    float minPelvisHeight = 0.35f;                   // lowest pelvis above the floor
    float stepThreshold = 0.22f;                     // foot offset that starts a step
    float stepAngleThreshold = 50.0f;                // degrees; kept for the asset, not read
    float stepDuration = 0.22f;                      // s
    float stepHeight = 0.08f;                        // lift of a stepping foot
    float footSnapDistance = 1.0f;                   // beyond this a foot jumps instead of stepping
    float lostHoldTime = 0.5f;                       // s a lost hand holds its last pose
    float lostBlendTime = 0.6f;                      // s it then takes to blend to rest
    float regainBlendTime = 0.2f;                    // s to blend back when tracking returns
    eng::Vec3 restHandOffset{0.22f, -0.55f, 0.05f};  // untracked hand from the neck base; x mirrored left

    float LegReach() const { return thighLength + shinLength; }
    float StandingPelvisHeight() const { return thighLength + shinLength + ankleHeight + hipDrop; }
    eng::Quat GripRest() const;
    eng::Quat HangingGrip() const;
    float BoneLength(Bone bone) const;

    // Looks along the blade with the direction toward the elbow as up; finite even when they are
    // parallel.
    static eng::Quat NaturalGrip(const eng::Vec3& bladeDirection, const eng::Vec3& towardElbow);

    template <class V>
    void Visit(V& v) {
        v("eyeToHeadCenter", eyeToHeadCenter);
        v("eyeToNeckTop", eyeToNeckTop);
        v("neckLength", neckLength);
        v("spineLength", spineLength);
        v("spineMaxStretch", spineMaxStretch);
        v("chestFraction", chestFraction);
        v("shoulderHalfWidth", shoulderHalfWidth);
        v("shoulderDrop", shoulderDrop);
        v("hipHalfWidth", hipHalfWidth);
        v("hipDrop", hipDrop);
        v("upperArmLength", upperArmLength);
        v("forearmLength", forearmLength);
        v("wristOffset", wristOffset);
        v("handGripTilt", handGripTilt);
        v("elbowHint", elbowHint);
        v("thighLength", thighLength);
        v("shinLength", shinLength);
        v("ankleHeight", ankleHeight);
        v("footSpread", footSpread);
        v("torsoYawDeadZone", torsoYawDeadZone);
        v("torsoYawFollowRate", torsoYawFollowRate);
        v("handYawInfluence", handYawInfluence);
        v("pelvisFollowRate", pelvisFollowRate);
        v("minPelvisHeight", minPelvisHeight);
        v("stepThreshold", stepThreshold);
        v("stepAngleThreshold", stepAngleThreshold);
        v("stepDuration", stepDuration);
        v("stepHeight", stepHeight);
        v("footSnapDistance", footSnapDistance);
        v("lostHoldTime", lostHoldTime);
        v("lostBlendTime", lostBlendTime);
        v("regainBlendTime", regainBlendTime);
        v("restHandOffset", restHandOffset);
    }
};

}  // namespace qm
