/*
 * Turns a limb cut into a scene object. It finds the cut's point and normal in the world from the
 * live bone, places a root there, has the meshes baked relative to that root, and hangs one child
 * on it for each part that yields a mesh.
 */
#include "game/body/cut/SeveredPiece.h"

#include <string>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "game/body/cut/SkinSlice.h"
#include "game/body/skin/FacePose.h"
#include "game/core/Layers.h"
#include "game/server/rulings/CombatNames.h"

namespace qm {

SeveredPieceResult CreateSeveredPiece(const SkinBodyView& body, const LimbCut& cut, const eng::Transform* boneTransform,
                                      std::span<const eng::Mat4> skin, const SeveredPieceMaterials& caps) {
    SeveredPieceResult result;
    if (boneTransform == nullptr || !CanCut(body, cut)) return result;
    const Bone bone = cut.Bone();
    // T is a share of the bone's length: 0.5 on a bone of 0.3 m puts the cut 0.15 m along its y
    // axis.
    result.cutPointWorld = boneTransform->TransformPoint(eng::Vec3(0.0f, cut.T() * body.cfg->BoneLength(bone), 0.0f));
    result.cutNormalWorld = eng::Normalized(boneTransform->TransformDirection(cut.Normal()));

    eng::GameObject& root = eng::GameObject::Create("Severed_" + std::string(CombatNames::Of(bone)));
    root.SetLayer(Layers::Gib);
    root.GetTransform().SetPositionAndRotation(result.cutPointWorld, boneTransform->Rotation());
    // Read only after the root has been placed; taken earlier, the baked vertices would be offset
    // from the cut.
    const eng::Mat4 rootFromWorld = glm::inverse(root.GetTransform().LocalToWorld());
    const std::vector<std::shared_ptr<eng::Mesh>> meshes = SeveredPieceMeshes(body, cut, skin, rootFromWorld);
    for (size_t i = 0; i < meshes.size() && i < body.parts.size(); ++i) {
        if (!meshes[i]) continue;
        const SkinPart& part = body.parts[i];
        eng::GameObject& child = eng::GameObject::Create(part.name, &root.GetTransform());
        child.SetLayer(Layers::Gib);
        // The vertices are already in the root's space, so the child must add no offset or turn of
        // its own.
        child.GetTransform().SetLocalPosition(eng::Vec3(0.0f));
        child.GetTransform().SetLocalRotation(eng::Quat::Identity());
        child.AddComponent<eng::MeshFilter>(meshes[i]);
        eng::MeshRenderer& r = child.AddComponent<eng::MeshRenderer>();
        // The cap materials follow the part's own, in the order flesh, bone, tissue.
        r.SetMaterials(WithCapMaterials(part.mats, caps.flesh, caps.bone, caps.tissue));
        // The baked mesh is this piece's alone and goes when the piece is destroyed.
        child.AddComponent<OwnedMesh>().mesh = meshes[i];
    }
    result.root = &root;
    return result;
}

}  // namespace qm
