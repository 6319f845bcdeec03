#pragma once
// Turns a shape field into a closed triangle surface: the grid's cubes are split into six
// tetrahedra each, the same way in every cube, so that neighbouring cubes share their faces and
// the surface has no cracks and no edge used more than twice. Only the blocks of the grid near the
// surface are sampled finely.

#include <array>
#include <cstdint>
#include <vector>

#include "content/characters/gen/ShapeField.h"

namespace qm::chargen {

struct TriSurface {
    std::vector<eng::Vec3> points;
    std::vector<std::array<int, 3>> tris;  // wound so that (b - a) x (c - a) points out
};

// `cell` in metres; the whole field's bounds are covered.
TriSurface Polygonize(const ShapeField& field, float cell);

}  // namespace qm::chargen
