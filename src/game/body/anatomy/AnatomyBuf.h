#pragma once
// One interior mesh under construction: tubes along polylines, lumpy ellipsoids and raw shells,
// each into one of three submeshes (bone, tissue, gut).

#include <array>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"

namespace eng {
class Mesh;
}

namespace qm {

struct AnatomyBuf {
    // Maps (u around, along) to a texture coordinate.
    using Texture = std::function<eng::Vec2(float, float)>;
    using Radius = std::function<float(int)>;

    std::vector<eng::Vec3> pos;
    std::vector<eng::Vec3> nrm;
    std::vector<eng::Vec2> uv;
    std::array<std::vector<uint32_t>, 3> tris;

    int VertexCount() const { return static_cast<int>(pos.size()); }

    // A tube along the path with frames carried along it, closed at both ends; `flat` squashes
    // its cross-section across. Nothing for fewer than two points.
    void Tube(int sub, std::span<const eng::Vec3> path, const Radius& radius, int sides, const Texture& texture,
              float flat = 1.0f);
    // A lumpy ellipsoid.
    void Blob(int sub, eng::Vec3 centre, eng::Vec3 radii, const eng::Quat& rot, const Texture& texture, float lumpiness,
              int seed, int rings, int sides);
    // Given vertices and triangles as they are.
    void Raw(int sub, std::span<const eng::Vec3> p, std::span<const eng::Vec3> n, std::span<const uint32_t> t,
             const Texture& texture);
    // None when empty.
    std::shared_ptr<eng::Mesh> ToMesh(const std::string& name) const;
};

}  // namespace qm
