#pragma once
// The solid parts of the rooms for the physics: boxes and hulls on the world's layer that stand
// where the drawn scenery is, with a wooden or a stone surface. A dedicated server, which runs the
// physics but draws nothing, builds them too.

#include <string>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/phys/PhysMats.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

namespace qm {

// A still box: centre and full size in the parent's space, turned by yaw degrees about up.
eng::GameObject& AddSolidBox(eng::Transform* parent, const std::string& name, eng::Vec3 centre, eng::Vec3 size,
                             float yawDegrees, PhysMat surface);
// A still convex hull of points about a local position.
eng::GameObject& AddSolidHull(eng::Transform* parent, const std::string& name, eng::Vec3 position,
                              std::vector<eng::Vec3> points, PhysMat surface);
// The points of a flat-topped turned shape: rings of (radius, height).
std::vector<eng::Vec3> RingHull(const std::vector<eng::Vec2>& rings, int sides = 16);
// A standing brazier about its foot: the splayed legs up to the bowl's rim.
std::vector<eng::Vec3> BrazierHull();

}  // namespace qm
