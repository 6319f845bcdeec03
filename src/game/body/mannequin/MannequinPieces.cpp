// What leaves the body: the piece beyond a cut, with the wounds on it, and the corpse.

#include <string>

#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"
#include "game/body/anatomy/Anatomy.h"
#include "game/body/mannequin/Mannequin.h"
#include "game/body/mesh/MannequinMesh.h"
#include "game/body/skin/FacePose.h"
#include "game/body/skin/SkinnedBody.h"
#include "game/body/wounds/WoundDecal.h"
#include "game/core/BodyTables.h"
#include "game/core/Layers.h"
#include "game/gore/BloodStream.h"
#include "game/gore/Entrails.h"
#include "game/server/rulings/CombatNames.h"

namespace qm {

namespace {

// A copy of a part's object: same name, same world pose, its world scale as local scale, kept in
// place under `parent`.
eng::GameObject& CopyPart(const eng::MeshRenderer& renderer, std::shared_ptr<eng::Mesh> mesh,
                          std::vector<std::shared_ptr<eng::Material>> materials, eng::Transform& parent) {
    const eng::Transform& from = renderer.GetTransform();
    eng::GameObject& copy = eng::GameObject::Create(renderer.Object().Name());
    copy.SetLayer(Layers::Gib);
    copy.GetTransform().SetPositionAndRotation(from.Position(), from.Rotation());
    copy.GetTransform().SetLocalScale(from.LossyScale());
    copy.GetTransform().SetParent(&parent, true);
    copy.AddComponent<eng::MeshFilter>(std::move(mesh));
    copy.AddComponent<eng::MeshRenderer>().SetMaterials(std::move(materials));
    return copy;
}

}  // namespace

eng::GameObject* Mannequin::CreateSeveredPiece(const LimbCut& cut, eng::Vec3& cutPointWorld,
                                               eng::Vec3& cutNormalWorld) {
    cutPointWorld = cutNormalWorld = eng::Vec3(0.0f);
    // A bone without a transform has nowhere to put its piece: that chain's piece is skipped.
    if (!cut.IsCut()) return nullptr;
    const Bone cb = cut.Bone();
    eng::Transform* bt = B(cb);
    if (!bt) return nullptr;
    if (Skinned()) return SkinnedSeveredPiece(cut, cutPointWorld, cutNormalWorld);
    const CutPlane plane = PlaneFor(cb, cut);
    cutPointWorld = bt->TransformPoint(plane.point);
    cutNormalWorld = bt->TransformDirection(plane.normal);
    const LimbChain chain = LimbChains::ChainOf(cb);
    const int order = LimbChains::Order(cb);

    eng::GameObject& root = eng::GameObject::Create("Severed_" + std::string(CombatNames::Of(cb)));
    root.SetLayer(Layers::Gib);
    root.GetTransform().SetPositionAndRotation(cutPointWorld, bt->Rotation());

    for (const Part& part : m_Parts) {
        const eng::MeshRenderer* renderer = part.renderer.Get();
        const eng::MeshFilter* filter = part.filter.Get();
        if (!renderer || !filter) continue;
        const bool beyond = LimbChains::ChainOf(part.bone) == chain && LimbChains::Order(part.bone) > order;
        const bool onCut = part.bone == cb && (part.profile || IsHandOrFoot(cb));
        if (!beyond && !onCut) continue;
        if (part.profile && part.bone == cb) {
            auto piece =
                MannequinMesh::Segment(renderer->Object().Name() + "Piece", *part.profile, plane, true, k_BoneFraction);
            // The new mesh is the piece's own and goes with it.
            CopyPart(*renderer, piece, ThreeMaterials(), root.GetTransform()).AddComponent<OwnedMesh>().mesh = piece;
        } else {
            CopyPart(*renderer, filter->GetMesh(), renderer->Materials(), root.GetTransform());
        }
    }
    MoveWoundsToPiece(root.GetTransform(), chain, order, cb, plane);
    return &root;
}

void Mannequin::MoveWoundsToPiece(eng::Transform& root, LimbChain chain, int order, Bone cb, const CutPlane& plane) {
    DropDeadWounds();
    for (size_t i = m_Wounds.size(); i-- > 0;) {
        WoundDecal* decal = m_Wounds[i].Get();
        const bool beyond = LimbChains::ChainOf(decal->bone) == chain && LimbChains::Order(decal->bone) > order;
        const bool past = decal->bone == cb && plane.Side(decal->localCenter) > 0.0f;
        if (!beyond && !past) continue;
        decal->GetTransform().SetParent(&root, true);
        decal->Object().SetLayer(Layers::Gib);
        decal->Object().SetActive(true);
        m_Wounds.erase(m_Wounds.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

eng::GameObject& Mannequin::CreateCorpse(std::array<eng::Transform*, k_BoneCount>& corpseBones,
                                         std::vector<std::shared_ptr<eng::Mesh>>* ownedMeshes,
                                         const std::optional<TorsoCut>& bisect) {
    eng::GameObject& corpse = eng::GameObject::Create("Corpse");
    corpse.SetLayer(Layers::Gib);
    for (int i = 0; i < k_BoneCount; ++i) {
        const auto b = static_cast<Bone>(i);
        eng::GameObject& child = eng::GameObject::Create(std::string(CombatNames::Of(b)));
        child.SetLayer(Layers::Gib);
        child.GetTransform().SetParent(&corpse.GetTransform(), false);
        if (const eng::Transform* t = B(b)) child.GetTransform().SetPositionAndRotation(t->Position(), t->Rotation());
        corpseBones[static_cast<size_t>(i)] = &child.GetTransform();
    }
    if (!m_Built) return corpse;
    if (m_Skinned) m_Skinned->BuildCorpse(corpseBones, ownedMeshes, m_State, bisect);
    // The interior goes along as it is shown.
    if (m_Inside) m_Inside->CopyTo(corpseBones, m_State, Layers::Gib);

    for (const Part& part : m_Parts) {
        const eng::MeshRenderer* renderer = part.renderer.Get();
        const eng::MeshFilter* filter = part.filter.Get();
        if (!renderer || !filter || !renderer->Enabled() || !filter->GetMesh()) continue;
        std::shared_ptr<eng::Mesh> mesh = filter->GetMesh();
        if (part.generated && mesh == part.generated) {
            // The stump is this body's own; the corpse keeps a copy that the caller may destroy.
            mesh = std::make_shared<eng::Mesh>(*mesh);
            if (ownedMeshes) ownedMeshes->push_back(mesh);
        }
        CopyPart(*renderer, std::move(mesh), renderer->Materials(), *corpseBones[static_cast<size_t>(part.bone)]);
    }
    DropDeadWounds();
    for (const eng::Ref<WoundDecal>& decal : m_Wounds) {
        decal->GetTransform().SetParent(corpseBones[static_cast<size_t>(decal->bone)], true);
        decal->Object().SetLayer(Layers::Gib);
    }
    m_Wounds.clear();

    // The body's bleeding goes with the corpse and runs down, for the heart that drove it has
    // stopped. Bones further out come first, so a stream below a nested bone keeps to that bone.
    BoneSet moved{};
    for (int i = k_BoneCount; i-- > 0;) {
        eng::Transform* to = corpseBones[static_cast<size_t>(i)];
        moved[static_cast<size_t>(i)] = to != nullptr ? &to->Object() : nullptr;
        const eng::Transform* from = B(static_cast<Bone>(i));
        if (from == nullptr || to == nullptr) continue;
        for (BloodStream* stream : from->Object().GetComponentsInChildren<BloodStream>(true)) {
            stream->GetTransform().SetParent(to, true);
            stream->HeartStopped();
        }
    }
    // So do spilled entrails, fully out.
    if (const eng::Transform* pelvis = B(Bone::Pelvis)) {
        for (Entrails* guts : pelvis->Object().GetComponentsInChildren<Entrails>(true)) guts->Rebind(moved);
    }
    return corpse;
}

}  // namespace qm
