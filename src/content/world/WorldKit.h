#pragma once
// Small helpers the authored scenes share: a drawn piece of static scenery, an empty marker object
// that other code finds by name, and a warm point light.

#include <memory>
#include <string>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"

namespace eng {
class GameObject;
class Material;
class Mesh;
class Transform;
}  // namespace eng

namespace qm {

class ShapeBuilder;

// An object drawing the builder's mesh with one material per submesh.
eng::GameObject& MakeStatic(const std::string& name, eng::Transform* parent, const ShapeBuilder& shape,
                            std::vector<std::shared_ptr<eng::Material>> materials, bool castShadows = true);
// The same for a mesh already made, which the object shares.
eng::GameObject& MakeStatic(const std::string& name, eng::Transform* parent, std::shared_ptr<eng::Mesh> mesh,
                            std::vector<std::shared_ptr<eng::Material>> materials, bool castShadows = true);
// An empty object at a local position and yaw (degrees about up).
eng::GameObject& MakeMarker(const std::string& name, eng::Transform* parent, eng::Vec3 localPosition,
                            float yawDegrees = 0.0f);
// A burning brazier's fire at a point: flames, embers, smoke and a flickering light. A dedicated
// server, which draws nothing, gets only the marker.
eng::GameObject& MakeBrazierFire(const std::string& name, eng::Transform* parent, eng::Vec3 localPosition, float scale,
                                 float lightRange, float lightIntensity);
// A point light of firelight colour.
eng::GameObject& MakeFireLight(const std::string& name, eng::Transform* parent, eng::Vec3 localPosition, float range,
                               float intensity);

// The yaw (degrees, 0..360) that turns +z toward `to` from `from` in the horizontal plane.
float YawToward(eng::Vec3 from, eng::Vec3 to);

}  // namespace qm
