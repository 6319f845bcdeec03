#pragma once
// The skeleton a generated character is bound to: the 16 game bones as the body solver places them
// for the standard avatar standing in an A-pose (arms straight and hanging out from the body, facing
// +z), and the bones the skinned body adds under them: three per finger, three twist bones on each
// upper arm and forearm, and the face bones under the head. Every frame here is in bind space.

#include <array>
#include <string>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/body/pose/Skeleton.h"
#include "game/config/AvatarConfig.h"
#include "game/core/Enums.h"

namespace qm::chargen {

struct Frame {
    eng::Vec3 position{0.0f};
    eng::Quat rotation = eng::Quat::Identity();

    eng::Vec3 Point(eng::Vec3 local) const { return rotation * local + position; }
    Frame Then(const Frame& local) const { return {Point(local.position), rotation * local.rotation}; }
    Frame Inverse() const;
};

struct RigFinger {
    std::string name;
    bool left = false;
    int finger = 0;        // 0 thumb .. 4 little
    int segment = 1;       // 1 nearest the palm
    Frame local;           // under the hand bone for segment 1, else under the previous segment
    float maxCurl = 0.0f;  // degrees
    float length = 0.0f;   // m to the next joint (or to the tip)
    float radius = 0.0f;   // m at the joint
    Frame rest;            // bind space
};

struct RigTwist {
    std::string name;
    Bone bone = Bone::ForearmL;
    float t = 0.0f;
};

struct RigFace {
    std::string name;
    eng::Vec3 localPosition{0.0f};  // under the head bone
    eng::Vec3 axis{1.0f, 0.0f, 0.0f};
    float open = 0, close = 0, wide = 0, pain = 0, raise = 0, stretch = 0, purse = 0;  // degrees at full weight
};

// Where the eyes sit in head space: the head bone is the centre of the head.
inline constexpr float k_EyeSide = 0.031f;     // m
inline constexpr float k_EyeHeight = 0.012f;   // m
inline constexpr float k_EyeDepth = 0.066f;    // m, the eyeball's centre
inline constexpr float k_EyeRadius = 0.0125f;  // m

// The directions of one hand in bind space: along the hand from the wrist, toward the thumb (the
// way a held blade points), out of the palm.
struct HandAxes {
    eng::Vec3 wrist{0.0f};
    eng::Vec3 along{0.0f};
    eng::Vec3 thumbSide{0.0f};
    eng::Vec3 palm{0.0f};
};

struct CharacterRig {
    AvatarConfig cfg;
    Skeleton bind;
    std::vector<RigFinger> fingers;  // per hand (left first) and finger, segments nearest the palm first
    std::vector<RigTwist> twists;
    std::vector<RigFace> faces;
    std::array<HandAxes, 2> hands;  // left, right
    std::vector<Frame> skinRest;    // every skin bone's bind frame, in skin bone order

    int SkinBoneCount() const { return static_cast<int>(skinRest.size()); }
    int FingerBone(bool left, int finger, int segment) const;  // skin index
    int TwistBone(Bone bone, int k) const;                     // skin index
    int FaceBone(const std::string& name) const;               // skin index
    const Frame& Rest(Bone b) const { return skinRest[static_cast<size_t>(b)]; }
    const Frame& Head() const { return Rest(Bone::Head); }
};

// `handScale` sizes the hands and fingers (1 for the male hand).
CharacterRig MakeRig(float handScale);

}  // namespace qm::chargen
