#pragma once
// Reworks a fine closed surface into one whose edges follow a size field (long on the trunk and
// limbs, short on the hands and the face): edges are collapsed, split and flipped and the points
// relaxed along the surface and put back onto the shape field. Every step keeps the surface closed
// and two-sided: a collapse that would join two sheets or fold a triangle over is refused.

#include <array>
#include <functional>
#include <vector>

#include "content/characters/gen/Polygonize.h"
#include "content/characters/gen/ShapeField.h"

namespace qm::chargen {

class Remesher {
public:
    using SizeField = std::function<float(eng::Vec3)>;  // wanted edge length at a point, m

    Remesher(const ShapeField& field, SizeField size, TriSurface surface);

    // Coarsens to the size field, then evens the triangles out over `rounds` passes.
    void Run(int rounds);
    // Splits the surface along the plane y = `y` where `near` holds, so that every triangle lies on
    // one side; the points made on the plane are kept in `SeamPoints`.
    void SplitAtPlaneY(float y, const std::function<bool(eng::Vec3)>& near);
    // Splits every edge whose ends are of different kinds where the kind changes, so that the
    // boundaries between materials run along edges; `Kind` gives each point's kind afterwards
    // (-1 for the points made on a boundary).
    void SplitAtBoundaries(const std::function<int(eng::Vec3)>& kind);
    const std::vector<int>& Kinds() const { return m_Kind; }
    // The surface without removed points; `kinds`, when given, receives the kept points' kinds.
    TriSurface Result(std::vector<int>* kinds = nullptr) const;

    int VertexCount() const;
    int TriangleCount() const;

private:
    std::vector<int> Neighbours(int v) const;
    bool HasEdge(int a, int b) const;
    float Ratio(int a, int b) const;
    bool TryCollapse(int a, int b, float maxRatio, float minQuality);
    void Split(int a, int b, eng::Vec3 at, bool pin, int kind = -1);
    void CollapsePass(float minRatio, float maxRatio, float minQuality);
    void SplitPass(float maxRatio);
    void FlipPass();
    void SmoothPass();
    void RemoveFaceFrom(int v, int f);

    const ShapeField& m_Field;
    SizeField m_Size;
    std::vector<eng::Vec3> m_Points;
    std::vector<uint8_t> m_AlivePoint;
    std::vector<uint8_t> m_Pinned;
    std::vector<std::array<int, 3>> m_Tris;
    std::vector<uint8_t> m_AliveTri;
    std::vector<std::vector<int>> m_PointTris;
    std::vector<int> m_Kind;  // filled by SplitAtBoundaries
};

}  // namespace qm::chargen
