#pragma once
// The modelling kit of the authored content: boxes, wedges, lathed solids and tubes laid into one
// mesh with several submeshes (one per material), each placed by a pose. Texture coordinates come
// from the finished positions, so that pieces laid side by side (a wall of many boxes) continue one
// another's texture, and one repeat of a texture covers `tile` metres.
// Static scenery is merged through one builder per material so that a room draws in a few calls.

#include <cstdint>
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

// Where a piece goes: rotation first, then the offset.
struct Placement {
    eng::Vec3 position{0.0f};
    eng::Quat rotation = eng::Quat::Identity();

    eng::Vec3 Point(eng::Vec3 p) const { return rotation * p + position; }
    eng::Vec3 Direction(eng::Vec3 d) const { return rotation * d; }
    // This placement applied after `inner` (inner's frame sits inside this one).
    Placement Then(const Placement& inner) const;
};

// One point of a lathe profile: distance from the axis and height along it (m).
struct LatheKey {
    float radius = 0.0f;
    float y = 0.0f;
};

class ShapeBuilder {
public:
    explicit ShapeBuilder(int subMeshes = 1);

    int VertexCount() const { return static_cast<int>(m_Positions.size()); }
    int TriangleCount(int sub) const;
    int SubMeshCount() const { return static_cast<int>(m_Triangles.size()); }
    const std::vector<eng::Vec3>& Positions() const { return m_Positions; }
    const std::vector<eng::Vec3>& Normals() const { return m_Normals; }
    const std::vector<uint32_t>& Triangles(int sub) const { return m_Triangles[static_cast<size_t>(sub)]; }

    // Metres covered by one repeat of the texture, for what is added next.
    void SetTile(float metres) { m_Tile = metres > 1e-4f ? metres : 1.0f; }
    // Boxes added next lay their texture down their longer sides (timber: the grain runs along
    // a beam) rather than level (stone: courses stay horizontal).
    void SetGrain(bool alongLength) { m_GrainAlongLength = alongLength; }

    uint32_t Add(eng::Vec3 position, eng::Vec3 normal, eng::Vec2 uv);
    // A triangle wound so that its face points along `outward`.
    void Tri(int sub, uint32_t a, uint32_t b, uint32_t c, eng::Vec3 outward);
    // A flat four-sided face a, b, c, d (in order around it) facing `outward`, box-mapped.
    void Quad(int sub, eng::Vec3 a, eng::Vec3 b, eng::Vec3 c, eng::Vec3 d, eng::Vec3 outward);
    // A box of full size `size` centred on the placement; without its top face when something
    // (a pyramid cap) covers it.
    void Box(int sub, const Placement& at, eng::Vec3 size, bool withTop = true);
    // A box whose top is a ridge along x: the top slopes from both long sides up to the ridge
    // (the coping of a wall, so that its top sheds rain and offers no footing).
    void Ridge(int sub, const Placement& at, eng::Vec3 size, float ridgeHeight);
    // A square-based pyramid of base half-size `half` and height `height` standing on the placement.
    void Pyramid(int sub, const Placement& at, float half, float height);
    // A solid turned about the placement's +y axis through the profile (bottom to top). Ends with
    // a radius above zero are closed by flat discs when `capEnds`.
    void Lathe(int sub, const Placement& at, std::span<const LatheKey> profile, int sides, bool capEnds = true);
    // A cylinder or a cone frustum from y = 0 to `height`.
    void Cylinder(int sub, const Placement& at, float radiusBottom, float radiusTop, float height, int sides);
    // A round tube bent along the path (a hoop, a string, a bow limb), radius per point.
    void Tube(int sub, std::span<const eng::Vec3> path, std::span<const float> radii, int sides, bool capEnds = true);
    // An ellipsoid of the radii centred on the placement.
    void Ellipsoid(int sub, const Placement& at, eng::Vec3 radii, int bands, int sectors);
    // A flat polygon (convex, in the placement's xz plane, in order) extruded by `height` along +y.
    void Slab(int sub, const Placement& at, std::span<const eng::Vec2> outline, float height);
    // Another builder's pieces, placed; submesh i goes to `firstSub` + i.
    void Append(const ShapeBuilder& other, const Placement& at, int firstSub = 0);

    // The same pieces with the empty submeshes left out, the others keeping their order.
    ShapeBuilder Compacted() const;

    // The finished mesh: positions, normals, texture coordinates and one submesh per list (empty
    // trailing lists dropped), 32-bit indices when 16 bits cannot hold them, bounds recomputed.
    std::shared_ptr<eng::Mesh> ToMesh(const std::string& name) const;

private:
    eng::Vec2 BoxUv(eng::Vec3 p, eng::Vec3 normal) const;
    uint32_t AddBoxMapped(eng::Vec3 position, eng::Vec3 normal);

    std::vector<eng::Vec3> m_Positions;
    std::vector<eng::Vec3> m_Normals;
    std::vector<eng::Vec2> m_Uvs;
    std::vector<std::vector<uint32_t>> m_Triangles;
    float m_Tile = 1.0f;  // m per texture repeat
    bool m_GrainAlongLength = false;
};

// A flat quad of the given size centred on its origin, facing -z (towards a viewer in front of it),
// with texture coordinates 0..1 from the lower left.
std::shared_ptr<eng::Mesh> FlatQuad(const char* name, float width, float height);

}  // namespace qm
