#pragma once
// The palette by name: a builder of painted pieces keeps one submesh per paint, and a finished
// piece draws each paint it uses with the shared material of that paint.

#include <memory>
#include <string>
#include <vector>

namespace eng {
class GameObject;
class Material;
class Mesh;
class Transform;
}  // namespace eng

namespace qm {

class ShapeBuilder;

enum class Paint : int { Stone, Flagstone, Timber, DarkTimber, Iron, Steel, Leather, Parchment, Cord, Coals, Count };

inline constexpr int k_PaintCount = static_cast<int>(Paint::Count);
inline constexpr int Sub(Paint paint) { return static_cast<int>(paint); }

// A builder with a submesh for every paint.
ShapeBuilder PaintedBuilder();
const std::shared_ptr<eng::Material>& MaterialFor(Paint paint);

// An object drawing the painted builder: the paints it used become its submeshes, in palette
// order, each with its material; paints it did not use cost nothing.
eng::GameObject& MakePainted(const std::string& name, eng::Transform* parent, const ShapeBuilder& painted,
                             bool castShadows = true);

// A painted builder made into its mesh once, with the materials of the paints it used: every object
// made from it draws the one mesh, so that like objects share their draw calls.
struct PaintedMesh {
    std::shared_ptr<eng::Mesh> mesh;
    std::vector<std::shared_ptr<eng::Material>> materials;
};
PaintedMesh BakePainted(const std::string& name, const ShapeBuilder& painted);
eng::GameObject& MakePainted(const std::string& name, eng::Transform* parent, const PaintedMesh& painted,
                             bool castShadows = true);

}  // namespace qm
