#pragma once
// The pictures the content is painted with, made in code once per process and shared: dressed
// stone in courses, floor flagstones, timber planks, wrought iron, leather and parchment. Each is
// 256 px square, tiles seamlessly (parchment aside, which is a sheet) and samples through mip maps.

#include <memory>

namespace eng {
class Texture2D;
}

namespace qm {

struct ContentTextures {
    std::shared_ptr<eng::Texture2D> stoneBlocks;
    std::shared_ptr<eng::Texture2D> flagstones;
    std::shared_ptr<eng::Texture2D> planks;
    std::shared_ptr<eng::Texture2D> iron;
    std::shared_ptr<eng::Texture2D> leather;
    std::shared_ptr<eng::Texture2D> parchment;

    // The shared set, made on first use; a dedicated server's holds no pictures.
    static const ContentTextures& Get();
    // How many times the set has been made (once per process, or after a reset). For tests.
    static int BuildCount();
};

inline constexpr int k_ContentTextureSize = 256;  // px per side

}  // namespace qm
