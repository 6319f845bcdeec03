#pragma once
// The sixteen posed bones of a body in world space. Each bone sits at its root joint with its +y
// axis along the bone and +z toward the body's front. The server's hit volumes and every avatar
// read the same skeleton, so what is struck is what is shown.

#include <array>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/core/Enums.h"

namespace qm {

struct BonePose {
    eng::Vec3 position;
    eng::Quat rotation;

    BonePose() = default;
    BonePose(const eng::Vec3& p, const eng::Quat& r) : position(p), rotation(r) {}
};

struct Skeleton {
    std::array<BonePose, k_BoneCount> bones{};  // indexed by Bone; a new skeleton is all zero

    BonePose& operator[](Bone b) { return bones[static_cast<size_t>(b)]; }
    const BonePose& operator[](Bone b) const { return bones[static_cast<size_t>(b)]; }
    void CopyFrom(const Skeleton& other) { bones = other.bones; }
};

}  // namespace qm
