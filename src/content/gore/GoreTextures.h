#pragma once
// The pictures of blood: the drop sheet of the drop particles and the atlas of the decals.

#include <memory>

namespace eng {
class Texture2D;
}

namespace qm {

inline constexpr int k_DropCellPixels = 64;    // px per cell of the 2 x 2 drop sheet
inline constexpr int k_AtlasCellPixels = 128;  // px per cell of the 4 x 4 blood atlas

// 2 x 2 cells of drop shapes, white with the shape in alpha and a wet highlight.
std::shared_ptr<eng::Texture2D> MakeDropSheet();
// 4 x 4 cells, row by row from the top left: pools, splats, streaks, sprays and drips. Alpha is
// coverage, red thickness and green the order in which the blood spreads (0 first).
std::shared_ptr<eng::Texture2D> MakeBloodAtlas();

}  // namespace qm
