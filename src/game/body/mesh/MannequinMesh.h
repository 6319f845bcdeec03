#pragma once
// The kit the procedural mannequin is built from: lathed segments of elliptical cross-sections,
// ellipsoids and tapered capsules, all in the space of the bone they hang on (the segment axis on
// the bone's +y). A segment can be cut by a plane: the kept side ends exactly on the plane and the
// cut face is capped in two more submeshes, a ring of flesh (1) around a disc of bone (2), so that
// one mesh draws skin, cut flesh and cut bone with three materials.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"
#include "game/body/mesh/SegmentProfile.h"

namespace eng {
class Mesh;
}

namespace qm {

class MannequinMesh {
public:
    static constexpr int Sides = 20;  // sectors around a segment
    static constexpr int Rings = 14;  // bands along it

    // A mesh under construction: submesh 0 skin, 1 cut flesh, 2 cut bone.
    struct Builder {
        std::vector<eng::Vec3> v;
        std::vector<eng::Vec3> n;
        std::vector<eng::Vec2> uv;
        std::array<std::vector<uint32_t>, 3> tris;

        Builder();
        uint32_t Add(eng::Vec3 p, eng::Vec3 normal) { return Add(p, normal, eng::Vec2(0.0f)); }
        uint32_t Add(eng::Vec3 p, eng::Vec3 normal, eng::Vec2 texcoord);
        // A triangle in submesh `sub`, wound to face `outward`.
        void Tri(int sub, uint32_t a, uint32_t b, uint32_t c, eng::Vec3 outward);
        // Skin alone makes one submesh, skin and flesh two, all three when bone was cut.
        std::shared_ptr<eng::Mesh> ToMesh(const std::string& name) const;
    };

    // Outward unit normal of the profile's surface at height y and angle th (radians).
    static eng::Vec3 SurfaceNormal(const SegmentProfile& p, float y, float th);
    // The profile lathed with Sides x Rings; with a cut, the piece beyond the plane (keepDistal)
    // or the stump before it, capped with flesh out to boneFraction of the way in and bone inside.
    static std::shared_ptr<eng::Mesh> Segment(const std::string& name, const SegmentProfile& p,
                                              const std::optional<CutPlane>& cut, bool keepDistal, float boneFraction);
    static std::shared_ptr<eng::Mesh> Ellipsoid(const std::string& name, eng::Vec3 c, eng::Vec3 radii, int lat, int lon,
                                                const std::optional<eng::Quat>& rot = std::nullopt);
    // A rounded, tapered capsule from y = 0 (radius) to y = length (tipRadius); its domed ends
    // reach a little beyond both.
    static std::shared_ptr<eng::Mesh> Capsule(const std::string& name, float length, float radius, float tipRadius);

    // The height on the sector line at angle theta, between lo and hi, where the surface crosses
    // the plane: lo when that end already lies on or beyond it, hi when the other end lies on or
    // before it.
    static float CrossingY(const SegmentProfile& p, const CutPlane& plane, float theta, float lo, float hi);

private:
    static void Pole(Builder& b, const std::vector<uint32_t>& grid, int ring, int sides, eng::Vec3 pole, eng::Vec3 dir);
    static void Cap(Builder& b, const std::vector<uint32_t>& grid, int ring, int sides, eng::Vec3 normal,
                    float boneFraction);
};

}  // namespace qm
