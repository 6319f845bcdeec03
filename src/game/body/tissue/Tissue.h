#pragma once
// The tissue atlas and the small lumps of tissue cut surfaces and gibs are made of. The atlas is a
// 4 x 4 grid, one cell per kind of tissue, cell 0 at the top left; only the inner 92 percent of a
// cell is sampled so that filtering never bleeds a neighbour in. Blobs are unit-sized lumpy
// ellipsoids, the same for the same kind and variant, built once and shared for the program's life.

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>

#include "engine/math/Vector.h"

namespace eng {
class Mesh;
}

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

class Tissue {
public:
    static constexpr int k_Columns = 4;
    static constexpr int k_CellCount = 16;
    static constexpr float k_CellSize = 0.25f;  // of the atlas, each way
    static constexpr float k_Margin = 0.04f;    // of a cell, on every side
    static constexpr float k_Used = 0.92f;      // of a cell, each way
    static constexpr int k_Variants = 8;        // variants per kind in the cache

    // The atlas coordinate of (u, v) in 0..1 within the cell; outside values are held at the edge.
    static eng::Vec2 UV(TissueCell cell, float u, float v);
    // The same with u and v folded back and forth every unit, so a tube repeats the cell seamlessly.
    static eng::Vec2 UVMirrored(TissueCell cell, float u, float v);
    // The blob of a kind and variant, built on first request.
    static std::shared_ptr<eng::Mesh> Blob(TissueCell cell, int variant);
    static std::string_view Name(TissueCell cell);

private:
    static std::map<int, std::shared_ptr<eng::Mesh>> s_Blobs;
};

}  // namespace qm
