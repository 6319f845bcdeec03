#pragma once
// The set-up every painted picture and lit material of the content shares: a picture is painted in
// code pixel by pixel and samples through mip maps, a material is the lit shader over a picture.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/math/Vector.h"
#include "engine/render/Color.h"
#include "engine/system/ProcessState.h"

namespace eng {
class Material;
class Texture2D;
}  // namespace eng

namespace qm {

// A size x size picture whose every pixel is `colour` at the pixel's middle (u and v 0..1, v down
// the rows), filtered trilinear and wrapping round.
std::shared_ptr<eng::Texture2D> PaintTexture(int size, const std::function<eng::Vec3(float u, float v)>& colour);

// A lit material over `texture` (without one, the tint alone) with the tint and smoothness given.
std::shared_ptr<eng::Material> LitMaterial(const std::string& name, const std::shared_ptr<eng::Texture2D>& texture,
                                           eng::Color tint, float smoothness);

// A shared set made by `Make` on first use; a reset of the process state drops it and the next use
// makes it anew.
template <class Set, Set (*Make)()>
const Set& MadeOncePerProcess() {
    static std::optional<Set> s_Set;
    static const bool registered = [] {
        eng::RegisterProcessReset([] { s_Set.reset(); });
        return true;
    }();
    (void)registered;
    if (!s_Set) s_Set = Make();
    return *s_Set;
}

}  // namespace qm
