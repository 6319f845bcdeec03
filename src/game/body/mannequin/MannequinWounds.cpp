// Wound marks on the body: each on a patch that hugs the part it lies on, kept with the body so that
// cuts hide the ones beyond them.

#include <utility>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "game/body/mannequin/Mannequin.h"
#include "game/body/mesh/GoreMesh.h"
#include "game/body/skin/SkinnedBody.h"
#include "game/body/wounds/WoundDecal.h"

namespace qm {

namespace {

constexpr int k_SegmentCellsAlong = 18, k_SegmentCellsAcross = 8;
constexpr int k_HeadCellsAlong = 14, k_HeadCellsAcross = 8;

}  // namespace

WoundDecal* Mannequin::AddWound(Bone b, eng::Vec3 worldCenter, eng::Vec3 worldAlong, float length, float width,
                                std::shared_ptr<eng::Material> material, float kind, eng::Vec4 gash, float openTime,
                                float delay, eng::Vec4 inside) {
    eng::Transform* t = B(b);
    if (!m_Built || !material || !t || m_State.IsBoneRemoved(b)) return nullptr;
    const eng::Vec3 centreL = t->InverseTransformPoint(worldCenter);
    const eng::Vec3 alongL = t->InverseTransformDirection(worldAlong);

    std::shared_ptr<eng::Mesh> patch;
    eng::Transform* parent = t;
    const auto segment = m_Segments.find(b);
    if (Skinned()) {
        // On the skin itself, riding the twist bone under it, or flat on the bone where no skin
        // qualifies.
        eng::Transform* on = t;
        patch = m_Skinned->SurfacePatch(b, worldCenter, worldAlong, length, width, on);
        if (patch && on) parent = on;
        if (!patch) patch = GoreMesh::FlatPatch(centreL, centreL, alongL, length, width);
    } else if (segment != m_Segments.end() && m_Parts[segment->second].profile) {
        patch = GoreMesh::SegmentPatch(*m_Parts[segment->second].profile, centreL, alongL, length, width,
                                       k_SegmentCellsAlong, k_SegmentCellsAcross);
    } else if (b == Bone::Head) {
        patch = GoreMesh::EllipsoidPatch(s_HeadCenter, s_HeadRadii, centreL, alongL, length, width, k_HeadCellsAlong,
                                         k_HeadCellsAcross);
    } else {
        // Hands and feet: a flat patch facing away from the bone's origin.
        patch = GoreMesh::FlatPatch(centreL, centreL, alongL, length, width);
    }
    WoundDecal& decal =
        WoundDecal::Create(*parent, std::move(patch), std::move(material), kind, gash, openTime, delay, 1.0f, inside);
    decal.bone = b;
    decal.localCenter = centreL;
    AdoptWound(decal);
    return &decal;
}

}  // namespace qm
