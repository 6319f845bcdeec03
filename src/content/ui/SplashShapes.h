#pragma once
// The splash logo's shapes, modelled in code: the eight letters of the maker's word as pen strokes
// of a broad nib (thick on the downstrokes, thin across), a small fish with a forked tail and fins,
// and a cloud of motes. Each letter and the fish are centred on their own origin.

#include <array>
#include <memory>

#include "engine/math/Vector.h"

namespace eng {
class Mesh;
}

namespace qm {

struct SplashGlyph {
    std::shared_ptr<eng::Mesh> mesh;
    float height = 0.0f;   // letter units, bottom to top of the ink
    float centreY = 0.0f;  // letter units above the baseline of the mesh's centre
    float left = 0.0f;     // letter units: the ink's extent about the mesh's centre
    float right = 0.0f;
    float advance = 0.0f;  // letter units to the next letter's pen position
    float pen = 0.0f;      // letter units from the pen position to the mesh's centre
};

inline constexpr int k_SplashLetters = 8;

// The letters of "Tarnwick".
std::array<SplashGlyph, k_SplashLetters> BuildSplashGlyphs();
// Nose toward +x, the body from x = -0.53 (tail tip) to 0.5 (nose), back toward +y.
std::shared_ptr<eng::Mesh> BuildSplashFish();
// `count` motes scattered in a box of half extents `spread` about the origin.
std::shared_ptr<eng::Mesh> BuildSplashMotes(int count, eng::Vec3 spread);

}  // namespace qm
