#pragma once
// The layout of the tissue texture atlas: a 4 x 4 grid of cells, one per kind of tissue, and the
// texture coordinates inside one cell. Cut surfaces, vessel stubs and the interior anatomy all draw
// from it.

#include <cstdint>

#include "engine/math/Vector.h"

namespace qm {

enum class TissueCell : uint8_t {
    Artery = 0,
    Vein = 1,
    Nerve = 2,
    Cartilage = 3,
    Lumen = 4,
    Intestine = 5,
    Mesentery = 6,
    Liver = 7,
    Lung = 8,
    Heart = 9,
    Kidney = 10,
    Stomach = 11,
    Spleen = 12,
    Brain = 13,
    MuscleTube = 14,
    SpinalCord = 15,
};

struct Tissue {
    static constexpr float k_CellMargin = 0.04f;  // share of a cell left unused on each side, so cells never bleed

    // A point of a cell: u and v are clamped to 0..1. Cell 0 is the top left one.
    static eng::Vec2 UV(TissueCell cell, float u, float v);
    // As UV, with u and v mirrored every other unit, so that a texture can repeat without seams.
    static eng::Vec2 UVMirrored(TissueCell cell, float u, float v);
};

}  // namespace qm
