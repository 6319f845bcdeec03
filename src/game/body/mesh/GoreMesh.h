#pragma once
// Small run-time meshes for gore: the thin patches that wound decals are drawn on, hugging a
// procedural segment, an ellipsoid or a flat spot of the body, and the two-sided blood film over a
// blade. Every mesh is new and belongs to the caller.

#include <array>
#include <memory>
#include <span>
#include <string>

#include "engine/math/Vector.h"
#include "game/body/mesh/SegmentProfile.h"

namespace eng {
class Mesh;
}

namespace qm {

struct SwordDefinition;

struct GoreMesh {
    static constexpr float Lift = 0.0015f;  // m a curved patch floats over the surface; flat ones twice it
    // The blade film's columns as shares of the blade's half width.
    static constexpr std::array<float, 9> BladeFilmColumns = {-1.0f, -0.7f, -0.35f, -0.15f, 0.0f,
                                                              0.15f, 0.35f, 0.7f,   1.0f};

    // A patch of nu x nv cells on the segment's surface near centerL (bone space), its long axis
    // along alongL, length by width metres.
    static std::shared_ptr<eng::Mesh> SegmentPatch(const SegmentProfile& p, eng::Vec3 centerL, eng::Vec3 alongL,
                                                   float length, float width, int nu, int nv);
    static std::shared_ptr<eng::Mesh> EllipsoidPatch(eng::Vec3 c, eng::Vec3 radii, eng::Vec3 centerL, eng::Vec3 alongL,
                                                     float length, float width, int nu, int nv);
    // A flat patch of 4 x 2 cells in the plane through centerL with normal normalL.
    static std::shared_ptr<eng::Mesh> FlatPatch(eng::Vec3 centerL, eng::Vec3 normalL, eng::Vec3 alongL, float length,
                                                float width);
    static std::shared_ptr<eng::Mesh> BladeFilm(const SwordDefinition& d, int segments);

    // The point of the ellipsoid on the ray from its centre through q, and its outward normal.
    static eng::Vec3 OnEllipsoid(eng::Vec3 c, eng::Vec3 radii, eng::Vec3 q, eng::Vec3& normal);
    // The coefficients (a, b) with a eY + b eT closest to t.
    static void Tangent(eng::Vec3 eY, eng::Vec3 eT, eng::Vec3 t, float& a, float& b);
    static std::shared_ptr<eng::Mesh> Build(const std::string& name, std::span<const eng::Vec3> verts,
                                            std::span<const eng::Vec3> normals, std::span<const eng::Vec2> uvs, int nu,
                                            int nv);
};

}  // namespace qm
