#pragma once
// The shapes of the room's furniture and loose props, laid into a painted builder so that scenery
// can merge them and the prop models can draw them alone. Props have their origin at their
// centre, where a body's centre of mass would be; the brazier stands on its origin.

#include "content/art/ShapeBuilder.h"

namespace qm {

inline constexpr float k_BrazierBowlHeight = 1.02f;  // m, the bed of coals above the floor
inline constexpr float k_BrazierBowlRadius = 0.42f;  // m at the rim

inline constexpr eng::Vec3 k_CrateSize{0.6f, 0.6f, 0.6f};    // m
inline constexpr eng::Vec3 k_PlankSize{0.2f, 1.4f, 0.035f};  // m; its length along y, flat facing z
inline constexpr float k_BarrelHeight = 0.9f;                // m
inline constexpr float k_BarrelRadius = 0.31f;               // m at the belly
inline constexpr float k_BucketHeight = 0.3f;                // m
inline constexpr float k_BucketRadius = 0.15f;               // m at the rim

// An iron bowl on three legs with its bed of coals; the fire's place is k_BrazierBowlHeight up.
void BrazierShape(ShapeBuilder& painted, const Placement& at);
// A wall bracket holding a small bowl of coals; the bowl's bed is at the placement, the bracket
// reaching back along -z to the wall.
void WallBrazierShape(ShapeBuilder& painted, const Placement& at);
void CrateShape(ShapeBuilder& painted, const Placement& at, eng::Vec3 size = k_CrateSize);
void PlankShape(ShapeBuilder& painted, const Placement& at);
void BarrelShape(ShapeBuilder& painted, const Placement& at);
void BucketShape(ShapeBuilder& painted, const Placement& at);

}  // namespace qm
