#pragma once
// The look of blood and gore: the 2 x 2 sheet of drop shapes, the 4 x 4 atlas of decal shapes, the
// materials of drops, mist, sparks, decals, blade film, gut and tissue, and the gib meshes of all
// four kinds. Made once per process on first use and shared.

#include <memory>
#include <vector>

#include "game/gore/GibTypes.h"

namespace eng {
class Material;
class Texture2D;
struct PhysicsMaterial;
}  // namespace eng

namespace qm {

struct GoreArt {
    std::shared_ptr<eng::Texture2D> dropSheet;  // 2 x 2 cells, white with the drop's shape in alpha
    // 4 x 4 cells: alpha coverage, red thickness, green the order of spreading.
    std::shared_ptr<eng::Texture2D> bloodAtlas;
    std::shared_ptr<eng::Material> drop;
    std::shared_ptr<eng::Material> mist;
    std::shared_ptr<eng::Material> spark;
    std::shared_ptr<eng::Material> decal;
    std::shared_ptr<eng::Material> bladeFilm;
    std::shared_ptr<eng::Material> gut;
    std::shared_ptr<eng::Material> tissue;
    std::shared_ptr<eng::PhysicsMaterial> gibPhysics;
    std::vector<GibDef> gibs;

    static const GoreArt& Get();
};

}  // namespace qm
