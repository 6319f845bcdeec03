#pragma once
// Closed-form two-bone inverse kinematics for arms and legs.

#include "engine/math/Vector.h"

namespace qm {

struct TwoBoneSolution {
    eng::Vec3 mid;  // the middle joint: elbow or knee
    eng::Vec3 end;  // on the line to the target, short of it when the target is out of reach
};

struct TwoBoneIK {
    // Bones of lengths l1 (root to mid) and l2 (mid to end); the middle joint bends toward poleDir.
    static TwoBoneSolution Solve(const eng::Vec3& root, const eng::Vec3& target, float l1, float l2,
                                 const eng::Vec3& poleDir);
};

// `v` with its component along the unit direction `axis` removed, falling back to forward and then
// right when v is (nearly) parallel to it; normalised. Shared by the limbs and the bone frames.
eng::Vec3 PerpendicularTo(const eng::Vec3& axis, const eng::Vec3& v);

}  // namespace qm
