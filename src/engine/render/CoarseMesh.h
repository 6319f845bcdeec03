#pragma once
// Fewer triangles over the same vertices, for a mesh seen from far off or drawn into the shadow
// map. The vertices are gathered into cubes of one size and the first vertex found in a cube stands
// for all of it; a triangle that folds to a line or a point goes. Since the vertices are the mesh's
// own, a coarse list of a skinned mesh follows its bones with no work of its own.

#include <cstdint>
#include <vector>

namespace eng {

class Mesh;

// One list per submesh, over the mesh's vertices, with cubes of `cell` metres of the mesh's own
// space; a submesh of lines gets an empty list. Nothing for a cell that is not a positive number.
std::vector<std::vector<uint32_t>> CoarseTriangles(const Mesh& mesh, float cell);

// Gives the mesh its coarse lists once it has enough triangles to be worth it and the cubes take
// away a fair share of them; true when the mesh has coarse lists afterwards.
bool Coarsen(Mesh& mesh);

}  // namespace eng
