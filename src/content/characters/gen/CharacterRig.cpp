#include "content/characters/gen/CharacterRig.h"

#include <cmath>

#include "engine/math/Scalar.h"
#include "game/body/pose/BodySolver.h"
#include "game/net/records/PoseSnapshot.h"

namespace qm::chargen {
namespace {

constexpr float k_ArmSpread = 40.0f;     // degrees from straight down, in the body's plane
constexpr float k_ArmForward = 0.06f;    // forward lean of the hanging arms
constexpr float k_ArmReach = 0.999995f;  // of the full arm: straight, short of the solver's limit
constexpr float k_LegReach = 0.997f;     // the knees a hair from locked
constexpr float k_FootSide = 0.11f;      // m, ankles from the centre line

struct FingerShape {
    const char* name;
    float knuckleSide;  // m toward the thumb side from the palm's middle
    float spread;       // degrees, turned toward the thumb side
    float lengths[2];   // m, first and second segment; the third is 0.8 of the second
    float radius;       // m
    float curls[3];     // degrees
};

constexpr FingerShape k_Fingers[5] = {
    {"Thumb", 0.0f, 0.0f, {0.046f, 0.033f}, 0.0105f, {38.0f, 48.0f, 62.0f}},
    {"Index", 0.029f, 4.0f, {0.044f, 0.026f}, 0.0088f, {72.0f, 96.0f, 66.0f}},
    {"Middle", 0.009f, 0.5f, {0.048f, 0.029f}, 0.009f, {74.0f, 98.0f, 68.0f}},
    {"Ring", -0.011f, -2.5f, {0.045f, 0.027f}, 0.0084f, {80.0f, 104.0f, 72.0f}},
    {"Little", -0.028f, -6.0f, {0.038f, 0.022f}, 0.0075f, {84.0f, 108.0f, 76.0f}},
};
constexpr float k_PalmLength = 0.083f;  // m, wrist to knuckles

eng::Quat FrameOf(eng::Vec3 along, eng::Vec3 towardPalm) { return eng::LookRotation(towardPalm, along); }

}  // namespace

Frame Frame::Inverse() const {
    const eng::Quat inv = eng::Inverse(rotation);
    return {inv * -position, inv};
}

int CharacterRig::FingerBone(bool left, int finger, int segment) const {
    for (size_t i = 0; i < fingers.size(); ++i) {
        const RigFinger& f = fingers[i];
        if (f.left == left && f.finger == finger && f.segment == segment) return k_BoneCount + static_cast<int>(i);
    }
    return -1;
}

int CharacterRig::TwistBone(Bone bone, int k) const {
    int seen = 0;
    for (size_t i = 0; i < twists.size(); ++i) {
        if (twists[i].bone != bone) continue;
        if (seen++ == k) return k_BoneCount + static_cast<int>(fingers.size() + i);
    }
    return -1;
}

int CharacterRig::FaceBone(const std::string& name) const {
    for (size_t i = 0; i < faces.size(); ++i) {
        if (faces[i].name == name) return k_BoneCount + static_cast<int>(fingers.size() + twists.size() + i);
    }
    return -1;
}

CharacterRig MakeRig(float handScale) {
    CharacterRig rig;
    const AvatarConfig& cfg = rig.cfg;

    // The standing pose that the solver turns into the A-pose.
    PoseSnapshot s;
    const float legVertical =
        std::sqrt(std::pow(cfg.LegReach() * k_LegReach, 2.0f) - std::pow(k_FootSide - cfg.hipHalfWidth, 2.0f));
    const eng::Vec3 pelvis{0.0f, cfg.ankleHeight + legVertical + cfg.hipDrop, 0.0f};
    s.pelvisPos = pelvis;
    s.torsoYaw = 0.0f;
    s.headRot = eng::Quat::Identity();
    const eng::Vec3 neckBase = pelvis + eng::Vec3(0.0f, cfg.spineLength, 0.0f);
    s.headPos = neckBase + eng::Vec3(0.0f, cfg.neckLength, 0.0f) - cfg.eyeToNeckTop;
    s.leftFoot = {-k_FootSide, cfg.ankleHeight, 0.0f};
    s.rightFoot = {k_FootSide, cfg.ankleHeight, 0.0f};
    const eng::Quat gripRest = cfg.GripRest();
    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        const float sign = left ? -1.0f : 1.0f;
        const eng::Vec3 shoulder = neckBase + eng::Vec3(sign * cfg.shoulderHalfWidth, -cfg.shoulderDrop, 0.0f);
        const float spread = k_ArmSpread * eng::k_DegToRad;
        const eng::Vec3 along = eng::Normalized(eng::Vec3(sign * std::sin(spread), -std::cos(spread), k_ArmForward));
        const eng::Vec3 wrist = shoulder + along * ((cfg.upperArmLength + cfg.forearmLength) * k_ArmReach);
        const eng::Vec3 thumbSide = eng::Normalized(eng::k_Forward - along * eng::Dot(eng::k_Forward, along));
        // The grip frame holds a blade along +z with +y back toward the elbow; the hand bone is
        // that frame without the grip's tilt.
        const eng::Quat grip = eng::LookRotation(thumbSide, -along);
        const eng::Quat hand = grip * eng::Inverse(gripRest);
        eng::Vec3 offset = cfg.wristOffset;
        if (left) offset.x = -offset.x;
        (left ? s.leftPos : s.rightPos) = wrist - hand * offset;
        (left ? s.leftRot : s.rightRot) = hand;
        HandAxes& axes = rig.hands[static_cast<size_t>(side)];
        axes.wrist = wrist;
        axes.along = along;
        axes.thumbSide = thumbSide;
        const eng::Vec3 gx = grip * eng::k_Right;
        axes.palm = left ? gx : -gx;
    }
    BodySolver::Solve(s, cfg, rig.bind);

    for (int b = 0; b < k_BoneCount; ++b) {
        rig.skinRest.push_back(
            {rig.bind.bones[static_cast<size_t>(b)].position, rig.bind.bones[static_cast<size_t>(b)].rotation});
    }

    // Fingers: three segments each, +y along the finger and curling about +x toward the palm.
    for (int side = 0; side < 2; ++side) {
        const bool left = side == 0;
        const HandAxes& h = rig.hands[static_cast<size_t>(side)];
        const Frame handRest = rig.Rest(left ? Bone::HandL : Bone::HandR);
        for (int f = 0; f < 5; ++f) {
            const FingerShape& shape = k_Fingers[f];
            eng::Vec3 base;
            eng::Vec3 dir;
            eng::Vec3 towardPalm;
            if (f == 0) {
                base = h.wrist + (h.along * 0.022f + h.thumbSide * 0.026f + h.palm * 0.012f) * handScale;
                dir = eng::Normalized(h.along * 0.78f + h.thumbSide * 0.5f + h.palm * 0.3f);
                const eng::Vec3 across = h.palm * 0.35f - h.thumbSide * 0.65f;
                towardPalm = eng::Normalized(across - dir * eng::Dot(across, dir));
            } else {
                base = h.wrist + (h.along * k_PalmLength + h.thumbSide * shape.knuckleSide) * handScale;
                const eng::Quat turn = eng::AngleAxis(shape.spread, glm::cross(h.along, h.thumbSide));
                dir = eng::Normalized(turn * h.along);
                // Spread toward the thumb side turns about the palm's normal; make sure of the sign.
                if (eng::Dot(dir, h.thumbSide) * shape.spread < 0.0f) {
                    dir = eng::Normalized(eng::AngleAxis(-shape.spread, glm::cross(h.along, h.thumbSide)) * h.along);
                }
                towardPalm = eng::Normalized(h.palm - dir * eng::Dot(h.palm, dir));
            }
            const eng::Quat rotation = FrameOf(dir, towardPalm);
            const float lengths[3] = {shape.lengths[0] * handScale, shape.lengths[1] * handScale,
                                      shape.lengths[1] * 0.8f * handScale};
            Frame parent = handRest;
            eng::Vec3 joint = base;
            for (int seg = 0; seg < 3; ++seg) {
                RigFinger bone;
                bone.name = std::string(shape.name) + (left ? "L" : "R") + std::to_string(seg + 1);
                bone.left = left;
                bone.finger = f;
                bone.segment = seg + 1;
                bone.rest = {joint, rotation};
                bone.local = parent.Inverse().Then(bone.rest);
                bone.maxCurl = shape.curls[seg];
                bone.length = lengths[seg];
                bone.radius = shape.radius * handScale * (1.0f - 0.09f * static_cast<float>(seg));
                rig.fingers.push_back(bone);
                parent = bone.rest;
                joint += dir * lengths[seg];
            }
        }
    }
    for (const RigFinger& f : rig.fingers) rig.skinRest.push_back(f.rest);

    // Twist bones sit on their game bone; the solve turns them from the shoulder to the wrist.
    const Bone twisted[4] = {Bone::UpperArmL, Bone::ForearmL, Bone::UpperArmR, Bone::ForearmR};
    const char* twistNames[4] = {"UpperArmL", "ForearmL", "UpperArmR", "ForearmR"};
    for (int b = 0; b < 4; ++b) {
        for (int k = 0; k < 3; ++k) {
            rig.twists.push_back({std::string(twistNames[b]) + "Twist" + std::to_string(k + 1), twisted[b],
                                  0.5f * static_cast<float>(k)});
        }
    }
    for (const RigTwist& t : rig.twists) rig.skinRest.push_back(rig.Rest(t.bone));

    // Face bones, in head space (x right, y up, z forward); angles at full weight in degrees.
    auto face = [&](const char* name, eng::Vec3 at, eng::Vec3 axis) {
        RigFace f;
        f.name = name;
        f.localPosition = at;
        f.axis = axis;
        rig.faces.push_back(f);
        return &rig.faces.back();
    };
    face("Jaw", {0.0f, -0.012f, -0.004f}, eng::k_Right)->open = 17.0f;
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -1.0f : 1.0f;
        const char* lid = side == 0 ? "LidL" : "LidR";
        RigFace* l = face(lid, {x * k_EyeSide, k_EyeHeight, k_EyeDepth}, eng::k_Right);
        l->close = 34.0f;
        l->wide = -10.0f;
    }
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -1.0f : 1.0f;
        RigFace* b = face(side == 0 ? "BrowL" : "BrowR", {x * 0.03f, 0.02f, 0.0f}, eng::Vec3(1.0f, 0.0f, -0.35f * x));
        b->pain = 6.0f;
        b->raise = -5.0f;
    }
    for (int side = 0; side < 2; ++side) {
        const float x = side == 0 ? -1.0f : 1.0f;
        // The corners turn about a vertical axis behind the mouth: stretched they draw back and out.
        RigFace* m = face(side == 0 ? "MouthL" : "MouthR", {x * 0.006f, -0.046f, 0.045f}, eng::Vec3(0.0f, x, 0.0f));
        m->stretch = 9.0f;
        m->purse = -7.0f;
    }
    const Frame head = rig.Head();
    for (const RigFace& f : rig.faces) rig.skinRest.push_back(head.Then({f.localPosition, eng::Quat::Identity()}));
    return rig;
}

}  // namespace qm::chargen
