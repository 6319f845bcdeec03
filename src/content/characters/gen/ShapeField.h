#pragma once
// The shape of a generated character as a signed distance field: rounded cones, ellipsoids and
// rounded boxes, each tagged with the skin bone it belongs to and what it is made of, blended into
// one smooth surface, with a few shapes carved out (eye sockets, the parted lips, the mouth). The
// field is negative inside. Clothing and hair lie on the skin as thin raised layers, so that the
// whole character stays one closed surface.

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/math/Rotation.h"
#include "engine/math/Vector.h"

namespace qm::chargen {

// What a surface is made of; each becomes a submesh.
enum class Stuff : uint8_t { Skin, Shirt, Trousers, Leather, Hair, EyeWhite, Iris, Lips, Mouth };

enum class PrimKind : uint8_t { Cone, Ellipsoid, Box };

struct Prim {
    PrimKind kind = PrimKind::Ellipsoid;
    eng::Vec3 centre{0.0f};                      // cone: the start point; others: the centre
    eng::Quat rotation = eng::Quat::Identity();  // local frame; a cone runs along its local +y
    eng::Vec3 size{0.0f};                        // ellipsoid radii, box half-extents (before rounding)
    float length = 0.0f;                         // cone length
    float r0 = 0.0f, r1 = 0.0f;                  // cone radii at start and end; box rounding in r0
    float squash = 1.0f;                         // cone: depth (local z) over width (local x)
    float blend = 0.02f;                         // m, smooth union with what came before
    bool carve = false;                          // cut away instead of added
    int bone = 0;                                // skin bone index
    Stuff stuff = Stuff::Skin;
    // Bounding sphere, filled by Finish().
    eng::Vec3 boundCentre{0.0f};
    float boundRadius = 0.0f;

    float Eval(eng::Vec3 p) const;
    void Finish();
};

// A round cone from a (radius ra) to b (radius rb), its depth `squash` times its width, the width
// measured along `side` made perpendicular to the axis.
Prim Cone(eng::Vec3 a, eng::Vec3 b, float ra, float rb, int bone, eng::Vec3 side = {1.0f, 0.0f, 0.0f},
          float squash = 1.0f, float blend = 0.02f);
Prim Ellipsoid(eng::Vec3 c, eng::Vec3 radii, const eng::Quat& rotation, int bone, float blend = 0.02f);
Prim RoundBox(eng::Vec3 c, eng::Vec3 half, float rounding, const eng::Quat& rotation, int bone, float blend = 0.02f);

class ShapeField {
public:
    std::vector<Prim> prims;
    // Raised layers: the surface is pushed out by Layer(p) metres (clothing, hair).
    std::function<float(eng::Vec3)> layer;

    void Finish();
    float Eval(eng::Vec3 p) const;
    eng::Vec3 Gradient(eng::Vec3 p) const;
    eng::Vec3 Normal(eng::Vec3 p) const;
    // Moves p onto the surface along the field's gradient.
    eng::Vec3 Project(eng::Vec3 p, int steps = 3) const;
    // The same, staying in the plane y = const.
    eng::Vec3 ProjectInPlaneY(eng::Vec3 p, int steps = 4) const;
    // Index of the added primitive nearest to the surface at p (the one with the smallest value).
    int Nearest(eng::Vec3 p) const;
    // The values of every added primitive at p.
    void Values(eng::Vec3 p, std::vector<float>& out) const;
    eng::Vec3 BoundsMin() const { return m_Min; }
    eng::Vec3 BoundsMax() const { return m_Max; }

private:
    float EvalList(eng::Vec3 p, const std::vector<int>* list) const;

    eng::Vec3 m_Min{0.0f};
    eng::Vec3 m_Max{0.0f};
    // Which primitives can matter near each cell of a coarse grid over the bounds.
    eng::Vec3 m_GridOrigin{0.0f};
    int m_GridSize[3] = {0, 0, 0};
    std::vector<std::vector<int>> m_Cells;
};

}  // namespace qm::chargen
