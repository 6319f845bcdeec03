#pragma once
// The object of a piece that came off a skinned body: a root at the cut, on the gib layer, with one
// child per part that has something beyond the cut, each drawing its baked mesh with the part's
// materials and the three cap materials.

#include <memory>
#include <span>
#include <vector>

#include "game/body/skin/SkinMeshData.h"

namespace eng {
class GameObject;
class Material;
class Transform;
}  // namespace eng

namespace qm {

struct SeveredPieceMaterials {
    std::shared_ptr<eng::Material> flesh;
    std::shared_ptr<eng::Material> bone;
    std::shared_ptr<eng::Material> tissue;
};

struct SeveredPieceResult {
    eng::GameObject* root = nullptr;  // none when the cut or the bones do not allow a piece
    eng::Vec3 cutPointWorld{0.0f};
    eng::Vec3 cutNormalWorld{0.0f};
};

// The piece beyond `cut`, named "Severed_" and the bone's name. `boneTransform` is the cut bone's
// live transform and `skin` the current skinning matrices of every skin bone; without the bone's
// transform there is no piece.
SeveredPieceResult CreateSeveredPiece(const SkinBodyView& body, const LimbCut& cut, const eng::Transform* boneTransform,
                                      std::span<const eng::Mat4> skin, const SeveredPieceMaterials& caps);

}  // namespace qm
