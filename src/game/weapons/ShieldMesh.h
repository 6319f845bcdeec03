#pragma once
// A round shield's meshes from its definition: the visual (submesh 0 the wooden plate, front and
// back; submesh 1 the iron rim, boss and handle) and a convex collider. The plate faces the item's
// +z; the grip sits at the origin behind it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vector.h"

namespace eng {
class Mesh;
}

namespace qm {

struct ShieldDefinition;

class ShieldMesh {
public:
    static constexpr int Segments = 40;  // around the plate

    // Height of the front face at radius r: a 12 mm dome over the plate.
    static float FrontZ(const ShieldDefinition& d, float r);
    static eng::Vec3 Ring(float r, float th, float z);

    // "ShieldVisual": plate and back in submesh 0, rim, boss and handle in submesh 1.
    static std::shared_ptr<eng::Mesh> Visual(const ShieldDefinition& d);
    // "ShieldCollider": a prism of `sides` around the plate's rim, front to back.
    static std::shared_ptr<eng::Mesh> Collider(const ShieldDefinition& d, int sides);

    // The mesh under construction, with texture coordinates laid flat across the plate.
    class Builder {
    public:
        explicit Builder(float radius);
        uint32_t Add(eng::Vec3 p, eng::Vec3 normal);
        void Tri(int sub, uint32_t a, uint32_t b, uint32_t c, eng::Vec3 outward);
        void Quad(int sub, uint32_t a, uint32_t b, uint32_t c, uint32_t d, eng::Vec3 outward);
        std::shared_ptr<eng::Mesh> ToMesh(const std::string& name) const;

    private:
        std::vector<eng::Vec3> m_V;
        std::vector<eng::Vec3> m_N;
        std::vector<eng::Vec2> m_Uv;
        std::vector<uint32_t> m_Tris[2];
        float m_R;
    };

    // An axis-aligned box of six separate four-vertex faces.
    static void Box(Builder& b, int sub, eng::Vec3 centre, eng::Vec3 size);
};

}  // namespace qm
