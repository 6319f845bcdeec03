#pragma once
// The materials a body is drawn with: skin, cut flesh and bone, interior tissue (the atlas) and gut,
// leather and linen for the belt and clothing, and the wound material every mark on a body uses.
// Made once per process and shared.

#include <memory>

namespace eng {
class Material;
}

namespace qm {

struct BodyMaterials {
    std::shared_ptr<eng::Material> skin;
    std::shared_ptr<eng::Material> flesh;
    std::shared_ptr<eng::Material> bone;
    std::shared_ptr<eng::Material> tissue;
    std::shared_ptr<eng::Material> gut;
    std::shared_ptr<eng::Material> leather;
    std::shared_ptr<eng::Material> linen;
    std::shared_ptr<eng::Material> wound;  // alpha-blended over the skin

    static const BodyMaterials& Get();
};

}  // namespace qm
