/*
 * Turns a builder whose submesh numbers are paints into a mesh with a matching list of materials,
 * and then into a static object. The overload that takes a builder bakes and places in one go;
 * callers with many like objects bake once and pass the PaintedMesh on.
 */
#include "content/art/Paint.h"

#include <vector>

#include "content/art/ContentMaterials.h"
#include "content/art/ShapeBuilder.h"
#include "content/world/WorldKit.h"

namespace qm {

ShapeBuilder PaintedBuilder() { return ShapeBuilder(k_PaintCount); }

const std::shared_ptr<eng::Material>& MaterialFor(Paint paint) {
    const ContentMaterials& m = ContentMaterials::Get();
    switch (paint) {
        case Paint::Stone:
            return m.stone;
        case Paint::Flagstone:
            return m.flagstone;
        case Paint::Timber:
            return m.timber;
        case Paint::DarkTimber:
            return m.darkTimber;
        case Paint::Iron:
            return m.iron;
        case Paint::Steel:
            return m.steel;
        case Paint::Leather:
            return m.leather;
        case Paint::Parchment:
            return m.parchment;
        case Paint::Cord:
            return m.cord;
        // Count is no paint; it shares the fallback with Coals, so a reference is returned for any
        // value.
        case Paint::Coals:
        case Paint::Count:
            break;
    }
    return m.coals;
}

eng::GameObject& MakePainted(const std::string& name, eng::Transform* parent, const ShapeBuilder& painted,
                             bool castShadows) {
    return MakePainted(name, parent, BakePainted(name, painted), castShadows);
}

PaintedMesh BakePainted(const std::string& name, const ShapeBuilder& painted) {
    PaintedMesh baked;
    // Walks the submeshes in the order Compacted keeps them and skips the same empty ones, so
    // material i belongs to submesh i. With only Stone (0) and Iron (4) used, the list is stone,
    // iron and the mesh has submeshes 0 and 1.
    for (int s = 0; s < painted.SubMeshCount() && s < k_PaintCount; ++s) {
        if (painted.TriangleCount(s) > 0) baked.materials.push_back(MaterialFor(static_cast<Paint>(s)));
    }
    baked.mesh = painted.Compacted().ToMesh(name);
    return baked;
}

eng::GameObject& MakePainted(const std::string& name, eng::Transform* parent, const PaintedMesh& painted,
                             bool castShadows) {
    return MakeStatic(name, parent, painted.mesh, painted.materials, castShadows);
}

}  // namespace qm
