#pragma once
// The pictures bodies are painted with, made in code once per process and shared: skin, cut flesh,
// cut bone, gut, the belt's leather, linen cloth, and the tissue atlas of the interior (a 4 x 4 grid
// of tissue kinds, in the cell order of the tissue atlas). The body sheets are 256 px square and
// tile; the atlas is 512 px, each cell painted edge to edge so that its sampled middle is clean.

#include <memory>

namespace eng {
class Texture2D;
}

namespace qm {

struct BodyTextures {
    std::shared_ptr<eng::Texture2D> skin;
    std::shared_ptr<eng::Texture2D> flesh;
    std::shared_ptr<eng::Texture2D> bone;
    std::shared_ptr<eng::Texture2D> gut;
    std::shared_ptr<eng::Texture2D> leather;
    std::shared_ptr<eng::Texture2D> linen;
    std::shared_ptr<eng::Texture2D> tissueAtlas;

    static const BodyTextures& Get();
};

inline constexpr int k_BodyTextureSize = 256;  // px per side
inline constexpr int k_TissueAtlasSize = 512;  // px per side, 128 px a cell

}  // namespace qm
