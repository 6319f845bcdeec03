#pragma once
// The materials of the authored content, one consistent palette: dressed stone, timber, iron and
// steel, leather, parchment, glowing coals and the sky. Made once per process on first use and
// shared, so that every piece drawn with one of them can be drawn in the same call.

#include <memory>

namespace eng {
class Material;
}

namespace qm {

struct ContentMaterials {
    std::shared_ptr<eng::Material> stone;       // walls, pillars, copings
    std::shared_ptr<eng::Material> flagstone;   // floors of stone
    std::shared_ptr<eng::Material> timber;      // beams, planks, hafts, crates
    std::shared_ptr<eng::Material> darkTimber;  // stained wood: bow, stocks, barrel staves
    std::shared_ptr<eng::Material> iron;        // wrought fittings, bands, brazier bowls
    std::shared_ptr<eng::Material> steel;       // polished blades and heads
    std::shared_ptr<eng::Material> leather;     // grips, straps
    std::shared_ptr<eng::Material> parchment;   // notices, fletching
    std::shared_ptr<eng::Material> cord;        // bow strings, lashings
    std::shared_ptr<eng::Material> coals;       // the glowing bed of a brazier
    std::shared_ptr<eng::Material> sky;         // the dome, coloured by its vertices

    static const ContentMaterials& Get();
};

}  // namespace qm
