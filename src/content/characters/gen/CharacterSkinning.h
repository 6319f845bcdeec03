#pragma once
// How each point of a generated character follows the skeleton: the shapes it lies on share it out
// between their bones, the elbows, wrists, knees, ankles and finger joints hand it over exactly at
// the joint, the face bones take their patches of the head, and the arms' weight is spread along
// their twist bones.

#include <array>
#include <vector>

#include "content/characters/gen/CharacterShape.h"

namespace qm::chargen {

struct Influences {
    std::array<int, 4> bone{};
    std::array<float, 4> weight{};  // heaviest first, summing to 1
};

Influences Weigh(const CharacterShape& c, eng::Vec3 p);

// The share of a point on game bone `bone` that each of its twist bones gets (the bone itself
// when it has none), from the point's height along the bone at rest.
void TwistShares(const CharacterRig& rig, Bone bone, eng::Vec3 p, std::vector<float>& weights, float amount);

}  // namespace qm::chargen
